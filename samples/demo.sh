#!/usr/bin/env bash
# Renders every sample project into out/ on generated sources, draws a contact
# sheet of each result, and lists what was written. Called by ./run demo.
set -euo pipefail
BUILD=${1:?usage: samples/demo.sh BUILD_DIR}
cd "$(dirname "$0")/.."
AVXHOST="$BUILD/bin/avxhost"
mkdir -p out

shopt -s nullglob
projects=(samples/*.json)
if [ ${#projects[@]} -eq 0 ]; then
  echo "No sample projects yet; the effects available:"
  ls "$BUILD/plugins"
  exit 0
fi

for project in "${projects[@]}"; do
  name=$(basename "$project" .json)
  echo "== $project"
  "$AVXHOST" render "$project" -o "out/$name.mkv" --console "out/$name.console.txt"
  # Ten frames from across the result, side by side, for a look without a player
  # (colour only: blended Tempix frames leave alpha as the effect wrote it).
  frames=$(ffprobe -v error -count_packets -select_streams v:0 -show_entries stream=nb_read_packets -of csv=p=0 "out/$name.mkv")
  step=$(( frames > 10 ? frames / 10 : 1 ))
  ffmpeg -v error -y -i "out/$name.mkv" \
    -vf "format=bgr0,select='not(mod(n\,$step))',scale=192:-2,tile=5x2" -frames:v 1 -update 1 "out/$name.contact.png"
done

echo
echo "Written to out/:"
for f in out/*.mkv; do
  info=$(ffprobe -v error -select_streams v:0 -show_entries stream=codec_name,width,height,field_order -show_entries format=duration -of compact=p=0:nk=1 "$f" | tr '\n' ' ')
  printf '  %-36s %s\n' "$f" "$info"
done
for f in out/*.png out/*.txt; do printf '  %s\n' "$f"; done
