// The model's identity, inputs and parameter list, the host-type flag and
// the trigonometric tables.
#include <gtest/gtest.h>

#include "chromalt_test_support.h"
#include "host_description.h"
#include "hue_tables.h"

namespace {

using avxhost::Value;

// Checks identity, inputs, outputs and the parameter count as the host sees them; the category
// carries the same text as the vendor, and "background" comes before "input" in input order.
TEST(ChromaltModel, IdentityInputsAndParameters) {
    auto fx = chromalt_test::MakeChromalt();
    EXPECT_EQ(fx->Identity().name, "Chromalt");
    EXPECT_EQ(fx->Identity().vendor, "Velmar");
    EXPECT_EQ(fx->Identity().category, "Velmar");
    ASSERT_EQ(fx->Inputs().size(), 2u);
    EXPECT_EQ(fx->InputIndex("input"), 1);
    EXPECT_EQ(fx->InputIndex("background"), 0);
    EXPECT_EQ(fx->Outputs().size(), 1u);
    // 16 groups, 15 switches and 72 values.
    EXPECT_EQ(fx->Parameters().size(), 103u);
    EXPECT_FALSE(fx->HasUI());
}

// A key used more than once is addressed as key#n, with n counting occurrences from 1 in parameter
// order. group#1 is View and group#2 to group#5 hold slots 0 to 3, so exclude#1 sits in group#2
// and exclude#4 in group#5.
TEST(ChromaltModel, RepeatedKeysAreAddressedByOccurrence) {
    auto fx = chromalt_test::MakeChromalt();
    // "group" is the View group and the four source slots; "exclude" is in each slot.
    EXPECT_EQ(fx->Parameter("group#1").label, "View");
    EXPECT_EQ(fx->Parameter("group#5").label, "Select Old");
    EXPECT_EQ(fx->Parameter("sourceEnable3").group, "group#5");
    EXPECT_EQ(fx->Parameter("sourceColor3").group, "group#5");
    EXPECT_EQ(fx->Parameter("exclude#4").group, "group#5");
    EXPECT_EQ(fx->Parameter("exclude#1").group, "group#2");
    // Only four exclude keys exist, so asking for a fifth occurrence is an error, not a wrap or a
    // clamp.
    EXPECT_THROW(fx->Parameter("exclude#5"), avxhost::Error);
    // exclude#2 is the second slot, so setting it must leave slot 0's exclude at its false
    // default; this checks that an address reaches the right slot index.
    fx->SetValue("exclude#2", Value::Flag(true));
    EXPECT_TRUE(chromalt_test::InstanceOf(*fx)->Params().source[0].exclude == false);
}

// Checks a sample of parameters by address, one row each. Range, increment, size and flag are
// compared only for number kinds, so the zeros in the other rows are never read.
TEST(ChromaltModel, KindsRangesAndDefaults) {
    auto fx = chromalt_test::MakeChromalt();
    struct Row {
        const char* address;
        const char* label;
        int kind;
        double minimum, maximum, increment;
        Value value;
    };
    const Row rows[] = {
        {"viewSpecial", "View", avxKindGroupEnable, 0, 0, 0, Value::Flag(false)},
        {"view", "View", avxKindList, 0, 0, 0, Value::List(0)},
        {"sourceColor0", "Source Color", avxKindColorRGB, 0, 0, 0, Value::Colour(0.5, 0.5, 0.5)},
        {"joinOld", "Join Old", avxKindBoolean, 0, 0, 0, Value::Flag(true)},
        {"tolerance", "Tolerance", avxKindNumber, 0, 64, 5, Value::Number(0)},
        {"maskOpacity", "Opacity", avxKindNumber, 0, 100, 10, Value::Number(100)},
        {"crop", "Crop", avxKindRect2D, 0, 0, 0, Value::Rect(-0.501, 0, 0.501, 0)},
        {"targetHue", "Hue", avxKindNumber, -180, 180, 10, Value::Number(0)},
        {"gainM", "Master", avxKindNumber, 0, 200, 10, Value::Number(100)},
        {"lumaStretchRange", "Str Range", avxKindNumber, 65, 235, 10, Value::Number(150)},
        {"lumaShoulder", "White Knee", avxKindNumber, -128, 0, 10, Value::Number(0)},
        {"black", "Choose Black", avxKindColorRGB, 0, 0, 0, Value::Colour(20 / 255.0, 20 / 255.0, 20 / 255.0)},
        {"lightGray", "Choose Light Gray", avxKindColorRGB, 0, 0, 0,
         Value::Colour(200 / 255.0, 200 / 255.0, 200 / 255.0)},
        {"startWhite", "Soft White", avxKindNumber, -30, 0, 10, Value::Number(0)},
        {"darkChroma", "Dark Chroma", avxKindNumber, -30, 0, 10, Value::Number(-30)},
        {"blackClip", "Black Clip", avxKindNumber, -10, 100, 10, Value::Number(-10)},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.address);
        const avxhost::ParamInfo& p = fx->Parameter(r.address);
        EXPECT_EQ(p.label, r.label);
        EXPECT_EQ(p.kind, r.kind);
        EXPECT_EQ(p.defaultValue, r.value);
        if (r.kind == avxKindNumber) {
            EXPECT_EQ(p.minimum, r.minimum);
            EXPECT_EQ(p.maximum, r.maximum);
            EXPECT_EQ(p.increment, r.increment);
            EXPECT_EQ(p.size, 8);
            EXPECT_EQ(p.flag, 1);
        }
    }
    // The list items are in index order: 0 is Input, 1 Select Mask and 2 Mute Legal, the values
    // the view tests set.
    EXPECT_EQ(fx->Parameter("view").items,
              (std::vector<std::string>{"Input", "Select Mask", "Mute Legal"}));
    // Groups in order after the slots.
    std::vector<std::string> groups;
    // Collects keys, not addresses, so the five occurrences of "group" all appear under that one
    // key, in parameter-list order.
    for (const auto& p : fx->Parameters())
        if (p.kind == avxKindGroup) groups.push_back(p.key);
    EXPECT_EQ(groups, (std::vector<std::string>{
                          "group", "group", "group", "group", "group", "sourceGroup", "cropGroup",
                          "targetGroup", "rgbLift", "rgbGamma", "rgbGain", "luma", "blackBalance",
                          "whiteBalance", "chroma", "style", "colorDiff", "desaturate", "legalize"}));
}

