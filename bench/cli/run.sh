#!/usr/bin/env bash
# Benchmarks talve-cli against GNU diff, git diff --no-index (myers, patience,
# histogram) and wc -l as the floor, on a corpus generated reproducibly.
#
#   bench/cli/run.sh [RUNS]
#
# Environment:
#   CORPUS     where the corpus is generated (default /tmp/talve-bench-corpus);
#              a corpus of the same generator version is reused
#   BUILD_DIR  the optimised build of talve-cli (default build/bench-cli)
#   TALVE_CLI  a talve-cli to measure instead of building one
# The report goes to standard output: the machine's facts, one table row per
# pair and tool, then the goals met or missed.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
runs=${1:-5}
corpus=${CORPUS:-/tmp/talve-bench-corpus}
build=${BUILD_DIR:-$top/build/bench-cli}

if [ -z "${TALVE_CLI:-}" ]; then
  echo "building talve-cli (Release) in $build" >&2
  cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTALVE_BUILD_TESTS=OFF \
    -DTALVE_BUILD_BENCH=OFF >"$build.cmake.log" 2>&1 || { cat "$build.cmake.log" >&2; exit 2; }
  cmake --build "$build" --target talve-cli -j"$(nproc 2>/dev/null || echo 2)" >"$build.build.log" 2>&1 ||
    { tail -40 "$build.build.log" >&2; exit 2; }
  TALVE_CLI=$build/cli/talve-cli
fi

echo "generating the corpus in $corpus (reused when up to date)" >&2
python3 "$here/corpus.py" "$corpus"
python3 "$here/measure.py" "$corpus" "$TALVE_CLI" "$runs"
