#!/usr/bin/env bash
# Fuzzes the metafile player with libFuzzer for N seconds (default 60).
#   tools/fuzz.sh [seconds]
# Builds the fuzz target with clang++-14 (address and undefined-behaviour sanitizers) in its own
# build folder ($BUILD_FUZZ, else build-fuzz beside the sources), then runs it on a copy of the
# test metafiles in a temporary folder. A crash leaves its input in <build folder>/fuzz-artifacts/
# and makes the script fail.
set -euo pipefail

seconds=${1:-60}
repo=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_FUZZ:-$repo/build-fuzz}
testdata=${LUMIRAL_TESTDATA:-$repo/../shared/testdata}

if ! command -v clang++-14 >/dev/null; then
    echo "fuzz.sh: clang++-14 is not installed" >&2
    exit 1
fi
if [ ! -f "$build/CMakeCache.txt" ]; then
    CC=clang-14 CXX=clang++-14 cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
        -DCMAKE_C_FLAGS="-g -O1 -fsanitize=fuzzer-no-link,address,undefined" \
        -DCMAKE_CXX_FLAGS="-g -O1 -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined" \
        -DLUMIRAL_FUZZ=ON >/dev/null
fi
cmake --build "$build" -j2 --target fuzz_wmf

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/corpus" "$build/fuzz-artifacts"
cp "$testdata"/wmf/*.wmf "$work/corpus/" 2>/dev/null || true
cp "$repo"/assets/cliparts/*.wmf "$repo"/assets/bordas/*.wmf "$work/corpus/" 2>/dev/null || true

# Qt keeps the system's font configuration until the process ends; what fontconfig holds then is
# not a leak of ours.
printf 'leak:libfontconfig\n' > "$work/lsan.supp"

cd "$work"
QT_QPA_PLATFORM=offscreen LSAN_OPTIONS="suppressions=$work/lsan.supp" "$build/tests/fuzz_wmf" \
    -max_total_time="$seconds" -max_len=65536 -timeout=20 -rss_limit_mb=2560 \
    -artifact_prefix="$build/fuzz-artifacts/" -print_final_stats=1 corpus
