#pragma once
// Clang's thread-safety attributes: they tell the compiler which lock guards which data and which
// functions need it held, and a build with -Wthread-safety checks every call. Other compilers
// ignore them (the macros are empty there).

#if defined(__clang__)
#define DUNSMARROW_THREAD_ANNOTATION(x) __attribute__((x))
#else
#define DUNSMARROW_THREAD_ANNOTATION(x)
#endif

// A class whose objects are locks (capabilities) of the given kind.
#define CAPABILITY(kind) DUNSMARROW_THREAD_ANNOTATION(capability(kind))
// A guard that holds a capability from its construction to its destruction.
#define SCOPED_CAPABILITY DUNSMARROW_THREAD_ANNOTATION(scoped_lockable)
// A data member read or written only while the capability is held.
#define GUARDED_BY(x) DUNSMARROW_THREAD_ANNOTATION(guarded_by(x))
#define PT_GUARDED_BY(x) DUNSMARROW_THREAD_ANNOTATION(pt_guarded_by(x))
// The caller must hold the capabilities.
#define REQUIRES(...) DUNSMARROW_THREAD_ANNOTATION(requires_capability(__VA_ARGS__))
// The function takes or lets go of the capabilities (the caller must not, or must, hold them).
#define ACQUIRE(...) DUNSMARROW_THREAD_ANNOTATION(acquire_capability(__VA_ARGS__))
#define RELEASE(...) DUNSMARROW_THREAD_ANNOTATION(release_capability(__VA_ARGS__))
// The function takes the capabilities when it returns the given value.
#define TRY_ACQUIRE(...) DUNSMARROW_THREAD_ANNOTATION(try_acquire_capability(__VA_ARGS__))
// The caller must not hold the capabilities (the function takes them itself).
#define EXCLUDES(...) DUNSMARROW_THREAD_ANNOTATION(locks_excluded(__VA_ARGS__))
// The function checks at run time that the capability is held, and from then on it is.
#define ASSERT_CAPABILITY(x) DUNSMARROW_THREAD_ANNOTATION(assert_capability(x))
// The function returns a reference to the capability.
#define RETURN_CAPABILITY(x) DUNSMARROW_THREAD_ANNOTATION(lock_returned(x))
// The function is not checked: it is safe for a reason the checker cannot see (say why beside it).
#define NO_THREAD_SAFETY_ANALYSIS DUNSMARROW_THREAD_ANNOTATION(no_thread_safety_analysis)
