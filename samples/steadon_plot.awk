# awk -f steadon_plot.awk BEFORE.txt AFTER.txt > CHART.ppm
# Two series of numbers, one a line (mean luma per frame), drawn as a red and
# a blue curve on one chart, written as a plain PPM picture. The second line
# of the picture is a comment "# range BOTTOM TOP" naming the value axis.
BEGIN { W = 720; H = 360; L = 60; R = 20; T = 40; B = 40 }
FNR == 1 { series++ }
{
    v[series, FNR] = $1 + 0; n[series] = FNR
    if (!seen || $1 + 0 < lo) lo = $1 + 0
    if (!seen || $1 + 0 > hi) hi = $1 + 0
    seen = 1
}
function put(x, y, r, g, b) {
    if (x >= 0 && x < W && y >= 0 && y < H) { pr[x, y] = r; pg[x, y] = g; pb[x, y] = b }
}
function py(val) { return int(T + (H - T - B) * (top - val) / (top - bottom) + 0.5) }
function px(i, count) { return int(L + (W - L - R) * (i - 1) / (count > 1 ? count - 1 : 1) + 0.5) }
# A two-pixel line from (x0, y0) to (x1, y1), x0 <= x1.
function segment(x0, y0, x1, y1, r, g, b,    x, y, ya, yb, t) {
    for (x = x0; x <= x1; x++) {
        ya = (x1 == x0) ? y0 : y0 + (y1 - y0) * (x - x0) / (x1 - x0)
        yb = (x1 == x0 || x == x1) ? y1 : y0 + (y1 - y0) * (x + 1 - x0) / (x1 - x0)
        if (ya > yb) { t = ya; ya = yb; yb = t }
        for (y = int(ya); y <= int(yb + 0.5); y++) { put(x, y, r, g, b); put(x, y + 1, r, g, b) }
    }
}
END {
    # The value axis spans the data, on whole multiples of 5.
    bottom = int(lo / 5) * 5 - 5; top = int(hi / 5) * 5 + 10
    for (y = 0; y < H; y++) for (x = 0; x < W; x++) put(x, y, 255, 255, 255)
    for (val = bottom; val <= top; val += 5) { y = py(val); for (x = L; x < W - R; x++) put(x, y, 225, 225, 225) }
    for (x = L; x < W - R; x++) put(x, H - B, 0, 0, 0)
    for (y = T; y <= H - B; y++) put(L, y, 0, 0, 0)
    split("200 40 40,30 90 200", colour, ",")
    for (s = 1; s <= series; s++) {
        split(colour[s], c, " ")
        for (i = 2; i <= n[s]; i++)
            segment(px(i - 1, n[s]), py(v[s, i - 1]), px(i, n[s]), py(v[s, i]), c[1], c[2], c[3])
    }
    print "P3"; print "# range " bottom " " top; print W, H; print 255
    for (y = 0; y < H; y++) {
        line = ""
        for (x = 0; x < W; x++) line = line pr[x, y] " " pg[x, y] " " pb[x, y] " "
        print line
    }
}
