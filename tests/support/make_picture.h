// Test pictures drawn pixel by pixel, for every effect's tests.
#pragma once

#include <cstdint>

#include "picture.h"

namespace test_support {

// A w x h picture whose pixel (x, y) is at(x, y): anything with fields b, g,
// r and a, so each effect's tests keep the Pixel whose order reads best there.
template <typename At>
avxhost::Picture MakePicture(int w, int h, const At& at) {
    avxhost::Picture p(w, h);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            const auto v = at(x, y);
            uint8_t* d = p.Pixel(x, y);
            d[0] = v.b;
            d[1] = v.g;
            d[2] = v.r;
            d[3] = v.a;
        }
    return p;
}

}  // namespace test_support
