# Steadon on a flickering clip, as a restoration artist uses it: the clip
# flickers (a gain that changes every frame), the reference is taken on a
# good frame through the effect's window, and every frame is pulled back to
# it. Writes the source and corrected clips with their contact sheets, the
# reference dialog, and a plot of mean luma per frame before and after.
# Sourced by samples/demo.sh with AVXHOST and contact_sheet at hand.

src=out/steadon_flicker_source.mkv
project=out/steadon_flicker.json

# Colour bars with a moving picture inset; every channel is lifted off black
# (so nothing clips) and multiplied by a gain that wanders from frame to
# frame by up to about 15 %. Frame 0 has gain 1: the good frame.
gain='(1+0.11*sin(2.3*N)*sin(0.37*N+0.5)+0.04*sin(5.1*N))'
ffmpeg -v error -y -f lavfi -i "smptehdbars=size=640x360:rate=25:duration=6" \
  -f lavfi -i "testsrc2=size=200x112:rate=25:duration=6" \
  -filter_complex "[0][1]overlay=x='330+40*sin(2*t)':y=60,format=gbrp,geq=r='(16+0.78*r(X,Y))*$gain':g='(16+0.78*g(X,Y))*$gain':b='(16+0.78*b(X,Y))*$gain',format=bgra" \
  -c:v ffv1 "$src"
contact_sheet "$src" out/steadon_flicker_source.contact.png

# The reference, taken on frame 0 through the effect's window (OK is 1),
# saved into a copy of the project; the window is drawn too.
cp samples/steadon_flicker.json "$project"
"$AVXHOST" ui "$project" --frame 0 --press 1 --png out/steadon_reference.png
"$AVXHOST" render "$project" -o out/steadon_flicker.mkv --console out/steadon_flicker.console.txt
contact_sheet out/steadon_flicker.mkv out/steadon_flicker.contact.png

# Mean luma per frame, before and after, as FFmpeg's signalstats measures it.
mean_luma() {
  ffmpeg -v error -i "$1" -vf "signalstats,metadata=print:key=lavfi.signalstats.YAVG:file=-" -f null - |
    sed -n 's/^lavfi.signalstats.YAVG=//p'
}
mean_luma "$src" > out/steadon_luma_before.txt
mean_luma out/steadon_flicker.mkv > out/steadon_luma_after.txt
awk -f samples/steadon_plot.awk out/steadon_luma_before.txt out/steadon_luma_after.txt > out/steadon_luma.ppm
read -r _ _ bottom top < <(sed -n 2p out/steadon_luma.ppm)
# Title, legend and axis labels when FFmpeg finds a font; the bare chart otherwise.
text="drawtext=font=Sans:fontcolor=black"
labels="$text:fontsize=15:x=60:y=12:text='Mean luma per frame (signalstats YAVG)',"
labels+="drawtext=font=Sans:fontsize=14:fontcolor=0xC82828:x=440:y=13:text='before',"
labels+="drawtext=font=Sans:fontsize=14:fontcolor=0x1E5AC8:x=510:y=13:text='after Steadon',"
labels+="$text:fontsize=11:x=8:y=36:text='$top',$text:fontsize=11:x=8:y=314:text='$bottom',"
last=$(( $(wc -l < out/steadon_luma_before.txt) - 1 ))
labels+="$text:fontsize=11:x=56:y=326:text='0',$text:fontsize=11:x=688:y=326:text='$last',"
labels+="$text:fontsize=11:x=360:y=330:text='frame'"
ffmpeg -v error -y -i out/steadon_luma.ppm -vf "$labels" -frames:v 1 -update 1 out/steadon_luma.png 2>/dev/null ||
  ffmpeg -v error -y -i out/steadon_luma.ppm -frames:v 1 -update 1 out/steadon_luma.png
rm -f out/steadon_luma.ppm
spread() { awk 'NR == 1 || $1 < lo { lo = $1 } NR == 1 || $1 > hi { hi = $1 } END { printf "%.1f to %.1f", lo, hi }' "$1"; }
echo "mean luma per frame: before $(spread out/steadon_luma_before.txt), after $(spread out/steadon_luma_after.txt); plotted in out/steadon_luma.png"