// The flag depends only on the third description string. The cases show the match is
// case-sensitive ("dv" is false), and "Xpress" or "Pro" alone does not set it while "DV", "Xpress
// Pro" and "Xpress DV 4" do.
TEST(ChromaltModel, StudioRangeHostFromTheThirdDescriptionString) {
    struct Case {
        const char* third;
        bool studio;
    } cases[] = {{"", false},           {"DV", true},          {"Xpress Pro", true},
                 {"Xpress", false},     {"Pro Tools", false},  {"Media Composer Pro", false},
                 {"Xpress DV 4", true}, {"dv", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.third);
        EXPECT_EQ(IsStudioRangeHost(c.third), c.studio);
        // The instance reads the description when it is made.
        avxhost::SetGlobalHostDescription({"host", "1.0", c.third, ""});
        auto fx = chromalt_test::MakeChromalt();
        EXPECT_EQ(chromalt_test::InstanceOf(*fx)->StudioRangeHost(), c.studio);
    }
    // Restores a description whose third string is empty, so tests run after this one see a
    // non-studio host.
    avxhost::SetGlobalHostDescription({"avxhost", "1.0", "", ""});
}

TEST(ChromaltTables, EntriesWorkedByHand) {
    const HueTables t;
    // sin(30 degrees) x 4095 = 2047.5; with the long single-precision pi the
    // right angles fall just past 1 and truncate to 4094.
    EXPECT_EQ(t.sine[0], 0);
    EXPECT_EQ(t.sine[30], 2047);
    EXPECT_EQ(t.sine[90], 4094);
    EXPECT_EQ(t.sine[270], -4094);
    EXPECT_EQ(t.cosine[0], 4095);
    EXPECT_EQ(t.cosine[60], 2047);
    EXPECT_EQ(t.cosine[180], -4094);
    EXPECT_EQ(t.cosine[360], 4094);
    // acos(0.5) is 60 degrees: entry 512 is 600 tenths.
    EXPECT_EQ(t.arcCosine[0], 900);
    EXPECT_EQ(t.arcCosine[512], 600);
    EXPECT_EQ(t.arcCosine[1024], 0);
}

TEST(ChromaltTables, HueRotation) {
    const HueTables t;
    // Pure +Cr (e = 0, g = 900) turned by 90 degrees lands at 180 degrees:
    // Cb = cos[180] x 1000 / 4095 = -999, then x 1773 / 1403 = -1262; Cr = sin[180] = 0.
    int32_t cb = 0, cr = 1000;
    // Rotate turns the pair in place by an angle in degrees. The traces show Cb scaled by
    // 1403/1773 before the angle is found and by 1773/1403 after, while Cr is used as it is.
    t.Rotate(cb, cr, 90);
    EXPECT_EQ(cb, -1262);
    EXPECT_EQ(cr, 0);
    // A turn of 0 on a Cb axis point: e = 1403, f = 1403, g = acos[1024] = 0;
    // Cb = 4095 x 1403 / 4095 = 1403, back to 1773.
    cb = 1773, cr = 0;
    // A zero turn must give back the input exactly, so the round trip through the tables and the
    // two scalings loses nothing at this point.
    t.Rotate(cb, cr, 0);
    EXPECT_EQ(cb, 1773);
    EXPECT_EQ(cr, 0);
    // Grey stays grey.
    cb = 0, cr = 0;
    // With no chroma there is no angle to turn, so the pair must stay at zero for any turn.
    t.Rotate(cb, cr, 45);
    EXPECT_EQ(cb, 0);
    EXPECT_EQ(cr, 0);
}

}  // namespace
