#include "tempix_pen.h"

#include <algorithm>
#include <utility>

#include "wide_math.h"

namespace {

// The window, never beyond the picture. Coordinates are 64-bit inside this
// file so that an edge one past any 32-bit value still has a number.
struct Area {
    int64_t top, left, bottom, right;
    bool Empty() const { return top >= bottom || left >= right; }
};

Area ClipArea(const ImageRef& t) {
    if (t.pixels == nullptr) return {0, 0, 0, 0};
    return {std::max<int64_t>(t.top, 0), std::max<int64_t>(t.left, 0),
            std::min<int64_t>(t.bottom, t.height), std::min<int64_t>(t.right, t.width)};
}

void Blend(const TempixPen& pen, int64_t x, int64_t y) {
    PenBlendPixel(pen.target.Pixel(static_cast<int32_t>(x), static_cast<int32_t>(y)), pen.colour);
}

void FillArea(const TempixPen& pen, int64_t top, int64_t left, int64_t bottom, int64_t right) {
    const Area c = ClipArea(pen.target);
    top = std::max(top, c.top);
    left = std::max(left, c.left);
    bottom = std::min(bottom, c.bottom);
    right = std::min(right, c.right);
    for (int64_t y = top; y < bottom; y++)
        for (int64_t x = left; x < right; x++) Blend(pen, x, y);
}

// Columns x0 .. x1 - 1 of row y.
void HorizontalRun(const TempixPen& pen, int64_t x0, int64_t x1, int64_t y) {
    FillArea(pen, y, x0, y + 1, x1);
}

// Rows y0 .. y1 - 1 of column x.
void VerticalRun(const TempixPen& pen, int64_t x, int64_t y0, int64_t y1) {
    FillArea(pen, y0, x, y1, x + 1);
}

// Outcode bits: 1 left of the area, 2 right of it, 4 above, 8 below.
int Outcode(int64_t x, int64_t y, const Area& c) {
    int code = 0;
    if (x < c.left) code |= 1;
    else if (x >= c.right) code |= 2;
    if (y < c.top) code |= 4;
    else if (y >= c.bottom) code |= 8;
    return code;
}

int Sides(int code) { return (code & 3 ? 1 : 0) + (code & 12 ? 1 : 0); }

// Bresenham's line from (x0, y0) to (x1, y1), both ends drawn, walking only
// the part inside the area. A tie between two minor positions goes toward
// the end when `end` is 1 and toward the start when it is 0; swapping the
// ends and the flag together therefore draws the same pixels.
void ClippedLine(const TempixPen& pen, int64_t x0, int64_t y0, int64_t x1, int64_t y1, int end) {
    const Area c = ClipArea(pen.target);
    if (c.Empty()) return;
    const int code0 = Outcode(x0, y0, c), code1 = Outcode(x1, y1, c);
    if (code0 & code1) return;  // both ends beyond the same edge
    // Start from the better placed end.
    if ((code0 != 0 && code1 == 0) || (Sides(code0) == 2 && Sides(code1) == 1)) {
        std::swap(x0, x1);
        std::swap(y0, y1);
        end = 1 - end;
    }

    const bool xMajor = std::abs(x1 - x0) >= std::abs(y1 - y0);
    // Major axis p, minor axis q, with their step signs and the window's span on each.
    const int64_t p0 = xMajor ? x0 : y0, p1 = xMajor ? x1 : y1;
    const int64_t q0 = xMajor ? y0 : x0, q1 = xMajor ? y1 : x1;
    const int64_t sp = p1 >= p0 ? 1 : -1, sq = q1 >= q0 ? 1 : -1;
    const int64_t major = std::abs(p1 - p0), minor = std::abs(q1 - q0);
    const int64_t pLow = xMajor ? c.left : c.top, pHigh = (xMajor ? c.right : c.bottom) - 1;
    const int64_t qLow = xMajor ? c.top : c.left, qHigh = (xMajor ? c.bottom : c.right) - 1;
    const int64_t bias = end == 0 ? 1 : 0;

    // The steps 0 .. major along the major axis that stay inside the window.
    int64_t first = 0, last = major;
    if (sp > 0) {
        first = std::max(first, pLow - p0);
        last = std::min(last, pHigh - p0);
    } else {
        first = std::max(first, p0 - pHigh);
        last = std::min(last, p0 - pLow);
    }
    if (first > last) return;

    // After i steps the minor offset is floor((2 i minor + major - bias) / (2 major)),
    // and the error term that decides the next step is
    // 2 minor (i + 1) - major - bias - 2 major offset. Both are set for the
    // first step inside the window directly; the products need 128 bits
    // (first, minor and major are never negative). The error term fits in
    // 64 bits, so its steps may wrap on the way.
    const WideUnsigned numerator = WideTwicePlus(
        WideProduct(static_cast<uint64_t>(first), static_cast<uint64_t>(minor)), static_cast<uint64_t>(major - bias));
    int64_t offset = static_cast<int64_t>(WideQuotient(numerator, 2 * static_cast<uint64_t>(major)));
    int64_t error = static_cast<int64_t>(2 * static_cast<uint64_t>(minor) * static_cast<uint64_t>(first + 1) -
                                         static_cast<uint64_t>(major) - static_cast<uint64_t>(bias) -
                                         2 * static_cast<uint64_t>(major) * static_cast<uint64_t>(offset));
    bool inside = false;
    for (int64_t i = first; i <= last; i++) {
        const int64_t p = p0 + sp * i, q = q0 + sq * offset;
        if (q >= qLow && q <= qHigh) {
            inside = true;
            if (xMajor) Blend(pen, p, q);
            else Blend(pen, q, p);
        } else if (inside) {
            break;  // left the window through a minor edge
        }
        if (error >= 0) {
            offset++;
            error -= 2 * major;
        }
        error += 2 * minor;
    }
}

}  // namespace

