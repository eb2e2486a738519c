#include "matte.h"

#include <algorithm>
#include <cmath>
#include <vector>

uint8_t rectangle_matte_value(int32_t i, int32_t k, int32_t hf, int32_t vf) {
    if (i < 0 && k < 0) return 255;
    // A band between the corners takes the value of the corner next to the
    // inner part: the innermost corner column (k = 0) for the top and bottom
    // bands, the innermost corner row (i = 0) for the sides.
    const float fi = i > 0 && vf > 0 ? static_cast<float>(i) / static_cast<float>(vf) : 0.0f;
    const float fk = k > 0 && hf > 0 ? static_cast<float>(k) / static_cast<float>(hf) : 0.0f;
    const float c = fi * fi + fk * fk;
    if (c > 1.0f) return 0;
    return static_cast<uint8_t>(static_cast<int32_t>((1.0f - c) * 255.0f));
}

namespace {

// How far a row (or column) `y` of a matte of `h` rows lies in its edge
// bands of `band` rows: -1 in the inner part, else the count outward from
// the inner edge. Where the two bands overlap (a matte narrower than its two
// bands), the farther count holds: the lower value, as the outer band is
// drawn over the inner one.
int32_t band_position(int32_t y, int32_t h, int32_t band) {
    int32_t i = -1;
    if (y < band) i = band - 1 - y;
    if (y >= h - band) i = std::max(i, y - (h - band));
    return i;
}

// The matte pixels of `r` that lie inside the picture, as matte coordinates.
struct VisiblePart {
    int32_t x0, y0, x1, y1;  // x1, y1 exclusive
};

VisiblePart visible_part(const PatchPicture& picture, const ZoomRect& r, int32_t w, int32_t h) {
    VisiblePart v;
    v.x0 = std::max(0, -r.left);
    v.y0 = std::max(0, -r.top);
    v.x1 = std::min(w, picture.width - r.left);
    v.y1 = std::min(h, picture.height - r.top);
    return v;
}

uint8_t* alpha_at(const PatchPicture& picture, const ZoomRect& r, int32_t x, int32_t y) {
    return picture.Row(r.top + y) + (r.left + x) * 4 + 3;
}

void rectangle_matte(PatchPicture& picture, const ZoomRect& r, int32_t w, int32_t h, int32_t hf,
                     int32_t vf) {
    const VisiblePart v = visible_part(picture, r, w, h);
    if (v.x0 >= v.x1 || v.y0 >= v.y1) return;
    std::vector<int32_t> columns(static_cast<size_t>(v.x1 - v.x0));
    for (int32_t x = v.x0; x < v.x1; x++) columns[x - v.x0] = band_position(x, w, hf);
    for (int32_t y = v.y0; y < v.y1; y++) {
        const int32_t i = band_position(y, h, vf);
        uint8_t* a = alpha_at(picture, r, v.x0, y);
        for (int32_t x = v.x0; x < v.x1; x++, a += 4) *a = rectangle_matte_value(i, columns[x - v.x0], hf, vf);
    }
}

// 255 inside the ellipse inscribed in the w x h matte, 0 outside; the
// centre is at (w/2, h/2) and each matte pixel is taken at (x, y).
void hard_ellipse_matte(PatchPicture& picture, const ZoomRect& r, int32_t w, int32_t h) {
    const VisiblePart v = visible_part(picture, r, w, h);
    const double cx = w / 2.0, cy = h / 2.0;
    for (int32_t y = v.y0; y < v.y1; y++) {
        const double dy = (y - cy) * (y - cy) / (cy * cy);
        uint8_t* a = alpha_at(picture, r, v.x0, y);
        for (int32_t x = v.x0; x < v.x1; x++, a += 4) {
            const double d = dy + (x - cx) * (x - cx) / (cx * cx);
            *a = d <= 1.0 ? 255 : 0;
        }
    }
}

// Full inside the inner ellipse (the matte less the feathers), falling
// linearly to 0 over the relative distance o beyond it.
void feathered_ellipse_matte(PatchPicture& picture, const ZoomRect& r, int32_t w, int32_t h, int32_t hf,
                             int32_t vf) {
    const double rx = std::abs(w - 2 * hf) / 2.0;
    const double ry = std::abs(h - 2 * vf) / 2.0;
    // An inner ellipse of no width or height has no edge to fall from:
    // the matte is then the hard ellipse of its own size.
    if (rx == 0.0 || ry == 0.0) {
        hard_ellipse_matte(picture, r, w, h);
        return;
    }
    const double o = std::max(2.0 * hf / std::abs(w - 2 * hf), 2.0 * vf / std::abs(h - 2 * vf));
    const double cx = w / 2.0, cy = h / 2.0;
    const VisiblePart v = visible_part(picture, r, w, h);
    for (int32_t y = v.y0; y < v.y1; y++) {
        const double dy = (y - cy) * (y - cy) / (ry * ry);
        uint8_t* a = alpha_at(picture, r, v.x0, y);
        for (int32_t x = v.x0; x < v.x1; x++, a += 4) {
            const double d = std::sqrt((x - cx) * (x - cx) / (rx * rx) + dy);
            const double value = std::clamp(1.0 - (d - 1.0) / o, 0.0, 1.0);
            *a = static_cast<uint8_t>(static_cast<int32_t>(value * 255.0));
        }
    }
}

}  // namespace

void build_matte(PatchPicture& picture, const ZoomRect& r, int32_t hf, int32_t vf, bool ellipse) {
    const int32_t w = r.right - r.left;
    const int32_t h = r.bottom - r.top;
    if (w <= 0 || h <= 0) return;
    if (hf > 0 && vf == 0) vf = 1;
    if (!ellipse) rectangle_matte(picture, r, w, h, hf, vf);
    else if (vf == 0) hard_ellipse_matte(picture, r, w, h);
    else feathered_ellipse_matte(picture, r, w, h, hf, vf);
}
