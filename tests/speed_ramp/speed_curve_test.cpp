#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "speed_curve.h"

namespace {

TempixPathPoint Point(int32_t position, double speed, int32_t hold = 0, int32_t strobe = 1) {
    TempixPathPoint p;
    p.position = position;
    p.speed = speed;
    p.hold = hold;
    p.strobe = strobe;
    return p;
}

TempixCurve Compute(const std::vector<TempixPathPoint>& path, int32_t units, int32_t afterEnd) {
    TempixCurve curve;
    ComputeCurve(path, units, afterEnd, curve);
    return curve;
}

TEST(SpeedCurve, ConstantSpeedWalksEveryUnit) {
    TempixCurve c = Compute({Point(0, 1.0), Point(99, 1.0)}, 100, kAfterEndFreeze);
    ASSERT_EQ(c.Size(), 100u);
    for (int u = 0; u < 100; u++) EXPECT_DOUBLE_EQ(c.sourcePosition[u], u) << u;
    EXPECT_EQ(c.segmentStart[0], 0);
    EXPECT_EQ(c.segmentStart[50], -1);
    EXPECT_EQ(c.segmentStart[99], 1);  // the last key starts its own segment
}

TEST(SpeedCurve, ZeroSpeedsSitOnTheKeyForThirtyUnits) {
    TempixCurve c = Compute({Point(10, 0.0), Point(60, 0.0)}, 100, kAfterEndFreeze);
    for (int u = 0; u < 30; u++) EXPECT_DOUBLE_EQ(c.sourcePosition[u], 10.0) << u;
    EXPECT_DOUBLE_EQ(c.sourcePosition[30], 60.0);
}

TEST(SpeedCurve, HoldThenRampReachesTheNextKey) {
    // 50 % held for 10 units, then a linear ramp to 150 % that lands on unit
    // 100 of the source: length A = 10 + 2 (100 - 0.5 * 10) / 2 = 105, and the
    // speed grows by 1 / (105 - 10 + 1) before each advance after the hold.
    TempixCurve c = Compute({Point(0, 0.5, 10), Point(100, 1.5)}, 200, kAfterEndFreeze);
    EXPECT_DOUBLE_EQ(c.sourcePosition[0], 0.0);
    for (int u = 1; u <= 9; u++) EXPECT_DOUBLE_EQ(c.sourcePosition[u], 0.5 * u) << u;
    const double a = 1.0 / 96.0;
    double expected = 4.5;
    for (int u = 10; u < 105; u++) {
        expected += 0.5 + (u - 9) * a;
        EXPECT_NEAR(c.sourcePosition[u], expected, 1e-9) << u;
        EXPECT_NEAR(c.speed[u], 0.5 + (u - 9) * a, 1e-12) << u;
    }
    EXPECT_DOUBLE_EQ(c.sourcePosition[105], 100.0);
    EXPECT_EQ(c.segmentStart[105], 1);
}

TEST(SpeedCurve, NegativeSpeedPlaysBackwards) {
    TempixCurve c = Compute({Point(50, -1.0), Point(0, -1.0)}, 60, kAfterEndFreeze);
    for (int u = 0; u <= 50; u++) EXPECT_DOUBLE_EQ(c.sourcePosition[u], 50 - u) << u;
}

TEST(SpeedCurve, StrobeHoldsEachSample) {
    TempixCurve c = Compute({Point(0, 1.0, 0, 3), Point(30, 1.0, 0, 3)}, 30, kAfterEndFreeze);
    const double positions[] = {0, 0, 0, 3, 3, 3, 6, 6, 6};
    const int32_t countdown[] = {3, 2, 1, 3, 2, 1, 3, 2, 1};
    for (int u = 0; u < 9; u++) {
        EXPECT_DOUBLE_EQ(c.sourcePosition[u], positions[u]) << u;
        EXPECT_EQ(c.strobeCountdown[u], countdown[u]) << u;
        EXPECT_EQ(c.strobeLength[u], 3) << u;
    }
}

TEST(SpeedCurve, StrobeLengthFollowsTheSegment) {
    // From strobe 1 to 5 over a 99-unit segment: a new sample at unit u has
    // length trunc((u * 5 + (99 - u) * 1) / 99).
    TempixCurve c = Compute({Point(0, 1.0, 0, 1), Point(99, 1.0, 0, 5)}, 100, kAfterEndFreeze);
    EXPECT_EQ(c.strobeLength[0], 1);
    EXPECT_EQ(c.strobeLength[1], 1);
    int u = 1;
    while (u < 99) {
        int32_t expected = (u * 5 + (99 - u)) / 99;
        ASSERT_EQ(c.strobeLength[u], expected) << u;
        ASSERT_EQ(c.sourcePosition[u], u) << "a new sample shows its own unit";
        u += expected;
    }
}

TEST(SpeedCurve, StrobeBelowOneStillSamples) {
    TempixCurve c = Compute({Point(0, 1.0, 0, 0), Point(9, 1.0, 0, 0)}, 10, kAfterEndFreeze);
    for (int u = 0; u < 10; u++) EXPECT_DOUBLE_EQ(c.sourcePosition[u], u) << u;
}

// A path of ten units (0 .. 9), then the rule.
TEST(SpeedCurve, AfterTheEnd) {
    const std::vector<TempixPathPoint> path = {Point(0, 1.0), Point(9, 1.0)};
    struct Case {
        int32_t rule;
        std::vector<double> from10;  // units 10, 11, ...
    } cases[] = {
        {kAfterEndBlack, {-1, -1, -1}},
        {kAfterEndFreeze, {9, 9, 9}},
        {kAfterEndHoldSpeed, {10, 11, 12}},
        {kAfterEndLoop, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 1}},
        // Down from the unit before the last, to 0, and up again.
        {kAfterEndPingPong, {8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 8}},
    };
    for (const auto& c : cases) {
        TempixCurve curve = Compute(path, 40, c.rule);
        ASSERT_EQ(curve.Size(), 40u);
        for (int u = 0; u < 10; u++) EXPECT_DOUBLE_EQ(curve.sourcePosition[u], u);
        for (size_t i = 0; i < c.from10.size(); i++)
            EXPECT_DOUBLE_EQ(curve.sourcePosition[10 + i], c.from10[i]) << "rule " << c.rule << " unit " << 10 + i;
    }
}

