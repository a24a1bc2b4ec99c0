#!/usr/bin/env bash
# Fuzzes one libFuzzer target for N seconds (default 60), or for a fixed number of executions.
#   tools/fuzz.sh [TARGET] [seconds] [--runs N] [--no-merge] [--no-build]
# TARGET defaults to fuzz_wmf. The targets live in the sanitizer build that tools/test.sh makes
# (build-asan beside the sources, or the folder $BUILD_FUZZ names): clang++-14 with the address and
# undefined-behaviour sanitizers, the libraries under test instrumented for the fuzzer's coverage.
# The script configures that folder as tools/test.sh does when it is missing, and builds the one
# target (--no-build: use what is built; the short runs among the tests do, as ctest runs them
# after the build). Long runs by hand go through this script too, the same folder and binaries.
#
# What a target needs besides its lumiral_fuzz_target line in tests/CMakeLists.txt:
#   tests/fuzz/corpus/TARGET/   the minimized corpus, committed; every run starts from it.
#   tests/fuzz/TARGET.dict      optional: the format's tokens, handed to libFuzzer (-dict).
#   tests/fuzz/TARGET.seeds     optional: inputs read by every run but never committed, one glob a
#                               line, relative to the repository; "@testdata/" stands for the
#                               third-party test data beside it. '#' starts a comment.
#   tests/fuzz/TARGET.flags     optional: extra libFuzzer flags (default -max_len=65536).
#
# After a timed run the corpus is merged (-merge=1) into a fresh folder, minimized against the
# seeds, and written back to tests/fuzz/corpus/TARGET/ (review it and commit it); --no-merge leaves
# the repository alone, and --runs N (N executions, the corpus included, instead of seconds) never
# merges: the short runs among the tests use it. A crash leaves its input in
# <build folder>/fuzz-artifacts/ and makes the script fail; once mended, the input goes into the
# corpus, so that every later run tries it again.
set -euo pipefail

target=fuzz_wmf
seconds=60
runs=
merge=1
build_it=1
positional=0
expect_runs=0
for arg in "$@"; do
    if [ "$expect_runs" -eq 1 ]; then
        if [[ ! "$arg" =~ ^[0-9]+$ ]]; then
            echo "fuzz.sh: --runs needs a number" >&2
            exit 2
        fi
        runs=$arg
        merge=0
        expect_runs=0
        continue
    fi
    case "$arg" in
    --no-merge) merge=0 ;;
    --no-build) build_it=0 ;;
    --runs) expect_runs=1 ;;
    -*) echo "fuzz.sh: unknown option $arg" >&2; exit 2 ;;
    *)
        if [[ "$arg" =~ ^[0-9]+$ ]]; then
            seconds=$arg
        elif [ "$positional" -eq 0 ]; then
            target=$arg
            positional=1
        else
            echo "usage: tools/fuzz.sh [TARGET] [seconds] [--runs N] [--no-merge] [--no-build]" >&2
            exit 2
        fi
        ;;
    esac
done
if [ "$expect_runs" -eq 1 ]; then
    echo "fuzz.sh: --runs needs a number" >&2
    exit 2
fi

repo=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_FUZZ:-$repo/build-asan}
testdata=${LUMIRAL_TESTDATA:-$repo/../shared/testdata}
corpus=$repo/tests/fuzz/corpus/$target

if [[ ! "$target" =~ ^[A-Za-z0-9_]+$ ]]; then
    echo "fuzz.sh: '$target' is not a target name" >&2
    exit 2
fi
if [ ! -d "$corpus" ]; then
    echo "fuzz.sh: $target has no corpus folder tests/fuzz/corpus/$target/" >&2
    exit 1
fi
if [ "$build_it" -eq 1 ]; then
    if ! command -v clang++-14 >/dev/null; then
        echo "fuzz.sh: clang++-14 is not installed" >&2
        exit 1
    fi
    if [ ! -f "$build/CMakeCache.txt" ]; then
        # As tools/test.sh configures its sanitizer build.
        CC=clang-14 CXX=clang++-14 cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
            -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" \
            -DLUMIRAL_TESTS=ON -DLUMIRAL_SANITIZE=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON >/dev/null
    fi
    cmake --build "$build" -j"$(nproc)" --target "$target"
fi
binary=$build/tests/$target
if [ ! -x "$binary" ]; then
    echo "fuzz.sh: $binary is not built (a clang build with LUMIRAL_SANITIZE=ON makes it)" >&2
    exit 1
fi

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
if [ -f "$repo/tests/fuzz/$target.dict" ]; then
    flags+=(-dict="$repo/tests/fuzz/$target.dict")
fi
if [ -n "$runs" ]; then
    limit=(-runs="$runs")
    what="$runs executions"
else
    limit=(-max_total_time="$seconds")
    what="$seconds s"
fi

# What libraries outside Lumiral keep until the process ends (tools/lsan.supp), unless the caller
# (tools/test.sh) says already how leaks are reported.
export QT_QPA_PLATFORM=offscreen LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$repo/tools/lsan.supp}"

cd "$work"
echo "fuzz.sh: $target for $what from $(ls corpus | wc -l) corpus inputs and $(ls seeds | wc -l) seeds"
"$binary" "${flags[@]}" "${limit[@]}" -timeout=20 -rss_limit_mb=2560 \
    -artifact_prefix="$build/fuzz-artifacts/" -print_final_stats=1 corpus seeds

if [ "$merge" -eq 1 ]; then
    # Minimize: the seeds go first, so that only what adds coverage beyond them is kept.
    mkdir merged
    cp seeds/. merged/ -r
    "$binary" "${flags[@]}" -merge=1 -timeout=20 -rss_limit_mb=2560 merged corpus 2>merge.log || {
        tail -20 merge.log >&2
        echo "fuzz.sh: merging the corpus failed" >&2
        exit 1
    }
    rm -f merged/seed-*
    find "$corpus" -mindepth 1 -maxdepth 1 -type f ! -name .gitkeep -delete
    cp merged/. "$corpus/" -r
    echo "fuzz.sh: tests/fuzz/corpus/$target/ holds $(ls "$corpus" | wc -l) inputs after merging"
fi
