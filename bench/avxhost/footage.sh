#!/usr/bin/env bash
# Whole renders of camera-like footage, avxhost beside the FFmpeg command line
# doing the nearest job, on the same clip, to the same codec (FFV1), timed in
# the same run: decode, conversion to the effects' pictures, the effect,
# conversion back and encode. The clips are 4 s of 1920x1080 H.264 made from
# testsrc2, interlaced (top field first) and progressive. Each row prints the
# median wall time of RUNS runs for both, their ratio and the ratio of their
# peak memory, checks that the pipelined render writes the same frames as a
# serial one (--serial), and prints the frames' checksum, which must not move
# from build to build. Called by ./run bench.
set -euo pipefail
BUILD=${1:?usage: footage.sh BUILD_DIR}
RUNS=${RUNS:-3}
AVXHOST="$BUILD/bin/avxhost"
PROBE="$BUILD/test-plugins/Probe.avx"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

x264="-c:v libx264 -preset veryfast -crf 16 -pix_fmt yuv420p"
ffmpeg -v error -y -f lavfi -i testsrc2=size=1920x1080:rate=25:duration=4 \
  -vf setfield=tff $x264 -flags +ildct+ilme -x264opts tff=1 -field_order tt "$work/interlaced.mp4"
ffmpeg -v error -y -f lavfi -i testsrc2=size=1920x1080:rate=25:duration=4 $x264 "$work/progressive.mp4"

# A reference as Steadon stores it, so that it corrects rather than passes.
steadon_reference='Light=(2200,2100,2000) Dark=(600,620,640) ChromaPos=(300,280) ChromaNeg=(-310,-290)'

median() { sort -g | sed -n "$(( (RUNS + 1) / 2 ))p"; }
# timed OUT_TIMES CMD...: wall seconds and peak KiB of one run, appended to OUT_TIMES.
timed() {
  local out=$1; shift
  /usr/bin/time -f '%e %M' -o "$work/t" "$@" >/dev/null 2>"$work/log" || { cat "$work/log" >&2; return 1; }
  cat "$work/t" >> "$out"
}
frames_md5() { ffmpeg -v error -i "$1" -f rawvideo -pix_fmt bgra - | md5sum | cut -c1-12; }

printf '%-36s %-44s %8s %8s %7s %6s %-14s %s\n' "render" "FFmpeg doing the nearest job" "avxhost" "FFmpeg" "ratio" \
  "memory" "same as serial" "frames md5"
# row NAME CLIP "FFMPEG FILTERS" AVXHOST-ARGS... (label=TEXT before it names a long filter graph)
row() {
  local name=$1 clip=$2 filters=$3; shift 3
  rm -f "$work/avx.times" "$work/ff.times"
  "$AVXHOST" render "$@" -o "$work/serial.mkv" --serial --console /dev/null >/dev/null 2>&1
  for _ in $(seq "$RUNS"); do
    timed "$work/avx.times" "$AVXHOST" render "$@" -o "$work/avx.mkv" --console /dev/null
    timed "$work/ff.times" ffmpeg -v error -y -i "$work/$clip.mp4" -vf "$filters" -c:v ffv1 "$work/ff.mkv"
  done
  local avx ff avxmem ffmem same
  avx=$(cut -d' ' -f1 "$work/avx.times" | median); ff=$(cut -d' ' -f1 "$work/ff.times" | median)
  avxmem=$(cut -d' ' -f2 "$work/avx.times" | median); ffmem=$(cut -d' ' -f2 "$work/ff.times" | median)
  sum=$(frames_md5 "$work/avx.mkv")
  same=$([ "$sum" = "$(frames_md5 "$work/serial.mkv")" ] && echo yes || echo NO)
  printf '%-36s %-44s %7.2fs %7.2fs %7.3f %6.2f %-14s %s\n' "$name" "${label:-$filters}" "$avx" "$ff" \
    "$(echo "$avx / $ff" | bc -l)" "$(echo "$avxmem / $ffmem" | bc -l)" "$same" "$sum"
}

row "copy effect, interlaced" interlaced "format=bgra" "$PROBE" -i "$work/interlaced.mp4"
row "copy effect, progressive" progressive "format=bgra" "$PROBE" -i "$work/progressive.mp4"
row "Tempix Adaptive to progressive" interlaced "bwdif=mode=send_frame,format=bgra" \
  Tempix -i "$work/interlaced.mp4" --set outputMode=Progressive --set deinterlace=Adaptive
[ -f "$BUILD/plugins/Chromalt.avx" ] && row "Chromalt grade and legalise" interlaced \
  "colorbalance=rs=0.1:bs=-0.1,format=bgra" \
  Chromalt -i "$work/interlaced.mp4" --set rgbGainEnable=true --set gainR=112 --set gainB=88 --set legalizeEnable=true
# Gratix's default is four quarters: Y waveform, YC waveform, the picture and
# the vectorscope. FFmpeg draws the same four and stacks them.
quad='split=4[a][b][c][d];[a]waveform=c=1,scale=960:540[y];[b]waveform=c=7:d=overlay,scale=960:540[yc];'
quad+='[c]scale=960:540[p];[d]vectorscope,scale=960:540[v];[y][yc][p][v]xstack=inputs=4:layout=0_0|w0_0|0_h0|w0_h0'
[ -f "$BUILD/plugins/Gratix.avx" ] && label="waveform+vectorscope, xstack" row "Gratix default displays" \
  interlaced "$quad,format=bgra" Gratix -i "$work/interlaced.mp4"
# Specklo patches the frames that carry a key: a key on every one of the 100
# frames, as delogo covers every frame.
every_frame=$(seq 0 99 | awk '{ printf "%s%.12g", (NR > 1 ? "," : ""), $1 / 99 }')
[ -f "$BUILD/plugins/Specklo.avx" ] && row "Specklo patch from the field before" interlaced \
  "delogo=x=860:y=465:w=200:h=150,format=bgra" \
  Specklo -i "input1=$work/interlaced.mp4" -i "input2=$work/interlaced.mp4" --keys "$every_frame" \
  --set bypass=false --set "source=Field Cache" --set "target=[-0.05,-0.07,0.05,0.07]"
if [ -f "$BUILD/plugins/Steadon.avx" ]; then
  printf '{"effect": "Steadon", "model": 1, "inputs": {"input": "%s"}, "instance_data": "%s"}\n' \
    "$work/interlaced.mp4" "$steadon_reference" > "$work/steadon.json"
  row "Steadon composite correction" interlaced "deflicker,format=bgra" "$work/steadon.json"
  printf '{"effect": "Steadon", "model": 0, "inputs": {"input": "%s"}}\n' "$work/interlaced.mp4" > "$work/quiverel.json"
  row "Quiverel twitter removal" interlaced "tblend=all_mode=average,format=bgra" "$work/quiverel.json"
fi
echo "ratios are avxhost / FFmpeg wall time and peak memory, medians of $RUNS runs"
