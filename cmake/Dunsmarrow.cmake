# Helpers shared by the CMake files of the project.

# Collects the .cpp files of the given folders (relative to src/). New files are picked up
# at the next build without editing a CMake file.
function(dunsmarrow_sources out)
  set(files)
  foreach(dir ${ARGN})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${dir}/*.cpp)
    list(APPEND files ${found})
  endforeach()
  set(${out} ${files} PARENT_SCOPE)
endfunction()

# A static library of the given folders; a folder with no code yet still gives a library.
# EXCLUDE names files of those folders that belong to another library.
function(dunsmarrow_library name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "EXCLUDE")
  dunsmarrow_sources(srcs ${arg_UNPARSED_ARGUMENTS})
  if(arg_EXCLUDE)
    list(REMOVE_ITEM srcs ${arg_EXCLUDE})
  endif()
  if(NOT srcs)
    set(stub ${CMAKE_BINARY_DIR}/stub_${name}.cpp)
    file(WRITE ${stub} "// ${name} has no code yet.\n")
    set(srcs ${stub})
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_compile_options(${name} PRIVATE ${DUNSMARROW_WARNINGS})
endfunction()
