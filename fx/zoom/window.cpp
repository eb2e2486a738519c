// Window rectangles: making, sizing and intersecting them.
#include "window.h"

#include <cstdint>

namespace {

int32_t clamp32(int64_t v) {
    if (v < INT32_MIN) return INT32_MIN;
    if (v > INT32_MAX) return INT32_MAX;
    return static_cast<int32_t>(v);
}

}  // namespace

PixelWindow window_make(int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
    PixelWindow w;
    w.x0 = clamp32(x0);
    w.y0 = clamp32(y0);
    w.x1 = clamp32(x1);
    w.y1 = clamp32(y1);
    window_size(&w);
    return w;
}

void window_size(PixelWindow* w) {
    // In 64 bits: corners at both ends of the 32-bit range would overflow.
    w->nx = clamp32(static_cast<int64_t>(w->x1) - w->x0 + 1);
    w->ny = clamp32(static_cast<int64_t>(w->y1) - w->y0 + 1);
}

PixelWindow window_intersect(const PixelWindow* a, const PixelWindow* b) {
    PixelWindow w;
    w.x0 = a->x0 > b->x0 ? a->x0 : b->x0;
    w.y0 = a->y0 > b->y0 ? a->y0 : b->y0;
    w.x1 = a->x1 < b->x1 ? a->x1 : b->x1;
    w.y1 = a->y1 < b->y1 ? a->y1 : b->y1;
    window_size(&w);
    return w;
}

int32_t window_coord(double v) {
    if (v != v) return 0;  // NaN: callers reject such mappings before they get here
    if (v <= static_cast<double>(INT32_MIN)) return INT32_MIN;
    if (v >= static_cast<double>(INT32_MAX)) return INT32_MAX;
    return static_cast<int32_t>(v);
}
