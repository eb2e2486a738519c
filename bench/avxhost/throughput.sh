#!/usr/bin/env bash
# avxhost against FFmpeg on the same work: decode a 1920x1080, 120-frame
# lossless clip, pass every frame through unchanged, encode it losslessly
# again. avxhost runs the test-only Probe effect in its copy mode; FFmpeg runs
# the null filter. Reports both wall times and their ratio (goal: 1.2 or less).
set -euo pipefail
BUILD=${1:?usage: throughput.sh BUILD_DIR}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
AVXHOST="$BUILD/bin/avxhost"
PROBE="$BUILD/test-plugins/Probe.avx"
RUNS=${RUNS:-3}

ffmpeg -v error -y -f lavfi -i testsrc2=size=1920x1080:rate=25:duration=4.8 -c:v ffv1 -pix_fmt bgra "$WORK/clip.mkv"

now() { date +%s.%N; }
best() { sort -g | head -1; }

avx_times=() ; ff_times=()
for run in $(seq "$RUNS"); do
  t0=$(now)
  "$AVXHOST" render "$PROBE" -i "$WORK/clip.mkv" -o "$WORK/avxhost.mkv" 2>/dev/null
  t1=$(now)
  ffmpeg -v error -y -i "$WORK/clip.mkv" -vf null -c:v ffv1 -pix_fmt bgra "$WORK/ffmpeg.mkv"
  t2=$(now)
  avx_times+=("$(echo "$t1 - $t0" | bc -l)")
  ff_times+=("$(echo "$t2 - $t1" | bc -l)")
done
avx=$(printf '%s\n' "${avx_times[@]}" | best)
ff=$(printf '%s\n' "${ff_times[@]}" | best)
frames=$(ffprobe -v error -count_packets -select_streams v:0 -show_entries stream=nb_read_packets -of csv=p=0 "$WORK/avxhost.mkv")
same=$(cmp -s <(ffmpeg -v error -i "$WORK/avxhost.mkv" -f rawvideo -pix_fmt bgra -) \
              <(ffmpeg -v error -i "$WORK/clip.mkv" -f rawvideo -pix_fmt bgra -) && echo yes || echo NO)
printf 'throughput 1920x1080 x %s frames, FFV1 in and out, best of %s runs\n' "$frames" "$RUNS"
printf '  avxhost render (copy effect): %6.2f s  %6.1f fps\n' "$avx" "$(echo "$frames / $avx" | bc -l)"
printf '  ffmpeg -vf null:              %6.2f s  %6.1f fps\n' "$ff" "$(echo "$frames / $ff" | bc -l)"
printf '  ratio avxhost / ffmpeg:       %6.3f   (goal <= 1.2); output identical to input: %s\n' \
  "$(echo "$avx / $ff" | bc -l)" "$same"
