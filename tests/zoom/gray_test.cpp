// The one-channel rows have kernels of their own (fixed tap counts, four
// outputs at a time); they must give the bytes of the four-channel kernels.
// Each gray zoom here is checked against one channel of a four-channel zoom
// of the same picture, in both pass orders, over ratios that reach every tap
// count: short runs padded to four or eight taps, long runs, runs clipped at
// the row's ends, rows narrower than the padding and widths that leave a
// remainder after groups of four.
#include <gtest/gtest.h>

#include "pictures.h"
#include "zoom_engine.h"

namespace {

ZoomPlan plan_for(const PicRef* src, const PicRef* dst, const Picture& s, const Picture& d,
                  const char* kernel) {
    ZoomPlan p;
    p.src = src;
    p.dst = dst;
    p.a = window_make(0, 0, s.width - 1, s.height - 1);
    p.b = window_make(0, 0, d.width - 1, d.height - 1);
    p.sx = double(d.width) / s.width;
    p.sy = double(d.height) / s.height;
    p.ux = 0.5;
    p.uy = 0.5;
    p.xkernel = p.ykernel = filter_lookup(kernel);
    p.xscale = filter_scale_for(p.xkernel, p.sx);
    p.yscale = filter_scale_for(p.ykernel, p.sy);
    p.form = s.channels == 1 ? SCAN_BYTE : SCAN_RGBA_BYTE;
    return p;
}

TEST(GrayZoom, MatchesEachChannelOfAFourChannelZoom) {
    // Source width, height, destination width, height.
    const int sizes[][4] = {
        {61, 17, 150, 40},  // enlarging: two to four taps
        {97, 41, 64, 27},   // two thirds: up to eight taps with catrom
        {120, 30, 23, 7},   // a fifth: long runs
        {33, 12, 31, 13},   // nearly one: runs of every length near the edges
        {3, 5, 11, 9},      // rows narrower than the padded tap count
        {2, 2, 7, 3},
        {50, 9, 9, 50},     // reducing one way, enlarging the other
    };
    for (const char* kernel : {"catrom", "triangle", "cubic", "gaussian", "mitchell", "sinc"}) {
        for (const auto& size : sizes) {
            for (const bool x_first : {true, false}) {
                SCOPED_TRACE(testing::Message() << kernel << " " << size[0] << "x" << size[1] << " to " << size[2]
                                                << "x" << size[3] << (x_first ? " x first" : " y first"));
                Picture src(size[0], size[1], 4), dst(size[2], size[3], 4);
                src.fill_random(size[0] * 31 + size[3]);
                const PicRef s4 = pic_ref_4(&src.image), d4 = pic_ref_4(&dst.image);
                const ZoomPlan plan4 = plan_for(&s4, &d4, src, dst, kernel);
                ASSERT_EQ(x_first ? zoom_x_first(&plan4) : zoom_y_first(&plan4), ZOOM_DONE);
                for (int ch = 0; ch < 4; ch++) {
                    Picture gray(size[0], size[1], 1), out(size[2], size[3], 1);
                    for (int y = 0; y < size[1]; y++)
                        for (int x = 0; x < size[0]; x++) gray.at(x, y) = src.at(x, y, ch);
                    const PicRef s1 = pic_ref_1(&gray.image), d1 = pic_ref_1(&out.image);
                    const ZoomPlan plan1 = plan_for(&s1, &d1, gray, out, kernel);
                    ASSERT_EQ(x_first ? zoom_x_first(&plan1) : zoom_y_first(&plan1), ZOOM_DONE);
                    for (int y = 0; y < size[3]; y++)
                        for (int x = 0; x < size[2]; x++)
                            ASSERT_EQ(out.at(x, y), dst.at(x, y, ch)) << "channel " << ch << " at " << x << "," << y;
                    EXPECT_TRUE(out.padding_untouched());
                }
            }
        }
    }
}

// A tap table keeps every output's taps inside the row: a run at the row's
// end starts earlier with leading zero weights, and padding never reaches
// past the last sample.
TEST(GrayZoom, TapTableStaysInsideTheRow) {
    int16_t a[] = {16384};
    int16_t b[] = {4096, 12288};
    int16_t c[] = {-1000, 9000, 9000, -616};
    const WeightRun runs[] = {{0, 1, a}, {4, 6, b}, {2, 6, c}};
    TapTable table;
    ASSERT_TRUE(tap_table_alloc(&table, 3, 4));
    tap_table_fill(&table, runs, 6);
    // Four taps (the longest run) from the row's six samples.
    ASSERT_EQ(table.taps, 4);
    const int32_t start[] = {0, 2, 2};
    const int16_t weights[] = {16384, 0, 0, 0, 0, 0, 4096, 12288, -1000, 9000, 9000, -616};
    for (int i = 0; i < 3; i++) EXPECT_EQ(table.start[i], start[i]) << i;
    for (int k = 0; k < 12; k++) EXPECT_EQ(table.weights[k], weights[k]) << k;
    // A row of three samples cannot take four taps: the runs keep their length.
    const WeightRun short_runs[] = {{0, 2, b}, {1, 3, b}, {2, 3, a}};
    tap_table_fill(&table, short_runs, 3);
    EXPECT_EQ(table.taps, 2);
    EXPECT_EQ(table.start[2], 1);
    EXPECT_EQ(table.weights[4], 0);
    EXPECT_EQ(table.weights[5], 16384);
    tap_table_free(&table);
}

}  // namespace
