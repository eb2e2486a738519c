/*
 * Finishes a patch on the output picture: blend_patch lays the patch over the output through the
 * patch's alpha, and invert_target marks the matte's reach instead. Both clip the target to the
 * output and read patch rows at the same coordinates as output rows.
 */
#include "blend.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

struct Span {
    int32_t top, left, bottom, right;
};

// The target kept within the output's rows and columns.
Span clipped(const PatchPicture& output, const ZoomRect& target) {
    return Span{std::max(target.top, 0), std::max(target.left, 0), std::min(target.bottom, output.height),
                std::min(target.right, output.width)};
}

}  // namespace

void blend_patch(PatchPicture& output, const PatchPicture& patch, const ZoomRect& target) {
    const Span s = clipped(output, target);
    for (int32_t y = s.top; y < s.bottom; y++) {
        uint8_t* o = output.Row(y) + s.left * 4;
        const uint8_t* p = patch.Row(y) + s.left * 4;
        for (int32_t x = s.left; x < s.right; x++, o += 4, p += 4) {
            const uint32_t a = p[3];
            if (a == 0) continue;
            if (a == 255) {
                std::memcpy(o, p, 4);
                continue;
            }
            // E.g. patch 200, output 100, a 128: (25600 + 12700) / 255 = 150.19, so 150.
            for (int c = 0; c < 3; c++) o[c] = static_cast<uint8_t>((p[c] * a + o[c] * (255 - a)) / 255);
        }
    }
}

void invert_target(PatchPicture& output, const PatchPicture& patch, const ZoomRect& target) {
    const Span s = clipped(output, target);
    for (int32_t y = s.top; y < s.bottom; y++) {
        uint8_t* o = output.Row(y) + s.left * 4;
        const uint8_t* p = patch.Row(y) + s.left * 4;
        for (int32_t x = s.left; x < s.right; x++, o += 4, p += 4) {
            if (p[3] == 0) continue;
            for (int c = 0; c < 3; c++) o[c] = static_cast<uint8_t>(255 - o[c]);
        }
    }
}
