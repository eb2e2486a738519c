#!/usr/bin/env bash
# Renders every sample project into out/ on generated sources, draws a contact
# sheet of each result, and lists what was written. Called by ./run demo.
#
# A sample that needs more than a render (a reference taken through a dialog,
# stills, a plot) comes with a script of its own, samples/NAME.sh. It is run
# here in a subshell with AVXHOST, BUILD and the contact_sheet function at
# hand; a project samples/NAME.json with a script of the same name is left to
# that script.
set -euo pipefail
BUILD=${1:?usage: samples/demo.sh BUILD_DIR}
cd "$(dirname "$0")/.."
AVXHOST="$BUILD/bin/avxhost"
export AVXHOST BUILD
mkdir -p out

# contact_sheet MEDIA PNG: ten frames from across a clip, side by side, for a
# look without a player (colour only: some effects leave alpha as they wrote it).
contact_sheet() {
  local media=$1 png=$2 frames step
  frames=$(ffprobe -v error -count_packets -select_streams v:0 -show_entries stream=nb_read_packets -of csv=p=0 "$media")
  step=$(( frames > 10 ? frames / 10 : 1 ))
  ffmpeg -v error -y -i "$media" \
    -vf "format=bgr0,select='not(mod(n\,$step))',scale=192:-2,tile=5x2" -frames:v 1 -update 1 "$png"
}

shopt -s nullglob
projects=(samples/*.json)
if [ ${#projects[@]} -eq 0 ]; then
  echo "No sample projects yet; the effects available:"
  ls "$BUILD/plugins"
  exit 0
fi

for project in "${projects[@]}"; do
  name=$(basename "$project" .json)
  [ -f "samples/$name.sh" ] && continue
  echo "== $project"
  "$AVXHOST" render "$project" -o "out/$name.mkv" --console "out/$name.console.txt"
  contact_sheet "out/$name.mkv" "out/$name.contact.png"
done

for script in samples/*.sh; do
  [ "$(basename "$script")" = demo.sh ] && continue
  echo "== $script"
  ( set -euo pipefail; source "$script" )
done

echo
echo "Written to out/:"
for f in out/*.mkv; do
  info=$(ffprobe -v error -select_streams v:0 -show_entries stream=codec_name,width,height,field_order -show_entries format=duration -of compact=p=0:nk=1 "$f" | tr '\n' ' ')
  printf '  %-36s %s\n' "$f" "$info"
done
for f in out/*.png out/*.txt; do printf '  %s\n' "$f"; done
