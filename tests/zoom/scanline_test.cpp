// The fixed-point row kernels on small hand-worked rows, and the fatal
// messages for type combinations the engine never makes.
#include <gtest/gtest.h>

#include <vector>

#include "scanline.h"

namespace {

// A buffer that frees itself.
struct Buffer {
    ScanBuffer b;
    // A failed allocation is reported as a test failure but does not stop construction, and the
    // destructor frees the buffer either way.
    Buffer(int type, int length) { EXPECT_TRUE(scanline_alloc(&b, type, length)); }
    ~Buffer() { scanline_free(&b); }
    // Views the raw data as elements of T; the caller picks the T that matches the buffer type
    // (uint8_t, int16_t or int32_t).
    template <typename T>
    T* as() { return static_cast<T*>(b.data); }
};

// Byte samples times 14-bit weights carry 14 fraction bits. Shifting by 8 after adding a rounding
// half of 128 leaves 6, and nothing clamps the result to a byte's range.
TEST(Scanline, BytesToShortsKeepSixFractionBitsUnclamped) {
    Buffer src(SCAN_BYTE, 4), dst(SCAN_SHORT, 2);
    const uint8_t bytes[] = {10, 21, 0, 255};
    std::copy(bytes, bytes + 4, src.as<uint8_t>());
    int16_t halves[] = {8192, 8192};
    // 20000 - 3616 = 16384, so this run still sums to one, yet weighting 255 by the negative tap
    // drives the output well below zero.
    int16_t overshoot[] = {20000, -3616};
    const WeightRun runs[] = {{0, 2, halves}, {2, 4, overshoot}};
    // The two runs cover samples 0..1 and 2..3, so each gives one output.
    scanline_filter(8, runs, &src.b, &dst.b);
    // (128 + 8192*10 + 8192*21) >> 8 = 254080 >> 8 = 992, i.e. 15.5 * 64.
    EXPECT_EQ(dst.as<int16_t>()[0], 992);
    // (128 + 20000*0 - 3616*255) >> 8 = -921952 >> 8 = -3602 (the shift floors).
    EXPECT_EQ(dst.as<int16_t>()[1], -3602);
}

TEST(Scanline, AccumulatorsToBytesDropEightBitsTo16ThenClamp) {
    Buffer src(SCAN_INT, 3), dst(SCAN_BYTE, 3);
    // 70000 << 8 keeps only 70000 - 65536 = 4464 in 16 bits;
    // 300 * 64 << 8 and -300 * 64 << 8 fit and clamp.
    const int32_t acc[] = {70000 << 8, (300 * 64) << 8, -((300 * 64) << 8)};
    std::copy(acc, acc + 3, src.as<int32_t>());
    // 16384 is a weight of one in 14 fraction bits, so each run passes its single accumulator
    // through unchanged apart from the shift.
    int16_t one[] = {16384};
    const WeightRun runs[] = {{0, 1, one}, {1, 2, one}, {2, 3, one}};
    // Entries 1 and 2 fit after the 8-bit drop: (2^19 + 16384 * 19200) >> 20 = 300, which clamps
    // to 255, and -300 clamps to 0.
    scanline_filter(20, runs, &src.b, &dst.b);
    // (2^19 + 16384 * 4464) >> 20 = 73662464 >> 20 = 70.
    EXPECT_EQ(dst.as<uint8_t>()[0], 70);
    EXPECT_EQ(dst.as<uint8_t>()[1], 255);
    EXPECT_EQ(dst.as<uint8_t>()[2], 0);
}

TEST(Scanline, AccumulateAndShiftBack) {
    Buffer bytes(SCAN_BYTE, 2), shorts(SCAN_SHORT, 2), acc(SCAN_INT, 2), out(SCAN_BYTE, 2);
    bytes.as<uint8_t>()[0] = 10;
    bytes.as<uint8_t>()[1] = 20;
    shorts.as<int16_t>()[0] = -7;
    shorts.as<int16_t>()[1] = 32767;
    // The accumulator must be zeroed first, since each accum call adds into what is already there.
    scanline_zero(&acc.b);
    scanline_accum(3, &bytes.b, &acc.b);
    scanline_accum(5, &shorts.b, &acc.b);
    // A zero weight must leave the sums as they are.
    scanline_accum(0, &shorts.b, &acc.b);
    EXPECT_EQ(acc.as<int32_t>()[0], 30 - 35);
    EXPECT_EQ(acc.as<int32_t>()[1], 60 + 163835);
    // Rounding at half: (x + 2^19) >> 20.
    acc.as<int32_t>()[0] = (3 << 20) - (1 << 19) - 1;  // just below 2.5
    acc.as<int32_t>()[1] = (3 << 20) - (1 << 19);      // 2.5 rounds up
    scanline_shift(20, &acc.b, &out.b);
    EXPECT_EQ(out.as<uint8_t>()[0], 2);
    EXPECT_EQ(out.as<uint8_t>()[1], 3);
    // (-5 + 2^19) >> 20 = 0 and 300 is past 255, so both ends clamp.
    acc.as<int32_t>()[0] = -5;
    acc.as<int32_t>()[1] = 300 << 20;
    scanline_shift(20, &acc.b, &out.b);
    EXPECT_EQ(out.as<uint8_t>()[0], 0);
    EXPECT_EQ(out.as<uint8_t>()[1], 255);
}

TEST(Scanline, FourChannelsAreFilteredApart) {
    Buffer src(SCAN_RGBA_BYTE, 2), mid(SCAN_RGBA_SHORT, 1), acc(SCAN_RGBA_INT, 1), out(SCAN_RGBA_BYTE, 1);
    const uint8_t pixels[] = {0, 255, 10, 200, 255, 0, 30, 100};
    std::copy(pixels, pixels + 8, src.as<uint8_t>());
    int16_t quarter_three_quarters[] = {4096, 12288};
    const WeightRun run = {0, 2, quarter_three_quarters};
    // One run over both pixels gives one output pixel, and each of the four channels is weighted
    // on its own.
    scanline_filter(8, &run, &src.b, &mid.b);
    // Channel by channel: (128 + 4096*a + 12288*b) >> 8 = 16a + 48b (+0).
    const int16_t expected[] = {48 * 255, 16 * 255, 16 * 10 + 48 * 30, 16 * 200 + 48 * 100};
    for (int c = 0; c < 4; c++) EXPECT_EQ(mid.as<int16_t>()[c], expected[c]) << c;
    scanline_zero(&acc.b);
    // Weighting by one adds 14 fraction bits to the 6 already there, which is why the shift is 20.
    // For channel 0, (12240 * 16384 + 2^19) >> 20 = 191.
    scanline_accum(WEIGHT_ONE, &mid.b, &acc.b);
    scanline_shift(20, &acc.b, &out.b);
    // 6 + 14 fraction bits back to bytes: 0.25*a + 0.75*b, rounded.
    const uint8_t bytes[] = {191, 64, 25, 125};
    for (int c = 0; c < 4; c++) EXPECT_EQ(out.as<uint8_t>()[c], bytes[c]) << c;
}

// One death case: a label for the trace, a function making one bad call, and the text expected on
// standard error.
struct Fatal {
    const char* what;
    void (*call)();
    const char* message;
};

// A record of the given type with a null pointer; each case is expected to stop at the type check.
ScanBuffer fake(int type) { return ScanBuffer{type, 1, -1, nullptr}; }

void filter_bytes_to_bytes() {
    ScanBuffer s = fake(SCAN_BYTE), d = fake(SCAN_BYTE);
    scanline_filter(8, nullptr, &s, &d);
}
void filter_rgba_to_short() {
    ScanBuffer s = fake(SCAN_RGBA_BYTE), d = fake(SCAN_SHORT);
    scanline_filter(8, nullptr, &s, &d);
}
void accum_into_non_accumulator() {
    ScanBuffer s = fake(SCAN_INT), d = fake(SCAN_INT);
    scanline_accum(1, &s, &d);
}
void accum_across_forms() {
    ScanBuffer s = fake(SCAN_BYTE), d = fake(SCAN_RGBA_INT);
    scanline_accum(1, &s, &d);
}
void shift_to_wrong_form() {
    ScanBuffer s = fake(SCAN_INT), d = fake(SCAN_RGBA_BYTE);
    scanline_shift(20, &s, &d);
}
void alloc_type_3() {
    ScanBuffer b;
    scanline_alloc(&b, 3, 4);
}
void zero_bytes() {
    ScanBuffer b = fake(SCAN_BYTE);
    scanline_zero(&b);
}
void read_shorts() {
    ScanBuffer b = fake(SCAN_SHORT);
    scanline_read(nullptr, 0, 0, &b);
}
void write_accumulators() {
    ScanBuffer b = fake(SCAN_RGBA_INT);
    scanline_write(nullptr, 0, 0, &b);
}
void free_type_7() {
    ScanBuffer b = fake(7);
    scanline_free(&b);
}

TEST(ScanlineDeathTest, ImpossibleTypesEndTheProcessWithTheirMessage) {
    // From these messages, SCAN_BYTE prints as 0, SCAN_SHORT as 1, SCAN_INT as 2, SCAN_RGBA_BYTE
    // as 4 and SCAN_RGBA_INT as 6.
    const Fatal cases[] = {
        {"filter 0 to 0", filter_bytes_to_bytes, "scanline_filter: bad type combination: 0 & 0\n"},
        {"filter 4 to 1", filter_rgba_to_short, "scanline_filter: bad type combination: 4 & 1\n"},
        {"accum 2 to 2", accum_into_non_accumulator, "scanline_accum: bad type combination: 2 & 2\n"},
        {"accum 0 to 6", accum_across_forms, "scanline_accum: bad type combination: 0 & 6\n"},
        {"shift 2 to 4", shift_to_wrong_form, "scanline_shift: bad type combination: 2 & 4\n"},
        {"alloc 3", alloc_type_3, "scanline_alloc: bad scanline type: 3\n"},
        {"zero 0", zero_bytes, "scanline_zero: bad scanline type: 0\n"},
        {"read 1", read_shorts, "scanline_read: bad scanline type: 1\n"},
        {"write 6", write_accumulators, "scanline_write: bad scanline type: 6\n"},
        {"free 7", free_type_7, "scanline_free: bad scanline type: 7\n"},
    };
    for (const Fatal& c : cases) {
        SCOPED_TRACE(c.what);
        // EXPECT_EXIT runs the call in a child process and requires exit code 1 with standard
        // error matching the message as a regular expression.
        EXPECT_EXIT(c.call(), testing::ExitedWithCode(1), c.message);
    }
}

}  // namespace
