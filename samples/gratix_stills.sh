# Gratix stills: every display full frame, and the default quad, on colour
# bars (525-line, rendered field by field: IRE scale) and on a moving
# generated picture (720p progressive: millivolt scale), each written as a PNG
# to look at, plus one overview sheet per source. Sourced by samples/demo.sh
# with AVXHOST at hand.
BARS="lavfi:smptebars=size=720x486:rate=30000/1001:duration=0.2"
MOVING="lavfi:gradients=size=1280x720:rate=25:duration=3:speed=0.03:nb_colors=4:c0=0x1a3c8c:c1=0xf0c040:c2=0x30b060:c3=0xc03050:seed=11,drawbox=x=100:y=80:w=160:h=120:color=0xd02020:t=fill"
DISPLAYS=(y_waveform yc_waveform vectorscope rgb_parade rgb_histogram ycbcr_parade ycbcr_histogram)
work=out/gratix_stills.tmp
rm -rf "$work"
mkdir -p "$work"

# still SOURCE_NAME INDEX NAME MEDIA FRAME [avxhost options...]
still() {
  local source=$1 index=$2 name=$3 media=$4 frame=$5
  shift 5
  "$AVXHOST" render Gratix -i "$media" --frames "$frame-$frame" -o "$work/${source}_${name}_%d.png" "$@" 2>/dev/null
  # The scope leaves alpha as the host handed it over: keep the colour only.
  ffmpeg -v error -y -i "$work/${source}_${name}_1.png" -pix_fmt rgb24 "out/gratix_${source}_${name}.png"
  cp "out/gratix_${source}_${name}.png" "$work/${source}_sheet_$(printf %02d "$index").png"
}

for source in bars moving; do
  if [ "$source" = bars ]; then
    media=$BARS frame=0 extra=(--video-type 1 --field-mode 2 --dominance 1)
  else
    media=$MOVING frame=40 extra=()
  fi
  for i in "${!DISPLAYS[@]}"; do
    still "$source" "$i" "${DISPLAYS[$i]}" "$media" "$frame" "${extra[@]}" --set quadenable=false --set "method0=$i"
  done
  still "$source" 7 quad "$media" "$frame" "${extra[@]}"
  ffmpeg -v error -y -i "$work/${source}_sheet_%02d.png" -vf "scale=480:-2,tile=4x2:padding=4" \
    -frames:v 1 -update 1 "out/gratix_${source}_overview.png"
  echo "  out/gratix_${source}_*.png: 7 displays full frame, the quad and an overview"
done
rm -rf "$work"
