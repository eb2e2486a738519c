#include <gtest/gtest.h>

#include <string>

#include "time_code.h"

namespace {

std::string Formatted(const TimeCode& tc, int32_t packed) {
    std::string text;
    tc.Format(packed, text);
    return text;
}

TEST(TimeCode, CountsFramesAtWholeRates) {
    TimeCode tc(25.0);
    EXPECT_EQ(tc.FramesOf(tc.Parse("00:00:01:00")), 25);
    EXPECT_EQ(tc.PackedOf(90000), 1000000);
    EXPECT_EQ(Formatted(tc, tc.PackedOf(90000)), "01:00:00:00");
    // 1 h 2 min 3 s 4 frames = (3600 + 120 + 3) * 25 + 4.
    EXPECT_EQ(tc.FramesOf(1020304), 93079);
    EXPECT_EQ(tc.PackedOf(93079), 1020304);
}

TEST(TimeCode, ParsesTheWayEditorsType) {
    TimeCode tc(25.0);
    struct Case {
        const char* text;
        int32_t packed;
    } cases[] = {
        {"1:2:3:4", 1234},      // colons are skipped, the digits stay
        {"12.5", 12005},        // a point stands for two zeros
        {"", 0},
        {"  -7", -7},
        {"12ab34", 12},         // the leading digits only
        {"99999999999999", 2147483647},  // saturates instead of overflowing
    };
    for (const auto& c : cases) EXPECT_EQ(tc.Parse(c.text), c.packed) << c.text;
    EXPECT_FALSE(tc.DropFrame());
}

TEST(TimeCode, SemicolonMarksDropFrameOnlyAt2997) {
    TimeCode ntsc(30000.0 / 1001.0);
    ntsc.Parse("00:10:00;00");
    EXPECT_TRUE(ntsc.DropFrame());
    ntsc.Parse("00:10:00:00");
    EXPECT_FALSE(ntsc.DropFrame());
    TimeCode pal(25.0);
    pal.Parse("00:10:00;00");
    EXPECT_FALSE(pal.DropFrame());
}

TEST(TimeCode, DropFrameTenMinutesIs17982Frames) {
    TimeCode tc(30000.0 / 1001.0);
    int32_t packed = tc.Parse("00:10:00;00");
    EXPECT_EQ(tc.FramesOf(packed), 17982);
    EXPECT_EQ(tc.PackedOf(17982), 100000);
    EXPECT_EQ(Formatted(tc, 100000), "00:10:00;00");
    // The first label of minute one after the two dropped ones.
    EXPECT_EQ(tc.FramesOf(tc.Parse("00:01:00;02")), 1800);
    // Without the flag 29.97 counts a plain 30 a second.
    TimeCode plain(30000.0 / 1001.0);
    EXPECT_EQ(plain.FramesOf(plain.Parse("00:01:00:00")), 1800);
}

TEST(TimeCode, DropFrameRoundTripsAndNeverShowsDroppedLabels) {
    // Two ten-minute blocks and a bit: every actual frame gets a label that
    // exists and reads back as the same frame.
    for (int32_t f = 0; f < 2 * 17982 + 4000; f++) {
        int32_t nominal = TimeCode::NominalFromDrop(f);
        int32_t minute = nominal / 1800;
        int32_t frameInMinute = nominal % 1800;
        if (minute % 10 != 0) {
            ASSERT_GE(frameInMinute, 2) << "frame " << f << " got a dropped label";
        }
        ASSERT_EQ(TimeCode::DropFromNominal(nominal), f) << "frame " << f;
        if (f > 0) {
            ASSERT_GT(nominal, TimeCode::NominalFromDrop(f - 1)) << "labels must rise";
        }
    }
}

TEST(TimeCode, FormatsOnlyADay) {
    TimeCode tc(25.0);
    std::string text = "x";
    EXPECT_FALSE(tc.Format(24000001, text));
    EXPECT_EQ(text, "");
    EXPECT_FALSE(tc.Format(-1, text));
    EXPECT_TRUE(tc.Format(23595924, text));
    EXPECT_EQ(text, "23:59:59:24");
}

TEST(TimeCode, UnusableRateDoesNotDivideByZero) {
    TimeCode tc(0.0);
    EXPECT_EQ(tc.FramesOf(100), 1);  // one second at the 1-a-second floor
    EXPECT_EQ(tc.PackedOf(61), 10100);
}

}  // namespace
