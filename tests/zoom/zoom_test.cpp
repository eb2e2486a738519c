// Whole zooms: worked results, exact copies, nearest sampling, the two pass
// orders, clamping, channel independence, zoom_image's copies and the calls
// that do nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "pictures.h"
#include "plans.h"
#include "zoom_engine.h"

namespace {

ZoomRect whole(const Picture& p) { return ZoomRect{0, 0, p.height, p.width}; }

// The mapping under which the outer pixel edges of two whole pictures meet.
double edge_offset(double s) { return 0.5 * s - 0.5; }

// Halving [0, 0, 255, 255] with "triangle" (weights worked in
// weights_test.cpp): the row pass gives (128 + 2341*255) >> 8 = 2332 and
// (128 + 14043*255) >> 8 = 13988 in 6 fraction bits; the one-row vertical
// pass is point sampling, (2332*16384 + 2^19) >> 20 = 36 and
// (13988*16384 + 2^19) >> 20 = 219.
TEST(Zoom, HalvingARowWithTriangle) {
    Picture src(4, 1, 1), dst(2, 1, 1);
    const uint8_t row[] = {0, 0, 255, 255};
    for (int x = 0; x < 4; x++) src.at(x, 0) = row[x];
    ASSERT_EQ(zoom_image(&src.image, &dst.image, 2), ZOOM_DONE);
    EXPECT_EQ(dst.at(0, 0), 36);
    EXPECT_EQ(dst.at(1, 0), 219);
    EXPECT_TRUE(dst.padding_untouched());

    // The same through zoom_rect, four channels, the second one mirrored.
    Picture src4(4, 1, 4), dst4(2, 1, 4);
    for (int x = 0; x < 4; x++) {
        src4.at(x, 0, 0) = row[x];
        src4.at(x, 0, 1) = row[3 - x];
        src4.at(x, 0, 2) = 77;
        src4.at(x, 0, 3) = 255;
    }
    const ZoomRect s = whole(src4), d = whole(dst4);
    ASSERT_EQ(zoom_rect(&src4.image, &s, &dst4.image, &d, 0.5, 1.0, edge_offset(0.5), edge_offset(1.0), 2), ZOOM_DONE);
    const uint8_t expected[2][4] = {{36, 219, 77, 255}, {219, 36, 77, 255}};
    for (int x = 0; x < 2; x++)
        for (int c = 0; c < 4; c++) EXPECT_EQ(dst4.at(x, 0, c), expected[x][c]) << x << "," << c;
}

// Scale 1 and a whole-pixel offset make "catrom" nearest sampling: a copy.
// The destination is clipped to what the kernel's support reaches, so the
// copy carries one column and row of edge pixels past the source on each side.
TEST(Zoom, ScaleOneIntegerOffsetCopiesExactly) {
    for (int mode : {1, 3, 5, 2, 0}) {
        SCOPED_TRACE(mode);
        Picture src(7, 5, 4), dst(12, 9, 4);
        src.fill_random(mode);
        dst.fill(9);
        const ZoomRect s = whole(src), d = whole(dst);
        ASSERT_EQ(zoom_rect(&src.image, &s, &dst.image, &d, 1.0, 1.0, 3.0, 2.0, mode), ZOOM_DONE);
        // Reach with support 2 ("catrom"): columns ceil(-2 + 3) .. floor(6 + 2 + 3) = 2 .. 10,
        // rows 1 .. 7; "triangle" (support 1) and "point" (0.5) reach less.
        const int margin = (mode == 2 || mode == 0) ? 0 : 1;
        for (int y = 0; y < dst.height; y++) {
            for (int x = 0; x < dst.width; x++) {
                const bool inside = x >= 3 - margin && x <= 9 + margin && y >= 2 - margin && y <= 6 + margin;
                const int sx = std::clamp(x - 3, 0, 6), sy = std::clamp(y - 2, 0, 4);
                for (int c = 0; c < 4; c++) {
                    if (inside)
                        ASSERT_EQ(dst.at(x, y, c), src.at(sx, sy, c)) << x << "," << y;
                    else
                        ASSERT_EQ(dst.at(x, y, c), 9) << x << "," << y;
                }
            }
        }
        EXPECT_TRUE(dst.padding_untouched());
    }
}

// Modes 0 and 4 take, for each destination pixel, the source pixel whose
// centre is nearest (B - t) / s, ties upward: floor((B - t) / s + 0.5).
TEST(Zoom, NearestSampling) {
    for (int mode : {0, 4}) {
        Picture src(9, 7, 4), dst(20, 5, 4);
        for (int y = 0; y < 7; y++)
            for (int x = 0; x < 9; x++)
                for (int c = 0; c < 4; c++) src.at(x, y, c) = uint8_t(16 * y + x + 100 * c);
        const double sx = 20.0 / 9, sy = 5.0 / 7, tx = edge_offset(sx), ty = edge_offset(sy);
        const ZoomRect s = whole(src), d = whole(dst);
        ASSERT_EQ(zoom_rect(&src.image, &s, &dst.image, &d, sx, sy, tx, ty, mode), ZOOM_DONE);
        for (int y = 0; y < 5; y++) {
            for (int x = 0; x < 20; x++) {
                const int nx = int(std::floor((x - tx) / sx + 0.5)), ny = int(std::floor((y - ty) / sy + 0.5));
                for (int c = 0; c < 4; c++) ASSERT_EQ(dst.at(x, y, c), src.at(nx, ny, c)) << x << "," << y;
            }
        }
    }
}

TEST(Zoom, BothPassOrdersAgreeWithinRounding) {
    const int sizes[][4] = {{37, 23, 50, 17}, {23, 37, 17, 50}, {40, 40, 13, 29}, {8, 9, 31, 30}};
    for (const char* kernel : {"catrom", "triangle", "cubic"}) {
        for (const auto& size : sizes) {
            SCOPED_TRACE(testing::Message() << kernel << " " << size[0] << "x" << size[1] << " to " << size[2] << "x" << size[3]);
            Picture src(size[0], size[1], 4), by_rows(size[2], size[3], 4), by_columns(size[2], size[3], 4);
            src.fill_random(size[0] * 100 + size[2]);
            const PicRef s = pic_ref_4(&src.image), r = pic_ref_4(&by_rows.image), c = pic_ref_4(&by_columns.image);
            const ZoomPlan rows_plan = whole_plan(&s, &r, src, by_rows, kernel);
            const ZoomPlan columns_plan = whole_plan(&s, &c, src, by_columns, kernel);
            ASSERT_EQ(zoom_x_first(&rows_plan), ZOOM_DONE);
            ASSERT_EQ(zoom_y_first(&columns_plan), ZOOM_DONE);
            int equal = 0, total = 0;
            for (int y = 0; y < size[3]; y++) {
                for (int x = 0; x < size[2]; x++) {
                    for (int ch = 0; ch < 4; ch++) {
                        const int d = by_rows.at(x, y, ch) - by_columns.at(x, y, ch);
                        ASSERT_LE(std::abs(d), 1) << x << "," << y;
                        equal += d == 0;
                        total++;
                    }
                }
            }
            EXPECT_GT(equal, total * 3 / 4);
        }
    }
}

// "catrom" over a hard edge overshoots on both sides; the bytes clamp rather
// than wrap. The expected values come from the kernel in real arithmetic.
TEST(Zoom, OvershootClampsToByteRange) {
    Picture src(8, 1, 1), dst(20, 1, 1);
    for (int x = 0; x < 8; x++) src.at(x, 0) = x < 4 ? 0 : 255;
    ASSERT_EQ(zoom_image(&src.image, &dst.image, 1), ZOOM_DONE);
    bool above = false, below = false;
    for (int i = 0; i < 20; i++) {
        const double centre = (i + 0.5) * 8 / 20;  // in source window coordinates
        double sum = 0, value = 0;
        for (int j = 0; j < 8; j++) {
            const double k = filter_catrom(j + 0.5 - centre, nullptr);
            sum += k;
            value += k * src.at(j, 0);
        }
        value /= sum;
        if (value > 256) {
            above = true;
            EXPECT_EQ(dst.at(i, 0), 255) << i;
        } else if (value < -1) {
            below = true;
            EXPECT_EQ(dst.at(i, 0), 0) << i;
        } else {
            EXPECT_NEAR(dst.at(i, 0), value, 1.0) << i;
        }
    }
    EXPECT_TRUE(above);
    EXPECT_TRUE(below);
}

// The four bytes of a pixel are four independent channels: a four-channel
// zoom equals four one-channel zooms with the same windows and mapping.
TEST(Zoom, FourChannelsMatchOneChannelZooms) {
    struct Case {
        int mode;
        double sx, sy, tx, ty;
    };
    const Case cases[] = {{1, 1.45, 0.68, 0.3, -1.2}, {2, 0.37, 2.2, 2.0, 0.7}, {1, 0.5, 0.5, 0.0, 0.0},
                          {2, 3.0, 1.0, -4.5, 0.0},   {0, 1.7, 0.45, 0.2, 0.9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " s " << c.sx << "," << c.sy);
        Picture src(31, 19, 4), dst(45, 13, 4);
        src.fill_random(c.mode + 7);
        dst.fill(3);
        const ZoomRect s = {2, 1, 18, 29}, d = {1, 2, 12, 44};
        ASSERT_EQ(zoom_rect(&src.image, &s, &dst.image, &d, c.sx, c.sy, c.tx, c.ty, c.mode), ZOOM_DONE);
        for (int ch = 0; ch < 4; ch++) {
            Picture one_src(31, 19, 1), one_dst(45, 13, 1);
            for (int y = 0; y < 19; y++)
                for (int x = 0; x < 31; x++) one_src.at(x, y) = src.at(x, y, ch);
            one_dst.fill(3);
            const PicRef ps = pic_ref_1(&one_src.image), pd = pic_ref_1(&one_dst.image);
            ZoomMapping m = {c.sx, c.sy, c.tx, c.ty, 0, 0};
            const FilterKernel* k = filter_for_mode(c.mode);
            ASSERT_EQ(zoom_resample(&ps, window_make(1, 2, 28, 17), &pd, window_make(2, 1, 43, 11), &m, k, k), ZOOM_DONE);
            for (int y = 0; y < 13; y++)
                for (int x = 0; x < 45; x++) ASSERT_EQ(dst.at(x, y, ch), one_dst.at(x, y)) << ch << ":" << x << "," << y;
        }
    }
}

TEST(Zoom, ModesChooseTheirKernels) {
    EXPECT_EQ(filter_for_mode(0), filter_lookup("point"));
    EXPECT_EQ(filter_for_mode(1), filter_lookup("catrom"));
    EXPECT_EQ(filter_for_mode(2), filter_lookup("triangle"));
    EXPECT_EQ(filter_for_mode(3), filter_lookup("catrom"));
    EXPECT_EQ(filter_for_mode(4), filter_lookup("point"));
    EXPECT_EQ(filter_for_mode(5), filter_lookup("catrom"));
    EXPECT_EQ(filter_for_mode(6), nullptr);
    EXPECT_EQ(filter_for_mode(-1), nullptr);
}

TEST(ZoomImage, EqualSizesCopy) {
    // Same row_bytes: the pixels arrive as they are.
    Picture a(5, 4, 1, 3), b(5, 4, 1, 3);
    a.fill_random(1);
    ASSERT_EQ(zoom_image(&a.image, &b.image, 1), ZOOM_DONE);
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < 5; x++) EXPECT_EQ(b.at(x, y), a.at(x, y));

