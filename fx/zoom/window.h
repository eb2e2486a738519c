// Window rectangles with inclusive corners, as the zoom engine clips them.
#pragma once

#include <cstdint>

struct PixelWindow {
    int32_t x0, y0, x1, y1;  // inclusive corners
    int32_t nx, ny;          // x1 - x0 + 1 and y1 - y0 + 1; below 1 when empty
};

// A window with the given corners and its size.
PixelWindow window_make(int64_t x0, int64_t y0, int64_t x1, int64_t y1);
// Recomputes nx and ny from the corners.
void window_size(PixelWindow* w);
// The larger x0 and y0 and the smaller x1 and y1 of the two.
PixelWindow window_intersect(const PixelWindow* a, const PixelWindow* b);
// Converts a real coordinate, already rounded, to a corner: values beyond the
// 32-bit range stop at its ends, so a wild mapping cannot overflow.
int32_t window_coord(double v);
