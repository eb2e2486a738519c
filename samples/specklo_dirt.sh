# Specklo: a generated clip with dirt on three frames (a speck on 12, a
# scratch down the whole picture on 24, a blotch on 36), keyed on those
# frames and patched: the speck and the blotch from the frame before, the
# scratch from the picture just beside it. Writes the result, its contact
# sheet, and a before/after sheet of the three dirty places.
name=specklo_dirt
"$AVXHOST" render "samples/$name.json" -o "out/$name.mkv" --console "out/$name.console.txt"
contact_sheet "out/$name.mkv" "out/$name.contact.png"

# The clip as it goes in: the project's own source graph.
graph=$(sed -n 's/^ *"input1": "lavfi:\(.*\)",$/\1/p' "samples/$name.json")
ffmpeg -v error -y -f lavfi -i "$graph" -c:v ffv1 -pix_fmt bgra "out/${name}_before.mkv"

# Each dirty place cut out of its frame at twice the size: before on top,
# after below. Labels when a font is at hand.
font=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
label() {
  if [ -f "$font" ]; then
    echo ",drawtext=fontfile=$font:text='$1':x=8:y=8:fontsize=18:fontcolor=white:box=1:boxcolor=black@0.6"
  fi
}
crops=""
i=0
for place in "12:150:96" "24:400:180" "36:490:270"; do
  IFS=: read -r frame x y <<<"$place"
  for side in 0 1; do
    what=$([ $side = 0 ] && echo "frame $frame before" || echo "frame $frame after")
    crops+="[$side:v]select='eq(n\,$frame)',crop=180:120:$x:$y,scale=360:240:flags=neighbor,format=rgb24$(label "$what")[c$side$i];"
  done
  i=$((i + 1))
done
ffmpeg -v error -y -i "out/${name}_before.mkv" -i "out/$name.mkv" -filter_complex \
  "${crops}[c00][c01][c02]hstack=3[top];[c10][c11][c12]hstack=3[bottom];[top][bottom]vstack" \
  -frames:v 1 -update 1 "out/$name.before_after.png"
