// The deliverable itself, loaded as the avxhost program loads it.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include "gratix_test_support.h"

namespace {

// Loads the built library by path, as the host does, checks its single model and reported
// identity, then renders a flat grey 96 x 72 still and requires more than ten trace-coloured
// pixels in the output.
TEST(GratixPlugin, LoadsAndRendersAScope) {
    auto plugin = avxhost::Plugin::Load(GRATIX_PLUGIN_PATH);
    EXPECT_EQ(plugin->ModelCount(), 1);
    EXPECT_FALSE(plugin->HasOverlay());
    avxhost::Effect fx(plugin);
    EXPECT_EQ(fx.Identity().name, "Gratix");
    EXPECT_EQ(fx.Identity().vendor, "Velmar");
    EXPECT_FALSE(fx.HasUI());
    ASSERT_EQ(fx.Inputs().size(), 1u);
    EXPECT_EQ(fx.Inputs()[0].key, "input");

    // Grey 128 in every pixel; the count below takes pixels IsTrace accepts: red and blue under
    // 60, green over 60.
    fx.AttachClip("input", gratix_test::StillClip(gratix_test::Frame(96, 72, {128, 128, 128})));
    avxhost::Picture out;
    fx.Render(0, out);
    int trace = 0;
    for (int y = 0; y < 72; y++)
        for (int x = 0; x < 96; x++) trace += gratix_test::IsTrace(gratix_test::PixelOf(out, x, y));
    EXPECT_GT(trace, 10);

    // Only the entry points leave the library.
    void* handle = dlopen(GRATIX_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr);
    // Looking the symbols up directly shows what the library exports: the model-count entry point
    // is found and answers 1, and the overlay entry point is absent, matching HasOverlay above.
    auto count = reinterpret_cast<avxNumModelsFn>(dlsym(handle, "avxNumModels_v1"));
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(dlsym(handle, "avxNewOverlay_v1"), nullptr);
    dlclose(handle);
}

}  // namespace
