/*
 * Tests ChooseConversion, which picks a conversion number from the input mode, output mode and
 * deinterlace setting, along with the field-index helpers and BuildPlan. BuildPlan turns one
 * source position into a list of entries, each naming a frame, a blend level, whether the second
 * field is read and whether that field is interpolated. Positions count fields, two to a frame,
 * unless the setup is marked progressive.
 */
#include <gtest/gtest.h>

#include <vector>

#include "conversion.h"
#include "field_index.h"
#include "output_plan.h"

namespace {

// Progressive output reports frame output for every input except 3:2, and an unknown input or
// output mode gives number 0 with no frame output.
TEST(Conversion, CaseTable) {
    struct Case {
        int32_t input, output, deinterlace, number;
        bool frameOutput;
    } cases[] = {
        {kInputInterlaced, kOutputInterlaced, kDeinterlaceTapeSim, 1, false},
        {kInputInterlaced, kOutputInterlaced, kDeinterlaceAdaptive, 0, false},
        {kInputInterlaced, kOutputProgressive, kDeinterlaceNone, 0, true},
        {kInputInterlaced, kOutput32, kDeinterlaceNone, 5, false},
        {kInputProgressive, kOutputInterlaced, kDeinterlaceTapeSim, 4, false},
        {kInputProgressive, kOutputProgressive, kDeinterlaceNone, 4, true},
        {kInputProgressive, kOutput32, kDeinterlaceNone, 6, false},
        {kInput32, kOutputInterlaced, kDeinterlaceNone, 9, false},
        {kInput32, kOutputProgressive, kDeinterlaceNone, 8, false},
        {kInput32, kOutput32, kDeinterlaceNone, 10, false},
        {kInputDuplicateF1, kOutputInterlaced, kDeinterlaceNone, 2, false},
        {kInputDuplicateF1, kOutputProgressive, kDeinterlaceNone, 2, true},
        {kInputDuplicateF1, kOutput32, kDeinterlaceNone, 7, false},
        {kInputDuplicateF2, kOutput32, kDeinterlaceNone, 7, false},
        {kInputDuplicateF2, kOutputInterlaced, kDeinterlaceNone, 3, false},
        {kInputDuplicateF2, kOutputProgressive, kDeinterlaceNone, 3, true},
        {7, kOutputInterlaced, kDeinterlaceNone, 0, false},
        {kInputInterlaced, 9, kDeinterlaceNone, 0, false},
    };
    for (const auto& c : cases) {
        TempixConversion got = ChooseConversion(c.input, c.output, c.deinterlace);
        EXPECT_EQ(got.number, c.number) << c.input << "/" << c.output << "/" << c.deinterlace;
        EXPECT_EQ(got.frameOutput, c.frameOutput) << c.input << "/" << c.output;
    }
}

TEST(FieldIndex, Helpers) {
    EXPECT_EQ(FieldIndexOf(4.995, 0), 5);  // snaps onto a field just short of it
    EXPECT_EQ(FieldIndexOf(4.5, 0), 4);
    // With mode 1 the position rounds down to an even field and with mode 2 to an odd one, so 5.5
    // gives 4 and 5.
    EXPECT_EQ(FieldIndexOf(5.5, 1), 4);
    EXPECT_EQ(FieldIndexOf(5.5, 2), 5);
    EXPECT_EQ(NearestFieldOf(4.4, 0), 4);
    EXPECT_EQ(NearestFieldOf(4.6, 0), 5);
    // NearestFieldOf likewise lands on even fields for mode 1 (5.1 gives 6) and on odd ones for
    // mode 2 (4.4 gives 5).
    EXPECT_EQ(NearestFieldOf(4.4, 1), 4);
    EXPECT_EQ(NearestFieldOf(5.1, 1), 6);
    EXPECT_EQ(NearestFieldOf(4.4, 2), 5);
    EXPECT_EQ(NearestFieldOf(3.0, 2), 3);
    EXPECT_EQ(SourceFieldOfFilm(5, 0, kSelectDominant), 14);
    EXPECT_EQ(SourceFieldOfFilm(5, 0, kSelectOther), 13);
    EXPECT_EQ(SourceFieldOfFilm(3, 4, kSelectDominant), 8);
    EXPECT_EQ(InterlacedFieldOf32(13, 0, kSelectDominant), 14);
    EXPECT_EQ(InterlacedFieldOf32(13, 0, kSelectOther), 13);
    EXPECT_EQ(InterlacedFieldOf32(19.9, 1, kSelectDominant), 20);
    EXPECT_EQ(InterlacedFieldOf32(5, 9, kSelectDominant), 0);  // no such phase: the group start
}

TempixSourcePosition At(double position, int32_t strobeLength = 1, int32_t countdown = 1,
                        double next = 0.0) {
    TempixSourcePosition s;
    s.picture = true;
    s.position = position;
    s.strobeLength = strobeLength;
    s.strobeCountdown = countdown;
    s.nextSample = next;
    return s;
}

TempixPlanSetup PlanSetup(int32_t conversion, int32_t selector, bool blending = false) {
    TempixPlanSetup s;
    s.conversion = conversion;
    s.selector = selector;
    s.blending = blending;
    // Interpolating deinterlace, so entries that need a field that is not there are marked as
    // interpolated; with kDeinterlaceNone they are not.
    s.deinterlace = kDeinterlaceInterpolated;
    return s;
}

// One plan entry: the frame read, its blend level, whether its second field is used and whether
// that field is interpolated.
struct Expected {
    int32_t frame;
    double level;
    bool second, interp;
};

void ExpectPlan(const TempixPlan& plan, const std::vector<Expected>& expected, const char* what) {
    ASSERT_EQ(plan.entries.size(), expected.size()) << what;
    for (size_t i = 0; i < expected.size(); i++) {
        EXPECT_EQ(plan.entries[i].frame, expected[i].frame) << what << " #" << i;
        // Levels are compared within 1e-12 because blend weights come from floating-point
        // fractions.
        EXPECT_NEAR(plan.entries[i].level, expected[i].level, 1e-12) << what << " #" << i;
        EXPECT_EQ(plan.entries[i].second, expected[i].second) << what << " #" << i;
        EXPECT_EQ(plan.entries[i].interp, expected[i].interp) << what << " #" << i;
    }
}

// Without blending each position yields one entry at full level. For example, position 7.0 is
// field 7, which is read as the second field of frame 3 because 7 = 2 * 3 + 1.
TEST(OutputPlan, CasesWithoutBlending) {
    struct Case {
        const char* what;
        int32_t conversion, selector;
        double position;
        int32_t inputMode, inputPhase;
        Expected entry;
    } cases[] = {
        {"interlaced, other parity", 0, kSelectDominant, 7.0, 0, 0, {3, 1.0, true, true}},
        {"interlaced, same parity", 0, kSelectOther, 7.0, 0, 0, {3, 1.0, true, false}},
        {"tapesim", 1, kSelectDominant, 7.0, 0, 0, {3, 1.0, true, false}},
        {"duplicate F1", 2, kSelectOther, 7.5, 0, 0, {3, 1.0, false, true}},
        {"duplicate F2", 3, kSelectDominant, 6.2, 0, 0, {3, 1.0, true, true}},
        {"progressive, dominant", 4, kSelectDominant, 7.5, 0, 0, {3, 1.0, false, false}},
        {"progressive, other", 4, kSelectOther, 7.5, 0, 0, {3, 1.0, true, false}},
        {"to 3:2", 5, kSelectDominant, 6.6, 0, 0, {3, 1.0, true, true}},
        {"progressive to 3:2, odd on dominant", 6, kSelectDominant, 6.6, 0, 0, {3, 1.0, false, false}},
        {"progressive to 3:2, even on other", 6, kSelectOther, 6.2, 0, 0, {3, 1.0, true, false}},
        {"duplicate F2 to 3:2", 7, kSelectDominant, 6.2, kInputDuplicateF2, 0, {3, 1.0, true, false}},
        {"duplicate F1 to 3:2", 7, kSelectDominant, 6.6, kInputDuplicateF1, 0, {3, 1.0, false, false}},
        // Stored phase 3 is table row 0: film 4 starts at field 10.
        {"3:2 to progressive", 8, kSelectDominant, 10.0, 0, 3, {5, 1.0, false, false}},
        {"3:2 to interlaced", 9, kSelectDominant, 13.0, 0, 3, {7, 1.0, false, false}},
        {"3:2 to 3:2", 10, kSelectOther, 12.5, 0, 3, {6, 1.0, true, false}},
    };
    for (const auto& c : cases) {
        TempixPlanSetup s = PlanSetup(c.conversion, c.selector);
        s.inputMode = c.inputMode;
        s.inputPhase = c.inputPhase;
        TempixPlan plan;
        BuildPlan(At(c.position), s, plan);
        ExpectPlan(plan, {c.entry}, c.what);
    }
}

TEST(OutputPlan, FractionBlends) {
    TempixPlan plan;
    // 6.25 lies a quarter of the way from field 6 to field 7, so the first field of frame 3 gets
    // 0.75 and its second gets 0.25; fieldIndex records field 6.
    BuildPlan(At(6.25), PlanSetup(0, kSelectDominant, true), plan);
    ExpectPlan(plan, {{3, 0.75, false, false}, {3, 0.25, true, true}}, "interlaced");
    EXPECT_EQ(plan.fieldIndex, 6);

    // TapeSim: the heavier picture is the one not shifted.
    BuildPlan(At(6.25), PlanSetup(1, kSelectDominant, true), plan);
    ExpectPlan(plan, {{3, 0.75, false, false}, {3, 0.25, true, true}}, "tapesim light");
    // At 6.75 field 7 weighs 0.75, so its entry is read plain and the entry for field 6 is marked
    // interpolated.
    BuildPlan(At(6.75), PlanSetup(1, kSelectDominant, true), plan);
    ExpectPlan(plan, {{3, 0.25, false, true}, {3, 0.75, true, false}}, "tapesim heavy");

    // Both duplicate modes blend whole frames two fields apart, and the weights equal (7.5 - 6) /
    // 2 = 0.75 for frame 4 and 0.25 for frame 3.
    BuildPlan(At(7.5), PlanSetup(2, kSelectDominant, true), plan);
    ExpectPlan(plan, {{3, 0.25, false, false}, {4, 0.75, false, false}}, "duplicate F1");
    BuildPlan(At(7.5), PlanSetup(3, kSelectDominant, true), plan);
    ExpectPlan(plan, {{3, 0.25, true, true}, {4, 0.75, true, true}}, "duplicate F2");
    // Progressive input blends frames too: (6.5 - 6) / 2 = 0.25 for frame 4, with both entries
    // interpolated.
    BuildPlan(At(6.5), PlanSetup(4, kSelectDominant, true), plan);
    ExpectPlan(plan, {{3, 0.75, false, true}, {4, 0.25, false, true}}, "progressive");

    // Both fields of the frame, whatever the fraction.
    BuildPlan(At(6.6), PlanSetup(5, kSelectDominant, true), plan);
    ExpectPlan(plan, {{3, 0.5, false, false}, {3, 0.5, true, false}}, "to 3:2");
    // 3:2 input has nothing to blend with.
    BuildPlan(At(13.0), PlanSetup(9, kSelectDominant, true), plan);
    EXPECT_EQ(plan.entries.size(), 1u);
}

TEST(OutputPlan, WeightsStayWithinZeroAndOne) {
    // 6.995 snaps to field 7; the fraction would be -0.005.
    TempixPlan plan;
    // 6.995 snaps to field 7, the second field of frame 3, at full weight; the entry for field 8
    // stays in the plan with its weight clamped to 0.
    BuildPlan(At(6.995), PlanSetup(0, kSelectOther, true), plan);
    ExpectPlan(plan, {{3, 1.0, true, false}, {4, 0.0, false, true}}, "snapped");
}

TEST(OutputPlan, StrobeBlendMovesTowardsTheNextSample) {
    TempixPlan plan;
    // Strobe of 4 with 3 units left: a quarter of the way to the next sample.
    BuildPlan(At(6.0, 4, 3, 10.0), PlanSetup(0, kSelectDominant, true), plan);
    // The 0.25 is (4 - 3) / 4, and the next sample at position 10 is field 10, which is frame 5.
    ExpectPlan(plan, {{3, 0.75, false, false}, {5, 0.25, false, false}}, "interlaced");
    // The progressive conversion blends the same frames but reads the second field of frame 5.
    BuildPlan(At(6.0, 4, 3, 10.0), PlanSetup(4, kSelectDominant, true), plan);
    ExpectPlan(plan, {{3, 0.75, false, false}, {5, 0.25, true, false}}, "progressive");
}

TEST(OutputPlan, NoDeinterlaceRecordsNoInterpolation) {
    TempixPlanSetup s = PlanSetup(0, kSelectDominant);
    s.deinterlace = kDeinterlaceNone;
    TempixPlan plan;
    // This is the same position as the interlaced dominant case, which needs interpolation, but
    // with deinterlacing off the entry is read plain.
    BuildPlan(At(7.0), s, plan);
    ExpectPlan(plan, {{3, 1.0, true, false}}, "none");
}

TEST(OutputPlan, ProgressivePositionsCountFrames) {
    // Whatever the input mode, frame 3 of a progressive clip is frame 3.
    for (int32_t conversion : {0, 1, 2, 3, 4}) {
        // With progressive set and the frame selector, the position counts frames rather than
        // fields, so 3.0 is frame 3 for each of conversions 0 to 4.
        TempixPlanSetup s = PlanSetup(conversion, kSelectFrame);
        s.progressive = true;
        TempixPlan plan;
        BuildPlan(At(3.0), s, plan);
        ASSERT_EQ(plan.entries.size(), 1u);
        EXPECT_EQ(plan.entries[0].frame, 3) << "case " << conversion;
    }
    // Blending a quarter of the way from frame 3 to frame 4.
    TempixPlanSetup s = PlanSetup(4, kSelectFrame, true);
    s.progressive = true;
    TempixPlan plan;
    // 3.25 gives 0.75 to frame 3 and 0.25 to frame 4, one frame per unit rather than two fields.
    BuildPlan(At(3.25), s, plan);
    ExpectPlan(plan, {{3, 0.75, false, true}, {4, 0.25, false, true}}, "progressive blend");
}

}  // namespace