    // Different row_bytes: width bytes per row, the padding left alone.
    Picture c(5, 4, 1, 11);
    ASSERT_EQ(zoom_image(&a.image, &c.image, 1), ZOOM_DONE);
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < 5; x++) EXPECT_EQ(c.at(x, y), a.at(x, y));
    EXPECT_TRUE(c.padding_untouched());

    // Rows packed edge to edge, the memory ending at the last pixel.
    std::vector<uint8_t> from(5 * 4), to(5 * 4, 0);
    for (size_t i = 0; i < from.size(); i++) from[i] = uint8_t(i * 7);
    ZoomImage f = {from.data(), 0, 5, 4, 5}, t = {to.data(), 0, 5, 4, 5};
    ASSERT_EQ(zoom_image(&f, &t, 0), ZOOM_DONE);
    EXPECT_EQ(to, from);

    // One record for both: nothing happens.
    ASSERT_EQ(zoom_image(&a.image, &a.image, 1), ZOOM_DONE);
}

TEST(ZoomImage, DifferentSizesResampleEdgeToEdge) {
    // A flat picture stays flat through any kernel; the whole destination is written.
    for (int mode : {0, 1, 2}) {
        Picture a(13, 7, 1), b(5, 19, 1);
        a.fill(201);
        b.fill(0);
        ASSERT_EQ(zoom_image(&a.image, &b.image, mode), ZOOM_DONE);
        for (int y = 0; y < 19; y++)
            for (int x = 0; x < 5; x++) ASSERT_EQ(b.at(x, y), 201) << mode;
        EXPECT_TRUE(b.padding_untouched());
    }
}

