# Tempix's speed graph over the viewer, on the speed-ramp sample (run by
# samples/demo.sh with AVXHOST and contact_sheet at hand).
#
# The editor is parked on frame 54 of 180, the second keyframe (0.3 of the
# clip): out/tempix_overlay_key.png shows the source picture, the curve with
# its segment markers, the playhead and the key's "+", order and "-" buttons.
# Then a click on that "+" plays the key after the third one; the change is
# saved into a copy of the project (out/tempix_overlay.json), drawn again
# (out/tempix_overlay_plus.png) and rendered with the new order.
#
# Where the "+" is on a 720x486 frame: the graph spans x 23 .. 710, 687
# pixels, so the key at 0.3 stands at x = 23 + 206 = 229 and its buttons
# cover x 223 .. 236; their bottom edge is 76 rows above the graph's (483),
# so "+" is rows 407 .. 423.
project=out/tempix_overlay.json
console=out/tempix_overlay.draw.txt
cp samples/tempix_ramp.json "$project"
: > "$console"

overlay() {
  local result
  if ! result=$("$AVXHOST" overlay "$project" --frame 54 "$@" 2>>"$console"); then
    cat "$console" >&2
    return 1
  fi
  echo "$result"
}

overlay -o out/tempix_overlay_key.png
result=$(overlay --click 230,412 -o out/tempix_overlay_plus.png)
echo "$result"
if ! grep -q "the effect changed its parameters" <<<"$result"; then
  echo "tempix_overlay.sh: the click missed the \"+\" button" >&2
  exit 1
fi
"$AVXHOST" render "$project" -o out/tempix_overlay.mkv --console out/tempix_overlay.console.txt
contact_sheet out/tempix_overlay.mkv out/tempix_overlay.contact.png
