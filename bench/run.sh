#!/usr/bin/env bash
# Runs every benchmark: the Google Benchmark programs built from bench/<subsystem>
# (each times FFmpeg's closest peer in the same run) and the scripts in
# bench/<subsystem>/*.sh, then the soak render (bench/soak.sh). Called by ./run bench.
set -euo pipefail
BUILD=${1:?usage: bench/run.sh BUILD_DIR}
cd "$(dirname "$0")/.."
command -v bc >/dev/null || { echo "bench needs bc"; exit 1; }
shopt -s nullglob
for program in "$BUILD"/bin/*_bench; do
  echo "== $(basename "$program")"
  "$program" --benchmark_counters_tabular=true
done
for script in bench/*/*.sh bench/soak.sh; do
  echo "== $script"
  bash "$script" "$BUILD"
done
