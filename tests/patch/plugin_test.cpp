// The deliverable itself, loaded as the avxhost program loads it.
#include <gtest/gtest.h>

#include "specklo_test_support.h"

namespace {

using namespace specklo_test;

TEST(SpeckloPlugin, LoadsAndPatches) {
    // Loads the built plug-in file from the path set at build time, so the entry points are found
    // as a host finds them rather than linked in as the other Specklo tests do.
    auto plugin = avxhost::Plugin::Load(SPECKLO_PLUGIN_PATH);
    EXPECT_EQ(plugin->ModelCount(), 1);
    EXPECT_FALSE(plugin->HasOverlay());
    avxhost::Effect fx(plugin);
    EXPECT_EQ(fx.Identity().name, "Specklo");
    EXPECT_EQ(fx.Parameters().size(), 13u);
    auto clip = EncodedClip(6);
    fx.AttachClip("input1", clip);
    fx.AttachClip("input2", clip);
    // On six frames the middle key at 0.6 falls on frame 0.6 × 5 = 3, and it is key index 1, whose
    // Bypass is turned off below.
    fx.SetKeyframes({0.0, 0.6, 1.0});
    fx.SetValue("target", Value::Rect(kTarget[0], kTarget[1], kTarget[2], kTarget[3]));
    fx.SetValue("ellipse", Value::Flag(false));
    fx.SetValue("source", Value::List(kSourceFieldCache));
    fx.SetValueAt("bypass", 1, Value::Flag(false));
    avxhost::Picture out;
    for (int n = 0; n <= 3; n++) fx.Render(n, out);
    // Only the last render, frame 3, is checked: inside the target it takes frame 2, which the
    // loop left cached.
    EXPECT_TRUE(Matches(out, [](int x, int y) { return Encoded(InTarget(x, y) ? 2 : 3, x, y); }));
}

}  // namespace
