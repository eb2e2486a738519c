#include "outline.h"

#include <algorithm>
#include <cstdint>

namespace {

// Blue, green, red, alpha.
constexpr uint8_t kGuide[4] = {0, 255, 0, 255};

void put(PatchPicture& picture, int32_t x, int32_t y) {
    uint8_t* p = picture.Row(y) + x * 4;
    for (int c = 0; c < 4; c++) p[c] = kGuide[c];
}

// Columns x0 .. x1 - 1 of row y, within the picture.
void horizontal_line(PatchPicture& picture, int32_t y, int32_t x0, int32_t x1) {
    if (y < 0 || y >= picture.height) return;
    for (int32_t x = std::max(x0, 0); x < std::min(x1, picture.width); x++) put(picture, x, y);
}

// Rows y0 .. y1 - 1 of column x, within the picture.
void vertical_line(PatchPicture& picture, int32_t x, int32_t y0, int32_t y1) {
    if (x < 0 || x >= picture.width) return;
    for (int32_t y = std::max(y0, 0); y < std::min(y1, picture.height); y++) put(picture, x, y);
}

}  // namespace

void draw_outline(PatchPicture& picture, const ZoomRect& r) {
    if (r.right <= r.left || r.bottom <= r.top) return;
    horizontal_line(picture, r.top, r.left, r.right);
    horizontal_line(picture, r.bottom - 1, r.left, r.right);
    vertical_line(picture, r.left, r.top, r.bottom);
    vertical_line(picture, r.right - 1, r.top, r.bottom);
}
