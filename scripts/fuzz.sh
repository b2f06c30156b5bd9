#!/usr/bin/env bash
# Fuzzing of the readers of files a user opens with libFuzzer (clang): the ZIP
# reader and decoders, the tar reader and the xz decoder, saved directory
# listings, version resources, text loading with the line and inline
# matchers, INI files, the three-way merge, the line and substitution
# filters, and the unified diff writer on decoded text.
#
#   scripts/fuzz.sh SECONDS [TARGET...]   build, then fuzz each target for SECONDS
#   scripts/fuzz.sh --replay              build, run every saved input of every
#                                         target once, then fuzz each for 3 seconds
#   TALVE_FUZZ_JOBS=N                     run N targets at once (default 1), at
#                                         the lowest priority when N > 1
#
# Targets are built straight from the sources with
# -fsanitize=fuzzer,address,undefined into build-fuzz/ (or $TALVE_FUZZ_DIR).
# The ZIP seeds come from the shared fixture archives when they are present,
# the others are made by fuzz/make_reader_seeds.py; inputs
# the fuzzer finds are kept in build-fuzz/corpus/TARGET, crashes in
# build-fuzz/crashes/TARGET. Inputs that once found a fault are kept in the
# repository in fuzz/regressions/TARGET and replayed with the corpus. The exit
# status is nonzero when a target fails.
# TALVE_FUZZ_BITS=32 builds 32-bit targets (long and pointers of 32 bits, as in
# the Windows build; needs the multilib C and C++ libraries) into build-fuzz32/.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
bits=${TALVE_FUZZ_BITS:-64}
if [ "$bits" = 32 ]; then work=${TALVE_FUZZ_DIR:-$root/build-fuzz32}; else work=${TALVE_FUZZ_DIR:-$root/build-fuzz}; fi
fixtures=$root/../shared/fixtures/zip
all_targets="ZipListFuzzer ZipExtractFuzzer InflateFuzzer UnshrinkFuzzer UnreduceFuzzer ExplodeFuzzer
    Inflate64Fuzzer BZip2Fuzzer LzmaFuzzer CentralDirectoryFuzzer
    ListingFuzzer ListingCompareFuzzer VersionFuzzer TextFuzzer ProfileFuzzer MergeFuzzer InputFuzzer
    IgnoreRulesFuzzer FilterFuzzer UnifiedDiffFuzzer TarReaderFuzzer XzDecoderFuzzer"
cxx=${CXX_FUZZ:-clang++}
flags=(-std=c++17 -g -O1 -fno-omit-frame-pointer -I"$root" -Wall -Wextra)
[ "$bits" = 32 ] && flags+=(-m32)
sanitize="-fsanitize=address,undefined -fno-sanitize-recover=undefined"

usage() { sed -n '2,21p' "$0" | sed 's/^# \{0,1\}//'; exit 2; }

mode=fuzz
seconds=
case "${1:-}" in
    --replay) mode=replay; seconds=3; shift ;;
    ''|-h|--help) usage ;;
    *[!0-9]*) usage ;;
    *) seconds=$1; shift ;;
esac
targets=${*:-$all_targets}

