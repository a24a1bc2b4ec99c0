#!/usr/bin/env bash
# Builds Lumiral with its tests and runs every test; exits non-zero when one fails.
# Then builds the whole suite a second time with clang under AddressSanitizer and
# UndefinedBehaviorSanitizer (build-asan/), the libFuzzer targets with it, and runs it again, a
# short run of each fuzzer (a fixed number of executions over its corpus) included: any finding
# fails, also one in a program that a test runs with its stderr hidden; the reports are printed
# after the run. LUMIRAL_NO_SANITIZERS=1 skips that second pass.
# Installs what it needs first (Debian packages, as root). Needs no display and no sound card.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd)
bash tools/setup-deps.sh --tests
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMIRAL_TESTS=ON
cmake --build build -j"$(nproc)"
(cd build && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)")

if [ "${LUMIRAL_NO_SANITIZERS:-0}" = 1 ]; then
    exit 0
fi
# -O1 keeps the stacks readable and the build short; the benchmarks are not built.
CC=clang-14 CXX=clang++-14 cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" \
    -DLUMIRAL_TESTS=ON -DLUMIRAL_SANITIZE=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON
cmake --build build-asan -j"$(nproc)"
cd build-asan
# Every sanitized process writes its findings into one folder, whether its test shows its stderr
# or not (several run our programs with stderr thrown away, one as the user nobody, hence 1777);
# a finding also ends the process with exit code 86, which no test expects. Any report fails.
reports=$(mktemp -d)
chmod 1777 "$reports"
# LeakSanitizer hears only of what libraries outside Lumiral keep until the process ends
# (tools/lsan.supp); tools/asan.supp holds what AddressSanitizer takes for faults inside system
# libraries that are not.
export ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1:exitcode=86:log_path=$reports/report:suppressions=$repo/tools/asan.supp
export LSAN_OPTIONS=suppressions=$repo/tools/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
status=0
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)" || status=$?
for report in "$reports"/report.*; do
    [ -e "$report" ] || continue
    echo "=== sanitizer report $(basename "$report")"
    cat "$report"
    status=1
done
rm -rf "$reports"
exit "$status"
