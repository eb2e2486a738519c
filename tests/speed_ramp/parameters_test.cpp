// The effect as the host sees it, and what a user's edits do to its keys.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "first_render.h"
#include "tempix_test_support.h"
#include "uniform_keys.h"

namespace {

using avxhost::Value;
using tempix_test::InstanceOf;
using tempix_test::MakeTempix;

TEST(TempixDefinition, IdentityInputsAndFormat) {
    auto fx = MakeTempix();
    EXPECT_EQ(fx->Identity().name, "Tempix");
    EXPECT_EQ(fx->Identity().vendor, "Velmar");
    EXPECT_EQ(fx->Identity().category, "Velmar");
    EXPECT_EQ(fx->Identity().type, 0);
    EXPECT_FLOAT_EQ(fx->Identity().version, 1.0f);
    EXPECT_TRUE(fx->HasUI());
    // ASSERT rather than EXPECT stops the test before Formats()[0] is read when the list is empty;
    // the same holds for Inputs and Outputs below.
    ASSERT_EQ(fx->Formats().size(), 1u);
    EXPECT_EQ(fx->Formats()[0].colorspace, 0);
    EXPECT_EQ(fx->Formats()[0].bits, 8);
    EXPECT_EQ(fx->Formats()[0].imageFormat, 6);
    ASSERT_EQ(fx->Inputs().size(), 2u);
    EXPECT_EQ(fx->Inputs()[0].label, "Bottom");
    EXPECT_EQ(fx->Inputs()[0].key, "bottom");
    EXPECT_FALSE(fx->Inputs()[0].required);
    EXPECT_EQ(fx->Inputs()[1].label, "Input");
    EXPECT_EQ(fx->Inputs()[1].key, "input");
    EXPECT_TRUE(fx->Inputs()[1].required);
    ASSERT_EQ(fx->Outputs().size(), 1u);
    EXPECT_EQ(fx->Outputs()[0].label, "Output");
    EXPECT_EQ(NewTempixModel(1), nullptr);  // the library has one model
}

// Each row is matched to params by index, so inserting or reordering a parameter shifts every
// later row and breaks the fixed indices in the numbers, lists and flags tables below; all of them
// must be changed together.
TEST(TempixDefinition, ThirtyParametersInOrder) {
    auto fx = MakeTempix();
    struct Row {
        int kind;
        const char* label;
        const char* key;
        const char* group;  // label of the group it sits in, "" at top level
    } rows[] = {
        {avxKindGroup, "Keyframe", "group", ""},
        {avxKindNumber, "Speed (%)", "speed", "Keyframe"},
        {avxKindNumber, "Strobe (fields)", "strobe", "Keyframe"},
        {avxKindNumber, "Hold (fields)", "hold", "Keyframe"},
        {avxKindGroup, "Input", "group", ""},
        {avxKindList, "Input", "inputMode", "Input"},
        {avxKindGroup, "Output", "group", ""},
        {avxKindList, "Output", "outputMode", "Output"},
        {avxKindGroup, "End", "endGroup", ""},
        {avxKindList, "After End", "afterEnd", "End"},
        {avxKindGroup, "Limit", "group", ""},
        {avxKindList, "Over Limits", "overLimits", "Limit"},
        {avxKindGroup, "De-int", "group", ""},
        {avxKindList, "Deinterlace", "deinterlace", "De-int"},
        {avxKindGroup, "Interpolation", "group", ""},
        {avxKindBoolean, "Enhancement", "enhance", "Interpolation"},
        {avxKindBoolean, "Interpolate All", "interpAll", "Interpolation"},
        {avxKindGroup, "Adaptive", "adaptive", ""},
        {avxKindBoolean, "Show Motion", "showMotion", "Adaptive"},
        {avxKindNumber, "Diff", "threshold", "Adaptive"},
        {avxKindNumber, "Smooth", "smooth", "Adaptive"},
        {avxKindGroup, "Options", "options", ""},
        {avxKindBoolean, "Blending", "blending", "Options"},
        {avxKindBoolean, "Swap Input Fields", "reverseFields", "Options"},
        {avxKindGroup, "Display", "display", ""},
        {avxKindBoolean, "Show Source", "showSource", "Display"},
        {avxKindBoolean, "Show Graph", "showGraph", "Display"},
        {avxKindBoolean, "Show Time Code", "showTimeCode", "Display"},
        {avxKindString, "Source TC Start", "timeCode", "Display"},
        {avxKindNumber, "Order", "order", ""},
    };
    const auto& params = fx->Parameters();
    // ASSERT stops the test here because the loop indexes rows[i] for each i below params.size(),
    // and the table has exactly 30 entries.
    ASSERT_EQ(params.size(), 30u);
    for (size_t i = 0; i < params.size(); i++) {
        const auto& p = params[i];
        EXPECT_EQ(p.kind, rows[i].kind) << i;
        EXPECT_EQ(p.label, rows[i].label) << i;
        EXPECT_EQ(p.key, rows[i].key) << i;
        std::string group;
        // An empty p.group means top level; otherwise p.group is looked up through fx->Parameter,
        // and that parameter's label is compared.
        if (!p.group.empty()) group = fx->Parameter(p.group).label;
        EXPECT_EQ(group, rows[i].group) << i;
        // Only the last parameter, "order", is hidden; every other one is shown.
        EXPECT_EQ(p.hidden, i == 29) << i;
        // Numbers and lists are checked for size 4 and booleans for size 1; groups are not
        // checked, and the string's size of 256 is checked at the end.
        if (p.kind == avxKindNumber || p.kind == avxKindList) {
            EXPECT_EQ(p.size, 4) << i;
        }
        if (p.kind == avxKindBoolean) {
            EXPECT_EQ(p.size, 1) << i;
        }
    }
    // Group flags: only "Interpolation" is 0.
    for (size_t i : {0u, 4u, 6u, 8u, 10u, 12u, 17u, 21u, 24u}) EXPECT_EQ(params[i].flag, 1) << i;
    EXPECT_EQ(params[14].flag, 0);

    // Each entry checks one number parameter by index. Speed runs -10000..10000 with default 100,
    // strobe 1..3600 with default 1, hold 0..3600 with default 0, threshold 0..63 with default 32,
    // smooth 0..32 with default 4, and the hidden order 0..50 with default 1.
    struct Number {
        size_t index;
        double minimum, maximum, increment;
        int flag, widget;
        double value;
    } numbers[] = {
        {1, -10000, 10000, 10, 1, 2, 100}, {2, 1, 3600, 10, 1, 2, 1}, {3, 0, 3600, 10, 1, 2, 0},
        {19, 0, 63, 1, 0, 0, 32},          {20, 0, 32, 1, 0, 0, 4},   {29, 0, 50, 1, 1, 0, 1},
    };
    for (const auto& n : numbers) {
        const auto& p = params[n.index];
        EXPECT_EQ(p.minimum, n.minimum) << p.key;
        EXPECT_EQ(p.maximum, n.maximum) << p.key;
        EXPECT_EQ(p.increment, n.increment) << p.key;
        EXPECT_EQ(p.numberType, 1) << p.key;
        EXPECT_EQ(p.flag, n.flag) << p.key;
        EXPECT_EQ(p.widget, n.widget) << p.key;
        EXPECT_EQ(p.defaultValue.v[0], n.value) << p.key;
    }

    // Items are compared as whole vectors, so their order matters: the default is an index into
    // items, e.g. afterEnd's 2 is "Hold Speed" and deinterlace's 3 is "Adaptive".
    struct List {
        size_t index;
        std::vector<std::string> items;
        int value;
    } lists[] = {
        {5, {"Interlaced", "Progressive", "3:2", "Duplicate F1", "Duplicate F2"}, 0},
        {7, {"Interlaced", "Progressive", "3:2"}, 0},
        {9, {"Black", "Freeze", "Hold Speed", "Hold Curve", "Loop", "Ping-pong"}, 2},
        {11, {"Black", "Freeze", "Loop", "Ping-pong"}, 0},
        {13, {"None", "TapeSim", "Interpolated", "Adaptive"}, 3},
    };
    for (const auto& l : lists) {
        EXPECT_EQ(params[l.index].items, l.items) << params[l.index].key;
        EXPECT_EQ(params[l.index].listType, 1);
        EXPECT_EQ(params[l.index].defaultValue.v[0], l.value) << params[l.index].key;
    }

    struct Flag {
        size_t index;
        bool value;
    } flags[] = {{15, false}, {16, false}, {18, false}, {22, false},
                 {23, false}, {25, true},  {26, true},  {27, true}};
    // Defaults are compared as v[0] != 0, so any nonzero stored value counts as true; the three
    // Display switches default on, and the other five listed booleans default off.
    for (const auto& f : flags) EXPECT_EQ(params[f.index].defaultValue.v[0] != 0, f.value) << params[f.index].key;
    EXPECT_EQ(params[28].size, 256);
    EXPECT_EQ(params[28].stringType, 0);
    EXPECT_EQ(params[28].defaultValue.text, "00:00:00:00");
}

// An effect with three keys, rendered once so that edits are normalised.
class TempixEdits : public ::testing::Test {
protected:
    // Renders frame 0 once so that the first-render state is cleared before any edit. The ASSERT
    // ends the test if that state is still pending, because each edit expectation would then fail
    // for that reason alone (see TempixFirstRender).
    void SetUp() override {
        fx = MakeTempix();
        fx->AttachClip("input", tempix_test::EncodedClip(5));
        fx->SetKeyframes({0.0, 0.5, 1.0});
        avxhost::Picture out;
        fx->Render(0, out);
        ASSERT_FALSE(FirstRenderPending());
    }
    // Reads v[0] of the parameter at keys 0, 1 and 2; it assumes the three keys SetUp made.
    std::vector<double> Numbers(const char* key) {
        std::vector<double> v;
        for (int k = 0; k < 3; k++) v.push_back(fx->GetValueAt(key, k).v[0]);
        return v;
    }
    std::unique_ptr<avxhost::Effect> fx;
};

// An edit of a non-keyed parameter at one key is copied to all three keys, whether it is made at
// key 1 or key 2.
TEST_F(TempixEdits, TheEditedKeyWinsEverywhere) {
    EXPECT_TRUE(fx->Edit("inputMode", Value::List(2), 1));
    EXPECT_EQ(Numbers("inputMode"), (std::vector<double>{2, 2, 2}));
    EXPECT_TRUE(fx->Edit("blending", Value::Flag(true), 2));
    EXPECT_EQ(Numbers("blending"), (std::vector<double>{1, 1, 1}));
}

// Without an edited key, MakeKeysUniform picks the value held by the fewest keys: {0, 0, 2} and
// {2, 0, 0} give 2, {0, 2, 2} gives 0, and three equal values stay as they are.
TEST_F(TempixEdits, WithoutAnActiveKeyTheMinorityValueWins) {
    avxParameter* p = InstanceOf(*fx)->FindParameter("inputMode");
    struct Case {
        std::vector<int> keys;
        int winner;
    } cases[] = {{{0, 0, 2}, 2}, {{2, 0, 0}, 2}, {{0, 2, 2}, 0}, {{1, 1, 1}, 1}};
    for (const auto& c : cases) {
        for (int k = 0; k < 3; k++) fx->SetValueAt("inputMode", k, Value::List(c.keys[k]));
        MakeKeysUniform(p, 0.0);
        EXPECT_EQ(Numbers("inputMode"), std::vector<double>(3, c.winner));
    }
    // Two keys that disagree: a tie keeps the first key's value.
    fx->SetKeyframes({0.0, 1.0});
    fx->SetValueAt("inputMode", 0, Value::List(0));
    fx->SetValueAt("inputMode", 1, Value::List(2));
    MakeKeysUniform(p, 0.0);
    // Key 1 is the one checked because the tie overwrites it, from 2 to 0.
    EXPECT_EQ(fx->GetValueAt("inputMode", 1).v[0], 0);

    // Numbers and strings by the same rule.
    fx->SetKeyframes({0.0, 0.5, 1.0});
    // Threshold is 32 at keys 0 and 1 and 10 at key 2, so 10 is the minority and spreads to all
    // three keys.
    for (int k = 0; k < 3; k++) fx->SetValueAt("threshold", k, Value::Number(k == 2 ? 10 : 32));
    MakeKeysUniform(InstanceOf(*fx)->FindParameter("threshold"), 0.0);
    EXPECT_EQ(Numbers("threshold"), (std::vector<double>{10, 10, 10}));
    // Only key 1 gets the typed string, so it is the minority against the two defaults and ends up
    // at every key.
    fx->SetValueAt("timeCode", 1, Value::String("01:00:00:00"));
    MakeKeysUniform(InstanceOf(*fx)->FindParameter("timeCode"), 0.0);
    for (int k = 0; k < 3; k++) EXPECT_EQ(fx->GetValueAt("timeCode", k).text, "01:00:00:00");
}

// Unlike the other parameters, these three change only at the edited key: speed 40 at key 1 gives
// {100, 40, 100}, and hold 12 at key 0 leaves keys 1 and 2 at 0.
TEST_F(TempixEdits, SpeedStrobeAndHoldStayKeyed) {
    EXPECT_TRUE(fx->Edit("speed", Value::Number(40), 1));
    EXPECT_EQ(Numbers("speed"), (std::vector<double>{100, 40, 100}));
    // The key records follow the edit at once.
    EXPECT_EQ(InstanceOf(*fx)->KeyRecords()[1].speed, 40);
    EXPECT_TRUE(fx->Edit("hold", Value::Number(12), 0));
    EXPECT_EQ(Numbers("hold"), (std::vector<double>{12, 0, 0}));
}

// Each case sets the timeline rate, and the typed text is normalised at that rate and copied to
// every key. "1:2:3:4" is read as 12 s 34 frames; at 25 a second, 34 frames carry 1 s 9 frames,
// giving 00:00:13:09. At 30000/1001 they carry 1 s 4 frames, and the ';' is kept. A negative or
// empty entry becomes zero.
TEST_F(TempixEdits, SourceTimeCodeIsNormalised) {
    struct Case {
        int rateNum, rateDen;
        const char* typed;
        const char* stored;
    } cases[] = {
        {25, 1, "1:2:3:4", "00:00:13:09"},            // 1234 read as 12 s 34 frames
        {30000, 1001, "1:2:3;4", "00:00:13;04"},      // drop frame kept at 29.97
        {25, 1, "10:00:00.", "10:00:00:00"},
        {25, 1, "-5", "00:00:00:00"},
        {25, 1, "", "00:00:00:00"},
    };
    for (const auto& c : cases) {
        avxhost::Timeline t;
        t.rate = {c.rateNum, c.rateDen};
        fx->SetTimeline(t);
        EXPECT_TRUE(fx->Edit("timeCode", Value::String(c.typed), 1));
        for (int k = 0; k < 3; k++) EXPECT_EQ(fx->GetValueAt("timeCode", k).text, c.stored) << c.typed;
    }
}

// Keys 0 and 1 both claim order 1. After rendering frame 1, an edit of an unrelated parameter at
// key index -1 writes the records' orders back into "order", so the repeated key becomes 0.
TEST_F(TempixEdits, PlayOrderIsWrittenBack) {
    fx->SetValueAt("order", 0, Value::Number(1));
    fx->SetValueAt("order", 1, Value::Number(1));
    fx->SetValueAt("order", 2, Value::Number(2));
    avxhost::Picture out;
    fx->Render(1, out);  // records: 1, 0 (a repeat), 2
    EXPECT_TRUE(fx->Edit("blending", Value::Flag(false), -1));
    EXPECT_EQ(Numbers("order"), (std::vector<double>{1, 0, 2}));
}

// The pending state is not tied to one effect (FirstRenderPending takes no argument), so it is
// reset first. Before the first render, an edit at key 1 stays at key 1 and key 0 keeps 0; after
// the render, the same edit reaches key 0 as well.
TEST(TempixFirstRender, EditsBeforeTheFirstRenderAreLeftAsTheHostMadeThem) {
    ResetFirstRenderForTesting();
    auto fx = MakeTempix();
    fx->AttachClip("input", tempix_test::EncodedClip(5));
    fx->SetKeyframes({0.0, 0.5, 1.0});
    EXPECT_TRUE(fx->Edit("inputMode", Value::List(2), 1));
    EXPECT_EQ(fx->GetValueAt("inputMode", 0).v[0], 0);
    EXPECT_EQ(fx->GetValueAt("inputMode", 1).v[0], 2);
    avxhost::Picture out;
    fx->Render(0, out);
    EXPECT_FALSE(FirstRenderPending());
    EXPECT_TRUE(fx->Edit("inputMode", Value::List(1), 1));
    EXPECT_EQ(fx->GetValueAt("inputMode", 0).v[0], 1);
}

// Copies the text into a byte block and appends a zero byte unless zero is false, so records can
// be tested with and without one.
std::vector<uint8_t> Bytes(const std::string& s, bool zero = true) {
    std::vector<uint8_t> b(s.begin(), s.end());
    if (zero) b.push_back(0);
    return b;
}

// The instance data is read as "input,output" at each render: "2,4" gives phases 2 and 4, and
// "5,1" later replaces them with 5 and 1.
TEST(TempixInstanceData, PhasesAreReadAtEveryRender) {
    auto fx = MakeTempix();
    fx->AttachClip("input", tempix_test::EncodedClip(3));
    avxhost::Picture out;
    fx->SetInstanceData(Bytes("2,4"));
    fx->Render(0, out);
    EXPECT_EQ(InstanceOf(*fx)->InputPhase(), 2);
    EXPECT_EQ(InstanceOf(*fx)->OutputPhase(), 4);
    // No block: the phases stay as they are.
    fx->ClearInstanceData();
    fx->Render(1, out);
    EXPECT_EQ(InstanceOf(*fx)->InputPhase(), 2);
    // Without its own zero byte the record still reads.
    fx->SetInstanceData(Bytes("5,1", false));
    fx->Render(1, out);
    EXPECT_EQ(InstanceOf(*fx)->InputPhase(), 5);
    EXPECT_EQ(InstanceOf(*fx)->OutputPhase(), 1);
}

// Each bad record is read after a good "3,3", so a result of 0 shows that the render reset the
// phases rather than leaving them unset. The cases cover a rejected 9, a negative number, letters,
// one field or three, an empty record, a ';' separator, and 2147483648, which does not fit in a
// 32-bit int.
TEST(TempixInstanceData, CorruptRecordsLeaveThePhasesUnknown) {
    for (const char* text : {"9,1", "1,-1", "abc", "3", "1,2,3", "", "1;2", "2147483648,1"}) {
        auto fx = MakeTempix();
        fx->AttachClip("input", tempix_test::EncodedClip(3));
        avxhost::Picture out;
        fx->SetInstanceData(Bytes("3,3"));
        fx->Render(0, out);
        ASSERT_EQ(InstanceOf(*fx)->InputPhase(), 3);
        fx->SetInstanceData(Bytes(text));
        fx->Render(0, out);
        EXPECT_EQ(InstanceOf(*fx)->InputPhase(), 0) << text;
        EXPECT_EQ(InstanceOf(*fx)->OutputPhase(), 0) << text;
    }
    // A long block of rubbish with no zero byte anywhere.
    auto fx = MakeTempix();
    fx->AttachClip("input", tempix_test::EncodedClip(3));
    // 1000 bytes of '7' with no zero byte; the reader must stop at the block's size, and the
    // record still counts as corrupt.
    fx->SetInstanceData(std::vector<uint8_t>(1000, '7'));
    avxhost::Picture out;
    fx->Render(0, out);
    EXPECT_EQ(InstanceOf(*fx)->InputPhase(), 0);
}

// Queued lines wait until the next Render, which prints them in order and then empties the queue.
// A second render after ClearConsole does not print "first\n" again, which shows that the queue
// was emptied rather than resent.
TEST(TempixConsole, QueuedLinesArePrintedAtTheNextRender) {
    auto fx = MakeTempix();
    fx->AttachClip("input", tempix_test::EncodedClip(3));
    InstanceOf(*fx)->QueueMessage("first\n");
    InstanceOf(*fx)->QueueMessage("");
    avxhost::Picture out;
    fx->Render(0, out);
    ASSERT_GE(fx->Console().size(), 3u);
    EXPECT_EQ(fx->Console()[0], "first\n");
    EXPECT_EQ(fx->Console()[1], "\n");  // an empty entry prints as an empty line
    EXPECT_TRUE(InstanceOf(*fx)->QueuedMessages().empty());
    fx->ClearConsole();
    fx->Render(1, out);
    EXPECT_NE(fx->Console()[0], "first\n");
}

}  // namespace
