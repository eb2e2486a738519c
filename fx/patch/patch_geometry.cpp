#include "patch_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace {

double limit_fraction(double v) {
    // Written so that NaN lands on an edge too.
    if (!(v > -1.0)) return -1.0;
    if (v > 1.0) return 1.0;
    return v;
}

// A pixel coordinate from a real one that host values could have pushed
// anywhere: kept well inside the integer range before the conversion.
int32_t to_pixel(double v) {
    constexpr double kLimit = 1 << 28;
    if (!(v > -kLimit)) return static_cast<int32_t>(-kLimit);
    if (v > kLimit) return static_cast<int32_t>(kLimit);
    return static_cast<int32_t>(v);
}

}  // namespace

ZoomRect target_in_pixels(const double target[4], int32_t width, int32_t height) {
    // Truncated toward zero, as the conversion has always done.
    int32_t x0 = static_cast<int32_t>((limit_fraction(target[0]) + 0.5) * width);
    int32_t y0 = static_cast<int32_t>((limit_fraction(target[1]) + 0.5) * height);
    int32_t x1 = static_cast<int32_t>((limit_fraction(target[2]) + 0.5) * width);
    int32_t y1 = static_cast<int32_t>((limit_fraction(target[3]) + 0.5) * height);
    if (x0 > x1) std::swap(x0, x1);
    if (y0 > y1) std::swap(y0, y1);
    return ZoomRect{y0, x0, y1, x1};
}

SizeChange size_change(const ZoomRect& target, float scale) {
    const float w = static_cast<float>(std::abs(target.right - target.left));
    const float h = static_cast<float>(std::abs(target.bottom - target.top));
    SizeChange c;
    c.hx = (w * scale - w) / 2.0f;
    c.hy = (h * scale - h) / 2.0f;
    return c;
}

SourceArea source_area(const ZoomRect& target, SizeChange change, double dx, double dy) {
    SourceArea s;
    s.x0 = target.left + change.hx - dx;
    s.x1 = target.right - change.hx - dx;
    s.y0 = target.top + change.hy + dy;
    s.y1 = target.bottom - change.hy + dy;
    return s;
}

ZoomRect source_pixels(const SourceArea& s) {
    return ZoomRect{to_pixel(std::floor(s.y0)), to_pixel(std::floor(s.x0)), to_pixel(std::ceil(s.y1)),
                    to_pixel(std::ceil(s.x1))};
}

int64_t area_of(const ZoomRect& r) {
    return static_cast<int64_t>(std::abs(r.right - r.left)) * std::abs(r.bottom - r.top);
}

Feathers patch_feathers(int32_t feather, bool ellipse, bool fields, const ZoomRect& target) {
    Feathers f;
    f.h = feather;
    f.v = fields ? feather / 2 : feather;
    if (ellipse) {
        // Half extents as reals: a target one pixel high has a half height
        // of 0.5, not 0, so the ratios stay finite for any non-empty target.
        const int32_t e = feather / 2 + 1;
        const double w = std::abs(target.right - target.left) / 2.0;
        const double h = std::abs(target.bottom - target.top) / 2.0;
        f.h = static_cast<int32_t>(e * std::max(1.0, w / h));
        f.v = static_cast<int32_t>(e * std::max(1.0, h / w));
    }
    return f;
}
