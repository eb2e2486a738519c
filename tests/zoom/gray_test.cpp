// The one-channel rows have kernels of their own (fixed tap counts, several
// outputs at a time, rows summed in one pass); they must give the bytes of
// the four-channel kernels.
// Each gray zoom here is checked against one channel of a four-channel zoom
// of the same picture, in both pass orders, over ratios that reach every tap
// count: short runs padded to four or eight taps, long runs, runs clipped at
// the row's ends, rows narrower than the padding and widths that leave a
// remainder after groups of four.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "pictures.h"
#include "plans.h"
#include "zoom_engine.h"

namespace {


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
        {40, 70, 133, 16},  // two taps gathered from one load, then the row's end
        {203, 37, 70, 150}, // long rows: sixteen and thirty-two at a time, and what is left
    };
    for (const char* kernel : {"catrom", "triangle", "cubic", "gaussian", "mitchell", "sinc"}) {
        for (const auto& size : sizes) {
            for (const bool x_first : {true, false}) {
                SCOPED_TRACE(testing::Message() << kernel << " " << size[0] << "x" << size[1] << " to " << size[2]
                                                << "x" << size[3] << (x_first ? " x first" : " y first"));
                Picture src(size[0], size[1], 4), dst(size[2], size[3], 4);
                src.fill_random(size[0] * 31 + size[3]);
                const PicRef s4 = pic_ref_4(&src.image), d4 = pic_ref_4(&dst.image);
                const ZoomPlan plan4 = whole_plan(&s4, &d4, src, dst, kernel);
                ASSERT_EQ(x_first ? zoom_x_first(&plan4) : zoom_y_first(&plan4), ZOOM_DONE);
                for (int ch = 0; ch < 4; ch++) {
                    Picture gray(size[0], size[1], 1), out(size[2], size[3], 1);
                    for (int y = 0; y < size[1]; y++)
                        for (int x = 0; x < size[0]; x++) gray.at(x, y) = src.at(x, y, ch);
                    const PicRef s1 = pic_ref_1(&gray.image), d1 = pic_ref_1(&out.image);
                    const ZoomPlan plan1 = whole_plan(&s1, &d1, gray, out, kernel);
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

// Two-tap outputs are gathered in groups of four while a group's pairs lie
// within the eight samples from its first start and those eight lie within
// the row.
TEST(GrayZoom, TwoTapGroupsGatherFromEightSamples) {
    int16_t pair[] = {8192, 8192};
    struct Case {
        const char* name;
        int32_t length;
        int32_t first[8];
        int32_t gathered;
    };
    const Case cases[] = {
        {"an enlargement", 12, {0, 0, 1, 1, 2, 3, 3, 4}, 8},
        {"a group spanning nine samples", 12, {0, 2, 4, 7, 7, 8, 8, 9}, 0},
        {"a second group too near the row's end", 10, {0, 1, 2, 3, 3, 4, 5, 6}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WeightRun runs[8];
        for (int i = 0; i < 8; i++) runs[i] = {c.first[i], c.first[i] + 2, pair};
        TapTable table;
        ASSERT_TRUE(tap_table_alloc(&table, 8, 2));
        tap_table_fill(&table, runs, c.length);
        ASSERT_EQ(table.taps, 2);
        EXPECT_EQ(table.gathered, c.gathered);
        // Output i takes bytes 2o .. 2o + 3 of its group's eight samples,
        // o being its first sample less the group's.
        for (int i = 0; i < table.gathered; i++) {
            const int o = c.first[i] - c.first[i / 4 * 4];
            for (int b = 0; b < 4; b++) EXPECT_EQ(table.gather[4 * i + b], 2 * o + b) << "output " << i;
        }
        tap_table_free(&table);
    }
}

// Summing whole rows in one pass gives what accumulating them in 32 bits
// would: bytes to 16-bit values unrounded and wrapped to 16 bits, 16-bit
// values to bytes rounded and clamped. Row counts from one to past the
// paired kernel's sixteen, lengths that leave remainders after 32 and 16.
TEST(GrayZoom, SumOfRowsInOnePass) {
    for (const int count : {1, 2, 3, 6, 16, 17, 21}) {
        for (const int length : {5, 37, 53, 100}) {
            SCOPED_TRACE(testing::Message() << count << " rows of " << length);
            std::vector<ScanBuffer> bytes(count), shorts(count);
            std::vector<const ScanBuffer*> byte_rows(count), short_rows(count);
            std::vector<int16_t> weights(count);
            for (int r = 0; r < count; r++) {
                ASSERT_TRUE(scanline_alloc(&bytes[r], SCAN_BYTE, length));
                ASSERT_TRUE(scanline_alloc(&shorts[r], SCAN_SHORT, length));
                for (int i = 0; i < length; i++) {
                    static_cast<uint8_t*>(bytes[r].data)[i] = uint8_t((37 * i + 91 * r) & 255);
                    static_cast<int16_t*>(shorts[r].data)[i] = int16_t(((37 * i + 91 * r) & 511) * 64 - 8000);
                }
                // Negative weights too, as a sharpening kernel has.
                weights[r] = int16_t(r % 3 == 1 ? -1500 : 16384 / count + 700);
                byte_rows[r] = &bytes[r];
                short_rows[r] = &shorts[r];
            }
            ScanBuffer values, out;
            ASSERT_TRUE(scanline_alloc(&values, SCAN_SHORT, length));
            ASSERT_TRUE(scanline_alloc(&out, SCAN_BYTE, length));
            scanline_sum_rows(8, byte_rows.data(), weights.data(), count, &values);
            scanline_sum_rows(20, short_rows.data(), weights.data(), count, &out);
            for (int i = 0; i < length; i++) {
                int64_t sum_bytes = 0, sum_shorts = 0;
                for (int r = 0; r < count; r++) {
                    sum_bytes += int64_t(weights[r]) * static_cast<uint8_t*>(bytes[r].data)[i];
                    sum_shorts += int64_t(weights[r]) * static_cast<int16_t*>(shorts[r].data)[i];
                }
                const int64_t floored = (sum_bytes - ((sum_bytes % 256 + 256) % 256)) / 256;
                const int64_t wrapped = ((floored % 65536) + 65536 + 32768) % 65536 - 32768;
                ASSERT_EQ(static_cast<int16_t*>(values.data)[i], wrapped) << "column " << i;
                const int64_t rounded = sum_shorts + (1 << 19);
                const int64_t level = (rounded - ((rounded % (1 << 20) + (1 << 20)) % (1 << 20))) / (1 << 20);
                ASSERT_EQ(static_cast<uint8_t*>(out.data)[i], level < 0 ? 0 : (level > 255 ? 255 : level))
                    << "column " << i;
            }
            for (int r = 0; r < count; r++) {
                scanline_free(&bytes[r]);
                scanline_free(&shorts[r]);
            }
            scanline_free(&values);
            scanline_free(&out);
        }
    }
}

// Worked by hand: a sum past 16 bits wraps, as an accumulator read back
// wraps; 16-bit values round half up and clamp.
TEST(GrayZoom, SumOfRowsWrapsAndClamps) {
    ScanBuffer a, b, values;
    ASSERT_TRUE(scanline_alloc(&a, SCAN_BYTE, 1));
    ASSERT_TRUE(scanline_alloc(&b, SCAN_BYTE, 1));
    ASSERT_TRUE(scanline_alloc(&values, SCAN_SHORT, 1));
    static_cast<uint8_t*>(a.data)[0] = 255;
    static_cast<uint8_t*>(b.data)[0] = 255;
    const ScanBuffer* rows[] = {&a, &b};
    const int16_t heavy[] = {32767, 32767};
    scanline_sum_rows(8, rows, heavy, 2, &values);
    // 2 * 32767 * 255 = 16711170; >> 8 = 65278, which is -258 in 16 bits.
    EXPECT_EQ(static_cast<int16_t*>(values.data)[0], -258);

    ScanBuffer s, out;
    ASSERT_TRUE(scanline_alloc(&s, SCAN_SHORT, 3));
    ASSERT_TRUE(scanline_alloc(&out, SCAN_BYTE, 3));
    // 100.5, 300 and -1 in six fraction bits.
    const int16_t levels[] = {100 * 64 + 32, 300 * 64, -64};
    std::copy(levels, levels + 3, static_cast<int16_t*>(s.data));
    const ScanBuffer* one[] = {&s};
    const int16_t whole[] = {16384};
    scanline_sum_rows(20, one, whole, 1, &out);
    // (6432 * 16384 + 2^19) >> 20 = 105906176 >> 20 = 101.
    EXPECT_EQ(static_cast<uint8_t*>(out.data)[0], 101);
    EXPECT_EQ(static_cast<uint8_t*>(out.data)[1], 255);
    EXPECT_EQ(static_cast<uint8_t*>(out.data)[2], 0);
    for (ScanBuffer* buffer : {&a, &b, &values, &s, &out}) scanline_free(buffer);
}

}  // namespace

namespace {

// Output i of runs applied to 16-bit values, worked from the runs
// themselves: (2^19 + sum of weight * value) >> 20, clamped to 0..255.
std::vector<uint8_t> direct_sums(const std::vector<WeightRun>& runs, const std::vector<int16_t>& values) {
    std::vector<uint8_t> out;
    for (const WeightRun& run : runs) {
        int64_t acc = 1 << 19;
        for (int32_t j = run.first; j < run.end; j++) acc += int64_t(run.weights[j - run.first]) * values[j];
        const int64_t level = (acc - ((acc % (1 << 20) + (1 << 20)) % (1 << 20))) / (1 << 20);
        out.push_back(uint8_t(level < 0 ? 0 : (level > 255 ? 255 : level)));
    }
    return out;
}

// Weights summing to 16384 that vary from output to output: two taps
// split unevenly, longer runs sharpening with negative ends.
std::vector<int16_t> run_weights(int32_t taps, int32_t i) {
    if (taps == 2) return {int16_t(3000 + 100 * (i % 7)), int16_t(16384 - 3000 - 100 * (i % 7))};
    std::vector<int16_t> w(taps, 0);
    w[0] = w[taps - 1] = int16_t(-700 - i);
    const int32_t rest = 16384 + 2 * (700 + i);
    for (int32_t k = 1; k < taps - 1; k++) w[k] = int16_t(rest / (taps - 2));
    w[1] = int16_t(w[1] + rest % (taps - 2));
    return w;
}

bool machine_has_avx2() {
#if defined(__x86_64__) && defined(__GNUC__)
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

}  // namespace

// Runs of five or six taps are laid out with six where groups of outputs
// can share their loads (a reduction to two thirds), and the row's end,
// where eight samples from an output's start would pass the last sample,
// is still served by blocks loaded from the row's last eight samples. Each
// case is filtered through the table and checked against the runs summed
// directly.
TEST(GrayZoom, SixTapsAndBlocksAtTheRowsEnd) {
    struct Case {
        const char* name;
        int32_t length, count, taps;  // taps of every run
        int32_t step_num, step_den;   // output i starts at i * num / den
        int32_t expected_taps;        // with the gathered kernels
    };
    const Case cases[] = {
        {"two thirds, six taps", 100, 64, 6, 3, 2, 6},
        {"two thirds, five taps", 100, 64, 5, 3, 2, 6},
        {"an enlargement by eight thirds", 30, 80, 2, 3, 8, 2},
        {"a third, six taps: groups spread too far", 200, 64, 6, 3, 1, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::vector<int16_t>> weights(c.count);
        std::vector<WeightRun> runs(c.count);
        for (int32_t i = 0; i < c.count; i++) {
            int32_t first = i * c.step_num / c.step_den;
            if (first > c.length - c.taps) first = c.length - c.taps;
            weights[i] = run_weights(c.taps, i);
            runs[i] = {first, first + c.taps, weights[i].data()};
        }
        TapTable table;
        ASSERT_TRUE(tap_table_alloc(&table, c.count, c.taps + 1));
        tap_table_fill(&table, runs.data(), c.length);
        if (machine_has_avx2()) {
            EXPECT_EQ(table.taps, c.expected_taps);
            if (c.taps == 2) {
                // Every block shares its load, the last ones from the row's last eight samples.
                EXPECT_EQ(table.shared, c.count);
                EXPECT_EQ(table.shared_from[c.count / 8 - 1], c.length - 8);
            }
        }
        ScanBuffer values, out;
        ASSERT_TRUE(scanline_alloc(&values, SCAN_SHORT, c.length));
        ASSERT_TRUE(scanline_alloc(&out, SCAN_BYTE, c.count));
        std::vector<int16_t> v(c.length);
        for (int32_t j = 0; j < c.length; j++) v[j] = int16_t(((j * 97) % 300) * 64 - 1500);
        std::copy(v.begin(), v.end(), static_cast<int16_t*>(values.data));
        scanline_filter_taps(20, &table, &values, &out);
        const std::vector<uint8_t> expected = direct_sums(runs, v);
        for (int32_t i = 0; i < c.count; i++) ASSERT_EQ(static_cast<uint8_t*>(out.data)[i], expected[i]) << "output " << i;
        scanline_free(&values);
        scanline_free(&out);
        tap_table_free(&table);
    }
}

// One-channel rows are read and written in place only when the pictures
// do not share memory; a picture shrunk onto its own memory must come out
// as shrinking a copy of it does, in both pass orders.
TEST(GrayZoom, ShrinkingOntoItsOwnMemory) {
    // Source and destination sizes: 60x45 to 40x30 goes y first, 90x20 to
    // 30x15 x first.
    const int sizes[][4] = {{60, 45, 40, 30}, {90, 20, 30, 15}};
    for (const auto& size : sizes) {
        for (const int mode : {1, 2}) {
            SCOPED_TRACE(testing::Message() << size[0] << "x" << size[1] << " mode " << mode);
            Picture copy(size[0], size[1], 1), apart(size[2], size[3], 1), shared(size[0], size[1], 1);
            copy.fill_random(size[0] + mode);
            shared.bytes = copy.bytes;
            shared.image.pixels = shared.bytes.data();
            ASSERT_EQ(zoom_image(&copy.image, &apart.image, mode), ZOOM_DONE);
            ZoomImage onto = {shared.bytes.data(), 0, size[2], size[3], shared.row_bytes};
            ASSERT_EQ(zoom_image(&shared.image, &onto, mode), ZOOM_DONE);
            for (int y = 0; y < size[3]; y++)
                for (int x = 0; x < size[2]; x++) ASSERT_EQ(shared.at(x, y), apart.at(x, y)) << x << "," << y;
        }
    }
}

// Pictures overlap when a byte of one's rows lies within the other's span,
// whichever way their rows run; pictures that merely meet do not.
TEST(GrayZoom, PicturesOverlap) {
    std::vector<uint8_t> memory(400);
    uint8_t* m = memory.data();
    struct Case {
        const char* name;
        ZoomImage a, b;
        bool overlap;
    };
    const Case cases[] = {
        {"the same pixels", {m, 0, 10, 10, 10}, {m, 0, 5, 5, 10}, true},
        {"b starts on a's last byte", {m, 0, 10, 10, 10}, {m + 99, 0, 4, 4, 10}, true},
        {"b starts just past a", {m, 0, 10, 10, 10}, {m + 100, 0, 10, 10, 10}, false},
        {"a's rows run upward onto b", {m + 190, 0, 10, 10, -10}, {m + 195, 0, 5, 2, 10}, true},
        {"a's rows run upward, b before them", {m + 190, 0, 10, 10, -10}, {m, 0, 10, 10, 10}, false},
        {"a has no pixels", {nullptr, 0, 10, 10, 10}, {m, 0, 10, 10, 10}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PicRef a = pic_ref_1(&c.a), b = pic_ref_1(&c.b);
        EXPECT_EQ(pic_overlap(&a, &b), c.overlap);
        EXPECT_EQ(pic_overlap(&b, &a), c.overlap);
    }
}
