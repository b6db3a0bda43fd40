#!/usr/bin/env bash
# The sanitizer runs of CI: AddressSanitizer with UndefinedBehaviorSanitizer and LeakSanitizer
# on every test, ThreadSanitizer on the model's and the platform's tests. Both reuse the data
# files of the normal build in build/ (run ./test.sh first).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/common.sh
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d)}"
export QT_QPA_PLATFORM=offscreen
jobs="$(build_jobs)"
# Light optimisation and line tables only: the sanitizers' reports keep their stack traces, and
# the builds stay quick enough for CI.
common=(-DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O1 -g1" -DDUNSMARROW_BENCH=OFF
        "-DDUNSMARROW_PREBUILT_DATA=$PWD/build/run")

configure_and_build build-asan "${common[@]}" -DDUNSMARROW_SANITIZE=address
ASAN_OPTIONS=detect_leaks=1 \
LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0" \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build-asan --output-on-failure -j "$jobs"

configure_and_build build-tsan "${common[@]}" -DDUNSMARROW_SANITIZE=thread -DDUNSMARROW_UI=OFF
# TSan cannot map its shadow memory under some kernels' address layout randomisation.
run_tsan=()
if setarch "$(uname -m)" -R true 2>/dev/null; then
    run_tsan=(setarch "$(uname -m)" -R)
fi
# The three-day battle is a minute under ThreadSanitizer and hands ticks over no differently
# from the shorter battles: the other two runs keep it.
TSAN_OPTIONS="suppressions=$PWD/scripts/tsan.supp halt_on_error=1 second_deadlock_stack=1" \
    "${run_tsan[@]}" ctest --test-dir build-tsan --output-on-failure -L model -j "$jobs" \
    -E 'ThreeDaysAtTopSpeedAreAReproducibleBattle'