uint32_t PenBlend(uint32_t destination, uint32_t colour) {
    const uint32_t a = colour >> 24;
    if (a == 255) return colour;
    if (a == 0) return destination;
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t d = (destination >> shift) & 255, c = (colour >> shift) & 255;
        out |= (d * (255 - a) + c * a) / 255 << shift;
    }
    return out | std::max(destination >> 24, a) << 24;
}

void PenBlendPixel(uint8_t* pixel, uint32_t colour) {
    uint32_t d = static_cast<uint32_t>(pixel[0]) | static_cast<uint32_t>(pixel[1]) << 8 |
                 static_cast<uint32_t>(pixel[2]) << 16 | static_cast<uint32_t>(pixel[3]) << 24;
    d = PenBlend(d, colour);
    for (int i = 0; i < 4; i++) pixel[i] = static_cast<uint8_t>(d >> (8 * i));
}

void PenFillRect(const TempixPen& pen, const TempixRect& r) {
    FillArea(pen, r.top, r.left, r.bottom, r.right);
}

void PenFrameRect(const TempixPen& pen, const TempixRect& r) {
    HorizontalRun(pen, r.left, r.right, r.top);
    HorizontalRun(pen, r.left, r.right, int64_t{r.bottom} - 1);
    // The columns as PenLine draws them, the left one a row short.
    const int64_t leftEnd = int64_t{r.bottom} - 1;
    VerticalRun(pen, r.left, std::min<int64_t>(r.top, leftEnd), std::max<int64_t>(r.top, leftEnd));
    VerticalRun(pen, int64_t{r.right} - 1, std::min(r.top, r.bottom), std::max(r.top, r.bottom));
}

void PenLine(const TempixPen& pen, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    if (x0 == x1) VerticalRun(pen, x0, std::min(y0, y1), std::max(y0, y1));
    else if (y0 == y1) HorizontalRun(pen, std::min(x0, x1), std::max(x0, x1), y0);
    else ClippedLine(pen, x0, y0, x1, y1, 1);
}
