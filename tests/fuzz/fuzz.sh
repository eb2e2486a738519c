#!/usr/bin/env bash
# Runs every fuzz target for SECONDS each, from the kept seed corpus. What a
# run discovers goes to BUILD/fuzz-corpus (copy the inputs worth keeping into
# tests/fuzz/corpus); a crash is written to BUILD/fuzz-crashes/TARGET and
# stops that target: put it in tests/fuzz/crashes/TARGET once it is fixed, so
# that ./run test replays it. Called by ./run fuzz.
set -euo pipefail
BUILD=${1:?usage: tests/fuzz/fuzz.sh BUILD_DIR SECONDS}
SECONDS_EACH=${2:-60}
cd "$(dirname "$0")"
targets=()
for dir in corpus/*/; do targets+=("$(basename "$dir")"); done
cmake --build "$BUILD" -j "$(nproc)" --target $(printf '%s_fuzz ' "${targets[@]}")
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
failed=()
for t in "${targets[@]}"; do
  echo "== $t: ${SECONDS_EACH} s"
  mkdir -p "$BUILD/fuzz-corpus/$t" "$BUILD/fuzz-crashes/$t"
  if ! "$BUILD/bin/${t}_fuzz" "$BUILD/fuzz-corpus/$t" "corpus/$t" \
      -max_total_time="$SECONDS_EACH" -timeout=20 -rss_limit_mb=4096 -max_len=65536 \
      -print_final_stats=1 -artifact_prefix="$BUILD/fuzz-crashes/$t/" 2>"$BUILD/fuzz-$t.log"; then
    failed+=("$t")
  fi
  grep -E "^stat::(number_of_executed_units|peak_rss_mb)|^#[0-9]+ +DONE|cov: " "$BUILD/fuzz-$t.log" | tail -3
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "found problems in: ${failed[*]} (see $BUILD/fuzz-TARGET.log and $BUILD/fuzz-crashes/)"
  exit 1
fi
echo "every target ran ${SECONDS_EACH} s without a finding"
