// The model's identity, inputs and parameters as an editor lists them.
#include <gtest/gtest.h>

#include "specklo_test_support.h"

namespace {

using namespace specklo_test;

// Only one model is registered: index 1 already gives null. The input keys "input1" and "input2"
// are the ones the command-line render attaches clips to.
TEST(SpeckloParameters, IdentityInputsAndDefaults) {
    EXPECT_EQ(SpeckloModelCount(), 1);
    EXPECT_EQ(NewSpeckloModel(1), nullptr);
    auto fx = MakeSpecklo();
    EXPECT_EQ(fx->Identity().name, "Specklo");
    EXPECT_EQ(fx->Identity().type, 1);
    EXPECT_EQ(fx->Identity().vendor, "Velmar");
    EXPECT_EQ(fx->Identity().category, "Velmar");
    EXPECT_FLOAT_EQ(fx->Identity().version, 1.0f);
    EXPECT_TRUE(fx->HasUI());
    ASSERT_EQ(fx->Inputs().size(), 2u);
    EXPECT_EQ(fx->Inputs()[0].label, "Input 1");
    EXPECT_EQ(fx->Inputs()[1].key, "input2");
    ASSERT_EQ(fx->Outputs().size(), 1u);
    EXPECT_EQ(fx->Outputs()[0].key, "output");

    // Bypass defaults to true, so a key patches only once it is set false, as the field tests do
    // for their inner keys. The default source, List(0), is the first item, "Frame Cache". In a 40
    // x 32 picture the default target truncates to pixels 12, 15, 19, 24.
    EXPECT_EQ(fx->Parameter("bypass").defaultValue, Value::Flag(true));
    EXPECT_EQ(fx->Parameter("enable").defaultValue, Value::Flag(false));
    EXPECT_EQ(fx->Parameter("fieldComp").defaultValue, Value::Flag(true));
    EXPECT_EQ(fx->Parameter("ellipse").defaultValue, Value::Flag(true));
    EXPECT_EQ(fx->Parameter("scale").defaultValue, Value::Number(100));
    EXPECT_EQ(fx->Parameter("softness").defaultValue, Value::Number(0));
    EXPECT_EQ(fx->Parameter("source").defaultValue, Value::List(0));
    EXPECT_EQ(fx->Parameter("target").defaultValue, Value::Rect(-0.101, -0.121, 0.101, 0.121));
    EXPECT_EQ(fx->Parameter("source").items, (std::vector<std::string>{"Frame Cache", "Field Cache", "Current"}));
}

// The table fixes the listing order. Each group entry comes before its members, and each member
// names the group's key. Top-level entries have an empty group, and Enable is the region group's
// switch.
TEST(SpeckloParameters, OrderGroupsAndRanges) {
    auto fx = MakeSpecklo();
    struct Want {
        const char* label;
        const char* key;
        int kind;
        const char* group;
    } want[] = {
        {"Target", "targetArea", avxKindGroup, ""},
        {"Target", "target", avxKindRect2D, "targetArea"},
        {"Feather", "softness", avxKindNumber, "targetArea"},
        {"Ellipse", "ellipse", avxKindBoolean, "targetArea"},
        {"Source", "sourceGroup", avxKindGroup, ""},
        {"Source", "source", avxKindList, "sourceGroup"},
        {"Bypass", "bypass", avxKindBoolean, ""},
        {"Match", "region", avxKindGroup, ""},
        {"Enable", "enable", avxKindGroupEnable, "region"},
        {"Field Compensation", "fieldComp", avxKindBoolean, "region"},
        {"H Shift", "xoffset", avxKindNumber, "region"},
        {"V Shift", "yoffset", avxKindNumber, "region"},
        {"Size", "scale", avxKindNumber, "region"},
    };
    // The size is asserted first so the loop's index into Parameters() stays in range.
    ASSERT_EQ(fx->Parameters().size(), std::size(want));
    for (size_t i = 0; i < std::size(want); i++) {
        const avxhost::ParamInfo& p = fx->Parameters()[i];
        EXPECT_EQ(p.label, want[i].label) << i;
        EXPECT_EQ(p.key, want[i].key) << i;
        EXPECT_EQ(p.kind, want[i].kind) << i;
        EXPECT_EQ(p.group, want[i].group) << i;
    }
    // Size runs 80 to 120, a factor of 0.8 to 1.2 for the source area; the geometry test's size
    // 120 is the factor 1.2.
    const avxhost::ParamInfo& feather = fx->Parameter("softness");
    EXPECT_EQ(feather.size, 4);
    EXPECT_EQ(feather.maximum, 128);
    EXPECT_EQ(feather.increment, 10);
    EXPECT_EQ(feather.numberType, 1);
    const avxhost::ParamInfo& size = fx->Parameter("scale");
    EXPECT_EQ(size.size, 8);
    EXPECT_EQ(size.minimum, 80);
    EXPECT_EQ(size.maximum, 120);
    EXPECT_DOUBLE_EQ(size.increment, 0.2);
    EXPECT_EQ(fx->Parameter("xoffset").minimum, -100);
    EXPECT_DOUBLE_EQ(fx->Parameter("yoffset").increment, 0.1);
}

// The window shows nothing even though HasUI() is true and both inputs have clips.
TEST(SpeckloParameters, TheWindowShowsNothing) {
    auto fx = MakeSpecklo();
    auto clip = EncodedClip(2);
    fx->AttachClip("input1", clip);
    fx->AttachClip("input2", clip);
    EXPECT_FALSE(fx->ShowUI({}).ok);
}

}  // namespace
