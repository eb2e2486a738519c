// The deliverable itself, loaded as the avxhost program loads it: two models,
// their identities and parameters.
#include <gtest/gtest.h>

#include <memory>

#include "flicker_test_support.h"

namespace {

// Loads the built library from its path, as the host program does, and checks both models from the
// outside: factory indices, identities, parameter tables and defaults, and finally one reference
// taken and one frame rendered through the loaded code.
TEST(SteadonPlugin, HoldsQuiverelAndSteadon) {
    auto plugin = avxhost::Plugin::Load(STEADON_PLUGIN_PATH);
    ASSERT_EQ(plugin->ModelCount(), 2);
    EXPECT_FALSE(plugin->HasOverlay());
    // Index 1 is Steadon; every other index Quiverel.
    for (int n : {0, 1, 5, -3}) {
        std::unique_ptr<avxModel_v1> model(plugin->NewModelFn()(n));
        ASSERT_NE(model, nullptr);
        // Comparing the cast's success with n == 1 fails both when index 1 gives the wrong type
        // and when any other index gives a SteadonModel; streaming n names the index that failed.
        EXPECT_EQ(dynamic_cast<SteadonModel*>(model.get()) != nullptr, n == 1) << n;
    }

    avxhost::Effect quiverel(plugin, 0);
    EXPECT_EQ(quiverel.Identity().name, "Quiverel");
    EXPECT_EQ(quiverel.Identity().vendor, "Velmar");
    EXPECT_TRUE(quiverel.HasUI());
    ASSERT_EQ(quiverel.Parameters().size(), 1u);
    const avxhost::ParamInfo& blend = quiverel.Parameter("blend");
    EXPECT_EQ(blend.label, "Blend");
    EXPECT_EQ(blend.minimum, 0);
    EXPECT_EQ(blend.maximum, 50);
    EXPECT_EQ(blend.increment, 5);
    EXPECT_EQ(blend.defaultValue, avxhost::Value::Number(50));

    avxhost::Effect steadon(plugin, 1);
    const auto& id = steadon.Identity();
    EXPECT_EQ(id.name, "Steadon");
    EXPECT_EQ(id.category, "Velmar");
    EXPECT_EQ(id.version, 1.0f);
    ASSERT_EQ(steadon.Inputs().size(), 1u);
    EXPECT_EQ(steadon.Inputs()[0].key, "input");
    EXPECT_EQ(steadon.Outputs()[0].key, "output");
    ASSERT_EQ(steadon.Formats().size(), 1u);
    EXPECT_EQ(steadon.Formats()[0].imageFormat, 6);

    // One row of the expected table: address, label, kind and the address of the group holding the
    // parameter, "" for a top-level group; each zone group lists its GroupEnable switch first,
    // then its rectangle and its number.
    struct Expected {
        const char* address;
        const char* label;
        int kind;
        const char* group;
    } params[] = {
        {"group#1", "Mode", avxKindGroup, ""},
        {"mode", "Mode", avxKindList, "group#1"},
        {"group#2", "Light Zone", avxKindGroup, ""},
        {"doLight", "DoLight", avxKindGroupEnable, "group#2"},
        {"lightZone", "Light Zone", avxKindRect2D, "group#2"},
        {"gain", "Gain", avxKindNumber, "group#2"},
        {"group#3", "Chroma Zone", avxKindGroup, ""},
        {"doChroma", "DoChroma", avxKindGroupEnable, "group#3"},
        {"chromaZone", "Chroma Zone", avxKindRect2D, "group#3"},
        {"sat", "Saturation", avxKindNumber, "group#3"},
        {"group#4", "Dark Zone", avxKindGroup, ""},
        {"doDark", "DoDark", avxKindGroupEnable, "group#4"},
        {"darkZone", "Dark Zone", avxKindRect2D, "group#4"},
        {"black", "Black", avxKindNumber, "group#4"},
    };
    // The count is asserted before the loop so that indexing both the effect's table and params up
    // to 14 stays in range.
    ASSERT_EQ(steadon.Parameters().size(), 14u);
    for (size_t i = 0; i < 14; i++) {
        const auto& p = steadon.Parameters()[i];
        EXPECT_EQ(p.address, params[i].address) << i;
        EXPECT_EQ(p.label, params[i].label) << i;
        EXPECT_EQ(p.kind, params[i].kind) << i;
        EXPECT_EQ(p.group, params[i].group) << i;
    }
    EXPECT_EQ(steadon.Parameter("group#1").flag, 0);
    EXPECT_EQ(steadon.Parameter("group#2").flag, 1);
    EXPECT_EQ(steadon.Parameter("mode").items, (std::vector<std::string>{"Composite", "Component"}));
    using avxhost::Value;
    // Each default zone is 0.1 wide in both directions, except the chroma zone, which is 0.102 in
    // its second direction (-0.051 to 0.051).
    EXPECT_EQ(steadon.Parameter("lightZone").defaultValue, Value::Rect(-0.401, -0.401, -0.301, -0.301));
    EXPECT_EQ(steadon.Parameter("darkZone").defaultValue, Value::Rect(-0.401, 0.301, -0.301, 0.401));
    EXPECT_EQ(steadon.Parameter("chromaZone").defaultValue, Value::Rect(0.301, -0.051, 0.401, 0.051));
    // Only the light correction starts switched on; dark and chroma must be enabled by the
    // project.
    EXPECT_EQ(steadon.Parameter("doLight").defaultValue, Value::Flag(true));
    EXPECT_EQ(steadon.Parameter("doDark").defaultValue, Value::Flag(false));
    EXPECT_EQ(steadon.Parameter("doChroma").defaultValue, Value::Flag(false));
    const auto& gain = steadon.Parameter("gain");
    EXPECT_EQ(gain.defaultValue, Value::Number(100));
    EXPECT_EQ(gain.minimum, 50);
    EXPECT_EQ(gain.maximum, 200);
    EXPECT_EQ(steadon.Parameter("sat").maximum, 200);
    EXPECT_EQ(steadon.Parameter("black").minimum, -64);
    EXPECT_EQ(steadon.Parameter("black").defaultValue, Value::Number(0));

    // Through the loaded library: the reference is taken and the frame corrected.
    auto clip = flicker_test::ClipOf({flicker_test::MakePicture(32, 16, [](int x, int) { return flicker_test::Grey(60 + x); })});
    steadon.AttachClip("input", clip);
    // Pressing control 1, the dialog's OK button, closes it with the reference stored; the next
    // line checks the instance really holds data, which the render below depends on.
    ASSERT_TRUE(steadon.ShowUI({{avxhost::DialogStep::Press, 1, 0}}).ok);
    EXPECT_TRUE(steadon.HasInstanceData());
    avxhost::Picture out;
    steadon.Render(0, out);
    // The frame rendered is the one the reference was measured from, so the test expects its
    // pixels back unchanged.
    EXPECT_EQ(out.pixels, clip->Frame(0)->pixels);
}

}  // namespace
