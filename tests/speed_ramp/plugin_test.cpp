// The deliverable itself, loaded as the avxhost program loads it.
#include <gtest/gtest.h>

#include "effect.h"
#include "tempix_test_support.h"

namespace {

TEST(TempixPlugin, LoadsRendersAndOpensItsDialog) {
    // The built plugin is loaded through avxhost::Plugin rather than MakeTempix, so its exported
    // entry points are what run.
    auto plugin = avxhost::Plugin::Load(TEMPIX_PLUGIN_PATH);
    EXPECT_EQ(plugin->ModelCount(), 1);
    EXPECT_TRUE(plugin->HasOverlay());
    avxhost::Effect fx(plugin);
    EXPECT_EQ(fx.Identity().name, "Tempix");
    EXPECT_EQ(fx.Parameters().size(), 30u);
    EXPECT_EQ(fx.Parameter("order").hidden, true);

    auto clip = tempix_test::EncodedClip(6);
    fx.AttachClip("input", clip);
    avxhost::Timeline t;
    t.videoType = avxVideo625;
    t.fieldMode = avxFieldModeFields;
    t.dominance = avxFieldOdd;
    fx.SetTimeline(t);
    avxhost::Picture out;
    fx.Render(4, out);
    // At full speed with default settings, output frame 4 is source frame 4 byte for byte.
    EXPECT_EQ(out.pixels, clip->Frame(4)->pixels);

    // The update callback is registered and makes lists uniform after a render.
    fx.SetKeyframes({0.0, 0.5, 1.0});
    // After this edit, "afterEnd" is no longer keyed across the three keys.
    EXPECT_TRUE(fx.Edit("afterEnd", avxhost::Value::List(4), 2));
    EXPECT_FALSE(fx.IsKeyed("afterEnd"));

    // Item 2 is chosen in the input list, then OK is pressed; the output phase keeps its default
    // of 0.
    avxhost::UIResult ui = fx.ShowUI({{avxhost::DialogStep::Select, 1005, 2}, {avxhost::DialogStep::Press, 1, 0}});
    EXPECT_TRUE(ui.ok);
    EXPECT_EQ(fx.InstanceData(), (std::vector<uint8_t>{'2', ',', '0', 0}));
}

}  // namespace
