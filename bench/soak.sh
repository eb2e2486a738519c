#!/usr/bin/env bash
# A long render through every model of every effect built: 10,000 frames of a
# generated 320x240 clip, and peak memory (resident set) after 1,000 frames
# beside after 10,000. A render that keeps what it no longer needs grows with
# length; the goal is the two within 5 %. Called by ./run bench.
set -euo pipefail
BUILD=${1:?usage: bench/soak.sh BUILD_DIR}
AVXHOST="$BUILD/bin/avxhost"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# peak_kb EFFECT MODEL FRAMES: the render's peak resident set in KiB.
peak_kb() {
  local effect=$1 model=$2 frames=$3 inputs="" key
  local media="lavfi:testsrc2=size=320x240:rate=25:duration=$((frames / 25))"
  for key in $("$AVXHOST" info "$effect" | sed -n 's/^  input [0-9]*: ".*" (key \([^,)]*\).*/\1/p'); do
    inputs="$inputs${inputs:+, }\"$key\": \"$media\""
  done
  printf '{"effect": "%s", "model": %d, "inputs": {%s}}\n' "$effect" "$model" "$inputs" > "$work/soak.json"
  /usr/bin/time -f %M -o "$work/peak" "$AVXHOST" render "$work/soak.json" -o "$work/out.nut" \
    --console /dev/null >/dev/null 2>"$work/log" || { cat "$work/log" >&2; return 1; }
  rm -f "$work/out.nut"
  cat "$work/peak"
}

printf '%-22s %14s %14s %8s\n' "effect" "1,000 frames" "10,000 frames" "growth"
worst=0
for plugin in "$BUILD"/plugins/*.avx; do
  effect=$(basename "$plugin" .avx)
  models=$("$AVXHOST" info "$effect" | sed -n '1s/.*(model [0-9]* of \([0-9]*\)).*/\1/p')
  for ((m = 0; m < ${models:-1}; m++)); do
    [ "${models:-1}" -gt 1 ] && name="$effect model $m" || name=$effect
    short=$(peak_kb "$effect" "$m" 1000)
    long=$(peak_kb "$effect" "$m" 10000)
    growth=$(echo "scale=1; ($long - $short) * 100 / $short" | bc)
    printf '%-22s %11d KiB %11d KiB %7s%%\n' "$name" "$short" "$long" "$growth"
    worst=$(echo "if ($growth > $worst) $growth else $worst" | bc)
  done
done
if [ "$(echo "$worst <= 5" | bc)" -eq 1 ]; then
  echo "peak memory grows by at most $worst % from 1,000 to 10,000 frames (goal: within 5 %)"
else
  echo "peak memory grows by up to $worst % from 1,000 to 10,000 frames: over the 5 % goal"
fi
