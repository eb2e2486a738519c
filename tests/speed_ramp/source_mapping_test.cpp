/*
 * Checks the source-mapping functions one by one: phase rotation, the 3:2 film cadence, the
 * over-limits rules, and SourcePositionAt, which turns an output frame and field selector into a
 * source position on a TempixCurve. Identity builds curves where output unit u shows source unit
 * u, so each expected position can be read straight off the cadence or the unit arithmetic. Each
 * TempixMappingSetup starts from its defaults, and each test changes only the fields it needs,
 * such as progressive, units and the input and output modes.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "conversion.h"
#include "source_mapping.h"

namespace {

// A curve that shows source unit u at output unit u.
TempixCurve Identity(int32_t units, int32_t strobe = 1) {
    // Speed is 1 at every unit, and the countdown runs from strobe down to 1 and repeats, so
    // strobe 4 gives 4 3 2 1 4; only unit 0 starts a segment.
    TempixCurve c;
    for (int32_t u = 0; u < units; u++) {
        c.sourcePosition.push_back(u);
        c.speed.push_back(1.0);
        c.strobeLength.push_back(strobe);
        c.strobeCountdown.push_back(strobe - u % strobe);
        c.segmentStart.push_back(u == 0 ? 0 : -1);
    }
    return c;
}

TEST(SourceMapping, PhaseIndexRotatesTheStoredPhase) {
    // Stored phases 0 to 5 map to indexes 3, 3, 4, 0, 1, 2, so phase 3 is index 0.
    const int32_t expected[] = {3, 3, 4, 0, 1, 2};
    for (int32_t phase = 0; phase <= 5; phase++) EXPECT_EQ(PhaseIndex(phase), expected[phase]);
    // Phases no dialog can store act as unknown.
    EXPECT_EQ(PhaseIndex(6), 3);
    EXPECT_EQ(PhaseIndex(-4), 3);
}

TEST(SourceMapping, FilmFrameOfFollowsTheCadence) {
    // Phase index 0: film frames (first field, second field) 00 01 12 22 33.
    const int32_t first[] = {0, 0, 1, 2, 3};
    const int32_t second[] = {0, 1, 2, 2, 3};
    for (int32_t k = 0; k < 5; k++) {
        EXPECT_EQ(FilmFrameOf(2 * k, 0, kSelectDominant), first[k]);
        EXPECT_EQ(FilmFrameOf(2 * k + 1, 0, kSelectOther), second[k]);
        // Ten fields hold four film frames, so the next cadence cycle adds 4.
        EXPECT_EQ(FilmFrameOf(10 + 2 * k, 0, kSelectDominant), 4 + first[k]);
        // A whole frame shows the film frame its first field starts with.
        EXPECT_EQ(FilmFrameOf(2 * k, 0, kSelectFrame), first[k]);
    }
    EXPECT_EQ(FilmFrameOf(8, 4, kSelectOther), 4);
    EXPECT_EQ(FilmFrameOf(-2, 0, kSelectDominant), -1);  // stays inside the table
}

TEST(SourceMapping, OverLimitsRules) {
    struct Case {
        int32_t rule;
        double in;
        bool picture;
        double out;
    } cases[] = {
        {kOverLimitsBlack, 10.0, false, 0},
        {kOverLimitsBlack, 4.5, true, 4.5},
        {kOverLimitsFreeze, -3.0, true, 0.0},
        {kOverLimitsFreeze, 12.0, true, 9.0},
        {kOverLimitsLoop, -2.0, true, 7.0},   // -2 + 9
        {kOverLimitsLoop, 12.5, true, 2.5},
        {kOverLimitsPingPong, 11.5, true, 6.5},
        {kOverLimitsPingPong, -2.0, true, 2.0},
        {kOverLimitsPingPong, 20.0, true, 2.0},  // 18 - 20 = -2, then 2
    };
    // Each case runs on a ten-unit clip, units 0 to 9; for example, Loop takes 12.5 to 12.5 - 10 =
    // 2.5, and Ping-pong folds 11.5 to 18 - 11.5 = 6.5.
    for (const auto& c : cases) {
        double p = c.in;
        EXPECT_EQ(ApplyOverLimits(p, 10, c.rule), c.picture) << c.rule << " " << c.in;
        if (c.picture) {
            EXPECT_DOUBLE_EQ(p, c.out) << c.rule << " " << c.in;
        }
    }
    // Even far out, Ping-pong must land within 0 to 9.
    double far = 1e12;
    ASSERT_TRUE(ApplyOverLimits(far, 10, kOverLimitsPingPong));
    EXPECT_GE(far, 0.0);
    EXPECT_LE(far, 9.0);
    double nan = std::nan("");
    EXPECT_FALSE(ApplyOverLimits(nan, 10, kOverLimitsFreeze));
    // A one-unit clip has only unit 0 to go back to.
    for (int32_t rule : {kOverLimitsFreeze, kOverLimitsLoop, kOverLimitsPingPong}) {
        double p = 3.5;
        EXPECT_TRUE(ApplyOverLimits(p, 1, rule));
        EXPECT_EQ(p, 0.0);
    }
}

TEST(SourceMapping, UnitOfTheRenderedField) {
    TempixCurve curve = Identity(20);
    TempixMappingSetup s;
    s.units = 20;
    // Interlaced units are fields, so frame 3 spans units 6 and 7.
    EXPECT_EQ(SourcePositionAt(curve, s, 3, kSelectDominant).position, 6.0);
    EXPECT_EQ(SourcePositionAt(curve, s, 3, kSelectOther).position, 7.0);
    s.outputMode = kOutputProgressive;  // both fields of the frame take its first unit
    EXPECT_EQ(SourcePositionAt(curve, s, 3, kSelectOther).position, 6.0);
    s.inputMode = kInput32;  // case 8 keeps the even unit too
    EXPECT_EQ(SourcePositionAt(curve, s, 3, kSelectOther).position, 6.0);

    // Progressive units are frames, whatever the output.
    TempixMappingSetup p;
    p.progressive = true;
    p.units = 20;
    p.outputMode = kOutputProgressive;
    EXPECT_EQ(SourcePositionAt(curve, p, 3, kSelectFrame).position, 3.0);
    p.inputMode = kInputProgressive;
    EXPECT_EQ(SourcePositionAt(curve, p, 7, kSelectFrame).position, 7.0);
}

TEST(SourceMapping, ThreeTwoOutputShowsFilmFramesEveryTwoAndAHalfFields) {
    TempixCurve curve = Identity(40);
    TempixMappingSetup s;
    s.units = 40;
    s.outputMode = kOutput32;
    s.outputPhase = 3;  // phase index 0
    struct Case {
        int32_t frame, selector;
        double position;
    } cases[] = {
        {0, kSelectDominant, 0.0}, {0, kSelectOther, 0.0}, {1, kSelectOther, 2.5},
        {2, kSelectDominant, 2.5}, {2, kSelectOther, 5.0}, {3, kSelectDominant, 5.0},
        {4, kSelectOther, 7.5},    {5, kSelectDominant, 10.0},
    };
    // With the identity curve, a field shows its film frame times 2.5 units; frame 4's other field
    // is field 9, which is film frame 3, so its position is 7.5.
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(SourcePositionAt(curve, s, c.frame, c.selector).position, c.position)
            << c.frame << "/" << c.selector;

    // Progressive: frames, four film frames to five output frames.
    TempixMappingSetup p = s;
    p.progressive = true;
    p.units = 40;
    // Frame f takes the film frame of field 2f times 1.25; frame 2 is field 4, which is film frame
    // 1, so its position is 1.25.
    const double frames[] = {0.0, 0.0, 1.25, 2.5, 3.75, 5.0};
    for (int32_t f = 0; f < 6; f++)
        EXPECT_DOUBLE_EQ(SourcePositionAt(curve, p, f, kSelectFrame).position, frames[f]) << f;
}

TEST(SourceMapping, NextStrobeSample) {
    TempixCurve curve = Identity(10, 4);  // countdowns 4 3 2 1 4 3 2 1 4 3
    TempixMappingSetup s;
    s.progressive = true;
    s.units = 10;
    // The next sample is the unit plus its countdown: unit 1 has 3 left, giving 4, and unit 5 also
    // has 3, giving 8.
    EXPECT_DOUBLE_EQ(SourcePositionAt(curve, s, 1, kSelectFrame).nextSample, 4.0);
    EXPECT_DOUBLE_EQ(SourcePositionAt(curve, s, 5, kSelectFrame).nextSample, 8.0);
    // Past the table's last unit: the position itself.
    EXPECT_DOUBLE_EQ(SourcePositionAt(curve, s, 8, kSelectFrame).nextSample, 8.0);
    // Unit 2 plus -5 lands at -3.
    curve.strobeCountdown[2] = -5;  // before the start: 0
    EXPECT_DOUBLE_EQ(SourcePositionAt(curve, s, 2, kSelectFrame).nextSample, 0.0);
}

TEST(SourceMapping, BlackAfterEndAndUnitsOutsideTheTable) {
    TempixCurve curve = Identity(10);
    curve.sourcePosition[6] = -1.0;
    TempixMappingSetup s;
    s.progressive = true;
    s.units = 10;
    EXPECT_FALSE(SourcePositionAt(curve, s, 6, kSelectFrame).picture);
    s.overLimits = kOverLimitsFreeze;  // "Freeze" shows the first unit instead
    TempixSourcePosition frozen = SourcePositionAt(curve, s, 6, kSelectFrame);
    EXPECT_TRUE(frozen.picture);
    EXPECT_EQ(frozen.position, 0.0);
    // Unit 10 lies past the ten-unit table and the empty curve has no units at all, so Freeze
    // gives no picture in either case.
    EXPECT_FALSE(SourcePositionAt(curve, s, 10, kSelectFrame).picture);
    EXPECT_FALSE(SourcePositionAt(TempixCurve{}, s, 0, kSelectFrame).picture);
}

}  // namespace