// Calls that must leave the destination exactly as it was.
TEST(Zoom, NothingToDo) {
    Picture src(6, 6, 4), dst(6, 6, 4);
    src.fill_random(3);
    dst.fill(42);
    const std::vector<uint8_t> before = dst.bytes;
    const ZoomRect all = {0, 0, 6, 6};
    struct Case {
        const char* what;
        ZoomRect s, d;
        double sx, sy, tx, ty;
        int mode;
    };
    const double nan = std::nan(""), inf = INFINITY;
    const Case cases[] = {
        {"zero sx", all, all, 0, 1, 0, 0, 1},
        {"negative sy", all, all, 1, -1, 0, 0, 1},
        {"NaN sx", all, all, nan, 1, 0, 0, 1},
        {"infinite sy", all, all, 1, inf, 0, 0, 1},
        {"NaN tx", all, all, 1, 1, nan, 0, 1},
        {"infinite ty", all, all, 1, 1, 0, -inf, 2},
        {"empty source", {2, 2, 2, 5}, all, 1, 1, 0, 0, 1},
        {"reversed source", {4, 4, 1, 1}, all, 1, 1, 0, 0, 1},
        {"empty destination", all, {3, 0, 3, 6}, 1, 1, 0, 0, 1},
        {"source off the picture", {10, 10, 20, 20}, all, 1, 1, -10, -10, 1},
        {"destination off the picture", all, {-9, -9, -1, -1}, 1, 1, 0, 0, 1},
        {"out of the source's reach", all, all, 1, 1, 100, 0, 2},
        {"unknown mode", all, all, 1, 1, 0, 0, 6},
        {"negative mode", all, all, 1, 1, 0, 0, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(zoom_rect(&src.image, &c.s, &dst.image, &c.d, c.sx, c.sy, c.tx, c.ty, c.mode), ZOOM_DONE) << c.what;
        EXPECT_EQ(dst.bytes, before) << c.what;
    }

    // Channel counts that differ: nothing, and the mapping is not written.
    Picture gray(6, 6, 1);
    const PicRef s = pic_ref_1(&gray.image), d = pic_ref_4(&dst.image);
    ZoomMapping m = {1, 1, 0, 0, -7, -7};
    const FilterKernel* catrom = filter_lookup("catrom");
    EXPECT_EQ(zoom_resample(&s, window_make(0, 0, 5, 5), &d, window_make(0, 0, 5, 5), &m, catrom, catrom), ZOOM_DONE);
    EXPECT_EQ(dst.bytes, before);
    EXPECT_EQ(m.ux, -7);
    EXPECT_EQ(m.uy, -7);
}

// ux and uy are written back once the windows are settled. Columns: the
// destination starts at 1 but the source reaches only from
// ceil((2 - 1) * 2 + 0.5 + 1e-7) = 3, so ux = 3 - (2 - 0.5) * 2 - 0.5 = -0.5.
TEST(Zoom, MappingReportsTheFirstCentre) {
    Picture src(6, 6, 4), dst(20, 20, 4);
    src.fill(1);
    const PicRef s = pic_ref_4(&src.image), d = pic_ref_4(&dst.image);
    ZoomMapping m = {2, 3, 0.5, 1.0, 0, 0};
    const FilterKernel* triangle = filter_lookup("triangle");
    ASSERT_EQ(zoom_resample(&s, window_make(2, 1, 5, 4), &d, window_make(1, 2, 19, 19), &m, triangle, triangle), ZOOM_DONE);
    EXPECT_DOUBLE_EQ(m.ux, -0.5);
    // Rows: reach starts at ceil((1 - 1) * 3 + 1 + 1e-7) = 2, so b.y0 stays 2:
    // uy = 2 - (1 - 0.5) * 3 - 1 = -0.5.
    EXPECT_DOUBLE_EQ(m.uy, -0.5);
}

}  // namespace
