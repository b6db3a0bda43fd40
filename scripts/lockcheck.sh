#!/usr/bin/env bash
# The lock check of CI: builds the program's own code (the model, the user interface, the
# executable and the headless runner, not the tests or the benchmarks, whose fixtures set up
# battles without the lock) with Clang's thread-safety analysis, every finding an error. Then it
# proves that the check bites: a file that calls a model operation without the battle mutex must
# fail to compile.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/common.sh

DUNSMARROW_PACKAGES="$DUNSMARROW_PACKAGES clang" install_missing_packages

dir=build-lockcheck
checks="-Wthread-safety -Werror=thread-safety"
if [ ! -f "$dir/build.ninja" ]; then
    # Unity batches at -O0: the analysis needs no optimisation, and two cores compile a few big
    # files quicker than many small ones. Nothing is linked or run, so no data files are made:
    # the build "copies" them from an empty folder.
    mkdir -p "$dir/no-data"
    CC=clang CXX=clang++ cmake -S . -B "$dir" -G Ninja \
        -DCMAKE_UNITY_BUILD=ON -DCMAKE_UNITY_BUILD_BATCH_SIZE=16 \
        -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O0" "-DCMAKE_CXX_FLAGS=$checks" \
        -DDUNSMARROW_TESTS=OFF -DDUNSMARROW_BENCH=ON "-DDUNSMARROW_PREBUILT_DATA=$PWD/$dir/no-data"
fi
# Only compiled, never linked: the objects of the targets under src/ and of the runner.
mapfile -t objects < <(ninja -C "$dir" -t targets all |
    sed -n -E 's#^((src|bench/runner)/[^:]*\.o):.*#\1#p')
if [ ${#objects[@]} -eq 0 ]; then
    echo "lockcheck: no objects to build" >&2
    exit 1
fi
ninja -C "$dir" -j "$(build_jobs)" "${objects[@]}"

# The check has teeth: each file in tests/lockcheck/ uses the battle without the battle mutex on
# its line marked "unlocked", and must fail to compile there, for the lock alone. The flags are
# those of the model's own files.
model_setting() {
    awk -v key="$1" '/^build src\/CMakeFiles\/dunsmarrow_model\.dir\// { inside = 1; next }
        inside && /^build / { exit }
        inside && $1 == key { sub(/^ *[A-Z_]+ = /, ""); print; exit }' "$dir/build.ninja"
}
flags=$(model_setting FLAGS)
defines=$(model_setting DEFINES)
includes=$(model_setting INCLUDES)
for probe in tests/lockcheck/*.cpp; do
    # shellcheck disable=SC2086
    if clang++ $defines $includes $flags -fsyntax-only "$probe" 2>"$dir/probe.log"; then
        echo "lockcheck: $probe compiled, but it uses the battle without the battle mutex" >&2
        exit 1
    fi
    expected=$(grep -n '// unlocked$' "$probe" | cut -d: -f1 | sort -n | tr '\n' ' ')
    found=$(sed -n -E "s#^$probe:([0-9]+):[0-9]+: error: .*\[-Werror,-Wthread-safety[a-z-]*\]\$#\1#p" \
        "$dir/probe.log" | sort -n -u | tr '\n' ' ')
    if [ -z "$expected" ] || [ "$found" != "$expected" ] ||
        grep ' error: ' "$dir/probe.log" | grep -q -v -e '-Wthread-safety'; then
        echo "lockcheck: $probe should fail on lines $expected for the lock alone:" >&2
        cat "$dir/probe.log" >&2
        exit 1
    fi
done
echo "lockcheck: the battle mutex is held wherever the model needs it"
