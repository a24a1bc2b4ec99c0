#!/usr/bin/env bash
# Fuzzes one libFuzzer target for N seconds (default 60).
#   tools/fuzz.sh [TARGET] [seconds] [--no-merge]
# TARGET defaults to fuzz_wmf. The target is built with clang++-14 (address and undefined-behaviour
# sanitizers) in its own build folder ($BUILD_FUZZ, else build-fuzz beside the sources).
#
# What a target needs besides its add_executable (lumiral_fuzz_target in tests/CMakeLists.txt):
#   tests/fuzz/corpus/TARGET/   the minimized corpus, committed; every run starts from it.
#   tests/fuzz/TARGET.seeds     optional: inputs read by every run but never committed, one glob a
#                               line, relative to the repository; "@testdata/" stands for the
#                               third-party test data beside it. '#' starts a comment.
#   tests/fuzz/TARGET.flags     optional: extra libFuzzer flags (default -max_len=65536).
#
# After the run the corpus is merged (-merge=1) into a fresh folder, minimized against the seeds,
# and written back to tests/fuzz/corpus/TARGET/ (review it and commit it); --no-merge leaves the
# repository alone (the short run among the tests uses it). A crash leaves its input in
# <build folder>/fuzz-artifacts/ and makes the script fail.
set -euo pipefail

target=fuzz_wmf
seconds=60
merge=1
positional=0
for arg in "$@"; do
    case "$arg" in
    --no-merge) merge=0 ;;
    -*) echo "fuzz.sh: unknown option $arg" >&2; exit 2 ;;
    *)
        if [[ "$arg" =~ ^[0-9]+$ ]]; then
            seconds=$arg
        elif [ "$positional" -eq 0 ]; then
            target=$arg
            positional=1
        else
            echo "usage: tools/fuzz.sh [TARGET] [seconds] [--no-merge]" >&2
            exit 2
        fi
        ;;
    esac
done

repo=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_FUZZ:-$repo/build-fuzz}
testdata=${LUMIRAL_TESTDATA:-$repo/../shared/testdata}
corpus=$repo/tests/fuzz/corpus/$target

if [[ ! "$target" =~ ^[A-Za-z0-9_]+$ ]]; then
    echo "fuzz.sh: '$target' is not a target name" >&2
    exit 2
fi
if ! command -v clang++-14 >/dev/null; then
    echo "fuzz.sh: clang++-14 is not installed" >&2
    exit 1
fi
if [ ! -d "$corpus" ]; then
    echo "fuzz.sh: $target has no corpus folder tests/fuzz/corpus/$target/" >&2
    exit 1
fi
if [ ! -f "$build/CMakeCache.txt" ]; then
    CC=clang-14 CXX=clang++-14 cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
        -DCMAKE_C_FLAGS="-g -O1 -fsanitize=fuzzer-no-link,address,undefined" \
        -DCMAKE_CXX_FLAGS="-g -O1 -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined" \
        -DLUMIRAL_FUZZ=ON >/dev/null
fi
cmake --build "$build" -j2 --target "$target"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/corpus" "$work/seeds" "$build/fuzz-artifacts"
cp "$corpus"/. "$work/corpus/" -r
rm -f "$work/corpus/.gitkeep"

# Seeds: copied under names that say where they came from, so that they can be told apart from
# what the fuzzer finds.
seeds_file=$repo/tests/fuzz/$target.seeds
if [ -f "$seeds_file" ]; then
    n=0
    while IFS= read -r line || [ -n "$line" ]; do
        line=${line%%#*}
        line=$(echo "$line" | xargs)
        [ -z "$line" ] && continue
        case "$line" in
        @testdata/*) pattern=$testdata/${line#@testdata/} ;;
        *) pattern=$repo/$line ;;
        esac
        for file in $pattern; do
            if [ -f "$file" ]; then
                n=$((n + 1))
                cp "$file" "$work/seeds/seed-$n"
            fi
        done
    done < "$seeds_file"
fi

flags=(-max_len=65536)
if [ -f "$repo/tests/fuzz/$target.flags" ]; then
    read -r -a flags < <(grep -v '^#' "$repo/tests/fuzz/$target.flags" | tr '\n' ' ') || true
fi

# Qt keeps the system's font configuration until the process ends; what fontconfig holds then is
# not a leak of ours.
printf 'leak:libfontconfig\n' > "$work/lsan.supp"
export QT_QPA_PLATFORM=offscreen LSAN_OPTIONS="suppressions=$work/lsan.supp"

cd "$work"
echo "fuzz.sh: $target for $seconds s from $(ls corpus | wc -l) corpus inputs and $(ls seeds | wc -l) seeds"
"$build/tests/$target" "${flags[@]}" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2560 \
    -artifact_prefix="$build/fuzz-artifacts/" -print_final_stats=1 corpus seeds

if [ "$merge" -eq 1 ]; then
    # Minimize: the seeds go first, so that only what adds coverage beyond them is kept.
    mkdir merged
    cp seeds/. merged/ -r
    "$build/tests/$target" "${flags[@]}" -merge=1 -timeout=20 -rss_limit_mb=2560 merged corpus 2>merge.log || {
        tail -20 merge.log >&2
        echo "fuzz.sh: merging the corpus failed" >&2
        exit 1
    }
    rm -f merged/seed-*
    find "$corpus" -mindepth 1 -maxdepth 1 -type f ! -name .gitkeep -delete
    cp merged/. "$corpus/" -r
    echo "fuzz.sh: tests/fuzz/corpus/$target/ holds $(ls "$corpus" | wc -l) inputs after merging"
fi
