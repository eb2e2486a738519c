# Quiverel on interlaced material with one-line-high detail (a grid of
# single rows over a moving test picture), which twitters between the fields.
# Writes the result, its contact sheet and a close-up, before beside after,
# in which each single row has become two softer ones.
# Sourced by samples/demo.sh with AVXHOST and contact_sheet at hand.

"$AVXHOST" render samples/quiverel_twitter.json -o out/quiverel_twitter.mkv --console out/quiverel_twitter.console.txt
contact_sheet out/quiverel_twitter.mkv out/quiverel_twitter.contact.png

source=$(sed -n 's/.*"input": "lavfi:\(.*\)".*/\1/p' samples/quiverel_twitter.json)
closeup="select=eq(n\,20),crop=240:160:240:160,scale=480:320:flags=neighbor"
ffmpeg -v error -y -f lavfi -i "$source" -i out/quiverel_twitter.mkv \
  -filter_complex "[0]$closeup[a];[1]format=bgra,$closeup,format=rgb24[b];[a]format=rgb24[c];[c][b]hstack" \
  -frames:v 1 -update 1 out/quiverel_twitter_detail.png
echo "close-up of frame 20, before (left) and after (right): out/quiverel_twitter_detail.png"