TEST(SpeedCurve, HoldCurveKeepsAccelerating) {
    // 100 % to 200 % over 9 source units: A = 2 * 9 / 3 = 6, B = 1 / 7. The
    // last key starts at unit 6; after it the speed keeps growing by 1/7.
    TempixCurve c = Compute({Point(0, 1.0), Point(9, 2.0)}, 20, kAfterEndHoldCurve);
    EXPECT_DOUBLE_EQ(c.sourcePosition[6], 9.0);
    double expected = 9.0;
    for (int j = 1; j < 14; j++) {
        expected += 2.0 + j / 7.0;
        EXPECT_NEAR(c.sourcePosition[6 + j], expected, 1e-9) << j;
    }
}

TEST(SpeedCurve, OnePointHoldsItsSpeedAfterTheEnd) {
    // The host's default: only the first key on the path, "Hold Speed".
    TempixCurve c = Compute({Point(0, 1.0)}, 50, kAfterEndHoldSpeed);
    for (int u = 0; u < 50; u++) EXPECT_DOUBLE_EQ(c.sourcePosition[u], u);
}

TEST(SpeedCurve, EdgeSizesAndEmptyPaths) {
    TempixCurve c = Compute({Point(0, 1.0)}, 5, kAfterEndFreeze);
    TempixCurve kept = c;
    ComputeCurve({}, 5, kAfterEndFreeze, kept);  // no point on the path: unchanged
    EXPECT_EQ(kept.sourcePosition, c.sourcePosition);

    for (int32_t rule = kAfterEndBlack; rule <= kAfterEndPingPong; rule++) {
        for (int32_t units : {0, 1, 2}) {
            TempixCurve e = Compute({Point(0, 1.0), Point(0, 1.0)}, units, rule);
            EXPECT_EQ(e.Size(), static_cast<size_t>(units));
        }
        // Keys at the same time and a path that ends on its first unit.
        TempixCurve p = Compute({Point(0, 1.0)}, 7, rule);
        EXPECT_EQ(p.Size(), 7u);
    }
}

}  // namespace
