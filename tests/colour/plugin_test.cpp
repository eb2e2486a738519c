// The deliverable itself, loaded as the avxhost program loads it.
#include <gtest/gtest.h>

#include "chromalt_test_support.h"

namespace {

using avxhost::Value;

// Loads the built plugin file and checks that it offers one model and no overlay. It then renders
// through each path in turn: defaults (an exact copy), then per-channel, cube and full as switches
// are added.
TEST(ChromaltPlugin, LoadsAndRendersEveryPath) {
    auto plugin = avxhost::Plugin::Load(CHROMALT_PLUGIN_PATH);
    EXPECT_EQ(plugin->ModelCount(), 1);
    EXPECT_FALSE(plugin->HasOverlay());
    avxhost::Effect fx(plugin);
    EXPECT_EQ(fx.Identity().name, "Chromalt");
    EXPECT_EQ(fx.Parameters().size(), 103u);

    const avxhost::Picture in = chromalt_test::AllBytes(32, 24);
    // The clip has two frames so that frames 0 and 1 both exist.
    fx.AttachClip("input", std::make_shared<avxhost::MemoryClip>(std::vector<avxhost::Picture>{in, in}));
    avxhost::Picture out;
    fx.Render(0, out);
    EXPECT_EQ(out.pixels, in.pixels);

    fx.SetValue("rgbGainEnable", Value::Flag(true));  // per-channel
    fx.Render(1, out);
    fx.SetValue("legalizeEnable", Value::Flag(true));  // cube
    fx.Render(1, out);
    fx.SetValue("sourceEnable0", Value::Flag(true));  // full, with a mask
    fx.SetValue("doReplace", Value::Flag(true));
    fx.SetValue("targetHue", Value::Number(90));
    fx.Render(0, out);
    // After the full path with a replacement hue, colour bytes stay within 1..254 and alpha
    // matches the input.
    for (size_t i = 0; i < out.pixels.size(); i++) {
        if (i % 4 != 3) {
            ASSERT_TRUE(out.pixels[i] >= 1 && out.pixels[i] <= 254);
        } else {
            ASSERT_EQ(out.pixels[i], in.pixels[i]);
        }
    }
    // An empty console means no render wrote a message.
    EXPECT_TRUE(fx.Console().empty());
}

}  // namespace