mkdir -p "$work/obj"
# The core sources the targets need: the readers and what they stand on. They
# go into one archive, so a target links only the members it uses.
sources=$(cd "$root" && ls zip/*.cpp archive/*.cpp engine/*.cpp strings/*.cpp platform/*.cpp platform/posix/*.cpp merge/*.cpp \
    sides/ListingReader.cpp sides/VersionInfoContent.cpp sides/DirectoryContent.cpp sides/DirectoryMatch.cpp \
    sides/CompareSide.cpp sides/TemporaryFiles.cpp sides/BinaryContent.cpp sides/InputSpool.cpp \
    sides/TreeWalk.cpp sides/IgnoreRules.cpp sides/GlobPattern.cpp sides/ContentCompare.cpp sides/ContentKind.cpp \
    sides/MemberFilter.cpp sides/TreeFolders.cpp report/UnifiedDiff.cpp report/SideText.cpp)
headers=("$root/zip" "$root/archive" "$root/engine" "$root/sides" "$root/strings" "$root/platform" "$root/merge" "$root/report"
    "$root/tests/support")
objects=()
for src in $sources; do
    obj=$work/obj/$(echo "$src" | tr '/' '_').o
    if [ ! -f "$obj" ] || [ "$root/$src" -nt "$obj" ] || [ -n "$(find "${headers[@]}" -name '*.h' -newer "$obj" 2>/dev/null | head -1)" ]; then
        "$cxx" "${flags[@]}" $sanitize -fsanitize=fuzzer-no-link -c "$root/$src" -o "$obj"
    fi
    objects+=("$obj")
done
rm -f "$work/core.a"
ar rcs "$work/core.a" "${objects[@]}"

for t in $targets; do
    "$cxx" "${flags[@]}" $sanitize -fsanitize=fuzzer "$root/fuzz/$t.cpp" "$work/core.a" -lpcre2-8 -o "$work/$t"
done

if [ -d "$fixtures" ] && command -v python3 >/dev/null; then
    python3 "$root/fuzz/make_seeds.py" "$fixtures" "$root/tests/zip/fixtures" "$work/seeds"
elif command -v python3 >/dev/null; then
    echo "fuzz.sh: no fixtures at $fixtures; ZIP seeds from tests/zip/fixtures only" >&2
    python3 "$root/fuzz/make_seeds.py" "$root/tests/zip/fixtures" "$work/seeds"
fi
if command -v python3 >/dev/null; then
    python3 "$root/fuzz/make_reader_seeds.py" "$work/seeds"
fi

jobs=${TALVE_FUZZ_JOBS:-1}
nice=()
[ "$jobs" -gt 1 ] && nice=(nice -n 19)

# Replays (with --replay) and fuzzes one target; its summary goes to
# $work/TARGET.summary, its status is the exit status.
run_target() {
    local t=$1 summary=$work/$1.summary
    mkdir -p "$work/corpus/$t" "$work/crashes/$t" "$work/seeds/$t"
    local saved=("$work/corpus/$t" "$work/seeds/$t")
    [ -d "$root/fuzz/regressions/$t" ] && saved+=("$root/fuzz/regressions/$t")
    local common=(-rss_limit_mb=2048 -timeout=20 -artifact_prefix="$work/crashes/$t/" -print_final_stats=1)
    # Texts longer than the loader's 8 KB chunk, so that lines cross chunks.
    [ "$t" = TextFuzzer ] && common+=(-max_len=40000)
    : > "$summary"
    if [ "$mode" = replay ]; then
        echo "== $t: replaying saved inputs" >> "$summary"
        "${nice[@]}" "$work/$t" "${common[@]}" -runs=0 "${saved[@]}" >"$work/$t.replay.log" 2>&1 \
            || { echo "$t failed on a saved input; see $work/$t.replay.log" >> "$summary"; return 1; }
    fi
    echo "== $t: fuzzing ${seconds}s" >> "$summary"
    "${nice[@]}" "$work/$t" "${common[@]}" -max_total_time="$seconds" "$work/corpus/$t" "$work/seeds/$t" \
        >"$work/$t.log" 2>&1 \
        || { echo "$t failed; see $work/$t.log and $work/crashes/$t/" >> "$summary"; return 1; }
    grep -E '^stat::number_of_executed_units|^#[0-9]+ *DONE' "$work/$t.log" | tail -2 | sed "s/^/   /" >> "$summary"
}

status=0
running=0
for t in $targets; do
    if [ "$jobs" -le 1 ]; then
        run_target "$t" || status=1
        cat "$work/$t.summary"
        continue
    fi
    if [ "$running" -ge "$jobs" ]; then
        wait -n || status=1
        running=$((running - 1))
    fi
    run_target "$t" &
    running=$((running + 1))
done
while [ "$running" -gt 0 ]; do
    wait -n || status=1
    running=$((running - 1))
done
if [ "$jobs" -gt 1 ]; then
    for t in $targets; do cat "$work/$t.summary"; done
fi
exit $status
