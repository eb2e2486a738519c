// Input a caller should not send but may: windows hanging off either
// picture, one-pixel pictures, extreme ratios, and memory running out. Each
// must stay inside both pictures (AddressSanitizer watches the reads; the row
// padding and the pixels outside the destination rectangle show the writes).
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <vector>

#include "pictures.h"
#include "zoom_engine.h"

namespace {

ZoomRect whole(const Picture& p) { return ZoomRect{0, 0, p.height, p.width}; }

// True when every pixel outside `r` (clipped to the picture) still holds v.
bool outside_untouched(const Picture& p, const ZoomRect& r, uint8_t v) {
    for (int y = 0; y < p.height; y++)
        for (int x = 0; x < p.width; x++) {
            if (y >= r.top && y < r.bottom && x >= r.left && x < r.right) continue;
            for (int c = 0; c < p.channels; c++)
                if (p.at(x, y, c) != v) return false;
        }
    return true;
}

TEST(BadInput, WindowsHangingOffBothPictures) {
    std::mt19937 rng(2024);
    auto between = [&](int lo, int hi) { return lo + int(rng() % unsigned(hi - lo + 1)); };
    for (int trial = 0; trial < 300; trial++) {
        Picture src(between(1, 12), between(1, 12), 4), dst(between(1, 12), between(1, 12), 4);
        src.fill_random(trial);
        dst.fill(17);
        const ZoomRect s = {between(-20, 15), between(-20, 15), between(-20, 25), between(-20, 25)};
        const ZoomRect d = {between(-20, 15), between(-20, 15), between(-20, 25), between(-20, 25)};
        const double sx = std::exp((rng() % 1000) / 1000.0 * 8 - 4);  // 1/55 .. 55
        const double sy = std::exp((rng() % 1000) / 1000.0 * 8 - 4);
        const double tx = between(-300, 300) / 10.0, ty = between(-300, 300) / 10.0;
        const int mode = trial % 6;
        SCOPED_TRACE(testing::Message() << "trial " << trial);
        ASSERT_EQ(zoom_rect(&src.image, &s, &dst.image, &d, sx, sy, tx, ty, mode), ZOOM_DONE);
        ASSERT_TRUE(dst.padding_untouched());
        ASSERT_TRUE(outside_untouched(dst, d, 17));
    }
}

// A flat picture stays exactly flat whatever the ratio: every run of weights
// sums to exactly one, however it was clamped or trimmed.
void expect_flat(const Picture& p, uint8_t v) {
    for (int y = 0; y < p.height; y++)
        for (int x = 0; x < p.width; x++)
            for (int c = 0; c < p.channels; c++) ASSERT_EQ(p.at(x, y, c), v) << x << "," << y;
    EXPECT_TRUE(p.padding_untouched());
}

TEST(BadInput, OnePixelPicturesAndExtremeRatios) {
    const int sizes[][4] = {
        {1, 1, 1, 1}, {1, 1, 7, 5}, {7, 5, 1, 1},
        {1, 1, 4000, 2}, {4000, 2, 1, 1}, {1, 1, 2, 4000}, {2, 4000, 1, 1}, {4000, 1, 1, 4000},
    };
    for (const auto& size : sizes) {
        for (int mode : {0, 1, 2}) {
            SCOPED_TRACE(testing::Message() << size[0] << "x" << size[1] << " to " << size[2] << "x" << size[3] << " mode " << mode);
            Picture src(size[0], size[1], 4), dst(size[2], size[3], 4);
            src.fill(123);
            dst.fill(0);
            const ZoomRect s = whole(src), d = whole(dst);
            const double sx = double(size[2]) / size[0], sy = double(size[3]) / size[1];
            ASSERT_EQ(zoom_rect(&src.image, &s, &dst.image, &d, sx, sy, 0.5 * sx - 0.5, 0.5 * sy - 0.5, mode), ZOOM_DONE);
            expect_flat(dst, 123);

            Picture one_src(size[0], size[1], 1), one_dst(size[2], size[3], 1);
            one_src.fill(45);
            one_dst.fill(0);
            ASSERT_EQ(zoom_image(&one_src.image, &one_dst.image, mode), ZOOM_DONE);
            expect_flat(one_dst, 45);
        }
    }
}

// Scales at the ends of the reals: kernels stretched to infinity, reaches
// beyond 32 bits, first centres far away. Nothing may overflow or stray.
TEST(BadInput, ScalesAtTheEndsOfTheReals) {
    const double scales[] = {5e-324, 1e-300, 1e-9, 1e9, 1e300};
    for (double sx : scales) {
        for (double sy : scales) {
            for (int mode : {0, 1, 2}) {
                SCOPED_TRACE(testing::Message() << sx << " " << sy << " mode " << mode);
                Picture src(5, 4, 4), dst(6, 7, 4);
                src.fill(77);
                dst.fill(0);
                const ZoomRect s = whole(src), d = whole(dst);
                ASSERT_EQ(zoom_rect(&src.image, &s, &dst.image, &d, sx, sy, 1.0, -2.0, mode), ZOOM_DONE);
                for (int y = 0; y < 7; y++)
                    for (int x = 0; x < 6; x++)
                        ASSERT_TRUE(dst.at(x, y) == 0 || dst.at(x, y) == 77) << x << "," << y;
                ASSERT_TRUE(dst.padding_untouched());
            }
        }
    }
}

// Reducing 4x with "catrom" into a destination wider than the source's
// picture: near each edge lie centres where the kernel's lobes cancel and the
// weights would leave 16 bits (see weights_test.cpp). Sweeping the offset in
// small steps passes through them; the zoom must carry on and stay flat.
TEST(BadInput, CancellingLobesAtTheEdges) {
    Picture src(64, 3, 4), dst(40, 3, 4);
    src.fill(200);
    const ZoomRect s = whole(src), d = whole(dst);
    for (int step = 0; step < 250; step++) {
        dst.fill(0);
        const double tx = 10 + step * 0.004;  // the source lands at columns 10 .. 26
        ASSERT_EQ(zoom_rect(&src.image, &s, &dst.image, &d, 0.25, 1.0, tx, 0.0, 1), ZOOM_DONE);
        for (int x = 0; x < 40; x++) {
            if (dst.at(x, 1) != 0) {
                ASSERT_EQ(dst.at(x, 1), 200) << "tx " << tx << " x " << x;
            }
        }
        ASSERT_TRUE(dst.padding_untouched());
    }
}

// An allocator that fails after a given number of allocations and counts
// what is still held.
int allocations_left = 0;
int held = 0;
void* failing_alloc(size_t bytes) {
    if (allocations_left-- <= 0) return nullptr;
    held++;
    return std::malloc(bytes);
}
void counting_release(void* memory) {
    held--;
    std::free(memory);
}

TEST(BadInput, RunningOutOfMemoryWritesNothing) {
    struct Case {
        const char* path;
        int src_w, src_h, dst_w, dst_h, channels, mode;
    };
    const Case cases[] = {
        {"nearest", 9, 7, 20, 5, 4, 0},
        {"rows first", 60, 40, 8, 39, 4, 1},    // narrowing a lot: rows first is cheaper
        {"columns first", 40, 60, 39, 8, 4, 2},
        {"one channel", 30, 20, 11, 27, 1, 1},
    };
    const ZoomAllocator saved = zoom_allocator;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Picture src(c.src_w, c.src_h, c.channels), dst(c.dst_w, c.dst_h, c.channels);
        src.fill_random(5);
        dst.fill(66);
        const std::vector<uint8_t> before = dst.bytes;
        const ZoomRect s = whole(src), d = whole(dst);
        const double sx = double(c.dst_w) / c.src_w, sy = double(c.dst_h) / c.src_h;
        zoom_allocator = ZoomAllocator{failing_alloc, counting_release};
        ZoomStatus status = ZOOM_NO_MEMORY;
        int failures = 0;
        for (int allowed = 0; status == ZOOM_NO_MEMORY && allowed < 100; allowed++) {
            allocations_left = allowed;
            held = 0;
            status = c.channels == 4
                         ? zoom_rect(&src.image, &s, &dst.image, &d, sx, sy, 0.5 * sx - 0.5, 0.5 * sy - 0.5, c.mode)
                         : zoom_image(&src.image, &dst.image, c.mode);
            EXPECT_EQ(held, 0) << "allowed " << allowed;
            if (status == ZOOM_NO_MEMORY) {
                failures++;
                ASSERT_EQ(dst.bytes, before) << "allowed " << allowed;
            }
        }
        zoom_allocator = saved;
        EXPECT_EQ(status, ZOOM_DONE);
        EXPECT_GE(failures, 3);
        EXPECT_NE(dst.bytes, before);
    }
}

}  // namespace
