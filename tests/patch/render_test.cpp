// What a render does with keys on its pictures: the sources, the
// fallbacks, Bypass, the blend through the matte and the guide outline.
#include <gtest/gtest.h>

#include "specklo_test_support.h"

namespace {

using namespace specklo_test;

TEST(SpeckloRender, WithoutKeysTheOutputIsTheInputAndTheInputIsCached) {
    auto fx = MakeSpecklo();
    auto clip = EncodedClip(6);
    fx->AttachClip("input1", clip);
    fx->AttachClip("input2", clip);
    for (int n = 0; n < 4; n++)
        EXPECT_TRUE(Matches(Render(*fx, n), [n](int x, int y) { return Encoded(n, x, y); })) << "frame " << n;
    const PatchCache& cache = InstanceOf(*fx)->Cache();
    ASSERT_EQ(cache.Count(), 2);
    EXPECT_EQ(cache.Entry(0).index, 3);
    EXPECT_EQ(cache.Entry(1).index, 2);
    EXPECT_FALSE(InstanceOf(*fx)->HoldsCopy());
}

TEST(SpeckloRender, FieldCacheCoversTheTargetWithThePreviousFrame) {
    Keyed s = KeyedEffect(8, {4}, kSourceFieldCache);
    for (int n = 0; n < 4; n++) Render(*s.fx, n);
    EXPECT_TRUE(Matches(Render(*s.fx, 4), [](int x, int y) { return Encoded(InTarget(x, y) ? 3 : 4, x, y); }));
    // "Frame Cache" on whole frames means the same.
    Keyed f = KeyedEffect(8, {4}, kSourceFrameCache);
    for (int n = 0; n < 4; n++) Render(*f.fx, n);
    EXPECT_TRUE(Matches(Render(*f.fx, 4), [](int x, int y) { return Encoded(InTarget(x, y) ? 3 : 4, x, y); }));
}

TEST(SpeckloRender, AKeyOnTheNextPictureTakesThePatchedPicture) {
    // Frame 4 is patched from 3; frame 5's key, over a target further
    // down, then takes frame 4 as it was patched.
    Keyed s = KeyedEffect(8, {4, 5}, kSourceFieldCache);
    s.fx->SetValueAt("target", 2, Value::Rect(-0.25, 0.0, 0.25, 0.5));  // rows 16 .. 31
    for (int n = 0; n < 5; n++) Render(*s.fx, n);
    EXPECT_TRUE(Matches(Render(*s.fx, 5), [](int x, int y) {
        if (x < kLeft || x >= kRight || y < 16) return Encoded(5, x, y);
        return Encoded(y < kBottom ? 3 : 4, x, y);
    }));
}

TEST(SpeckloRender, AKeyOnTheFirstFramePatchesOnlyFromTheCurrentPicture) {
    Keyed cache = KeyedEffect(8, {}, kSourceFieldCache);
    cache.fx->SetValueAt("bypass", 0, Value::Flag(false));
    EXPECT_TRUE(Matches(Render(*cache.fx, 0), [](int x, int y) { return Encoded(0, x, y); }));

    // 10 % of 40 columns: the source lies 4 columns to the left.
    Keyed current = KeyedEffect(8, {}, kSourceCurrent);
    current.fx->SetValueAt("bypass", 0, Value::Flag(false));
    current.fx->SetValue("xoffset", Value::Number(10));
    current.fx->SetValue("enable", Value::Flag(true));
    EXPECT_TRUE(Matches(Render(*current.fx, 0),
                        [](int x, int y) { return Encoded(0, InTarget(x, y) ? x - 4 : x, y); }));
    EXPECT_TRUE(current.fx->Console().empty());
}

TEST(SpeckloRender, CurrentWithoutMatchRewritesTheOffsetsAndSaysSo) {
    // Match is off, so the stored offsets are 0; the "Current" key takes
    // its shifts all the same, 25 % of 32 rows down being 8 rows below.
    Keyed s = KeyedEffect(8, {}, kSourceCurrent);
    s.fx->SetValueAt("bypass", 0, Value::Flag(false));
    s.fx->SetValue("yoffset", Value::Number(25));
    EXPECT_TRUE(Matches(Render(*s.fx, 0), [](int x, int y) {
        if (!InTarget(x, y)) return Encoded(0, x, y);
        return Encoded(0, x, y + 8);
    }));
    EXPECT_TRUE(Contains(s.fx->Console(), "Course offsets rewritten! xoffset=0 yoffset=8\n"));
}

TEST(SpeckloRender, CurrentAtSize100WithoutShiftLeavesThePicture) {
    // The default ellipse with its feather: the patch is the picture itself.
    Keyed s = KeyedEffect(8, {3}, kSourceCurrent);
    s.fx->SetValue("ellipse", Value::Flag(true));
    s.fx->SetValue("softness", Value::Number(20));
    s.fx->SetValue("enable", Value::Flag(true));
    for (int n = 0; n < 3; n++) Render(*s.fx, n);
    EXPECT_TRUE(Matches(Render(*s.fx, 3), [](int x, int y) { return Encoded(3, x, y); }));
}

TEST(SpeckloRender, BypassPatchesOnlyInSequence) {
    Keyed alone = KeyedEffect(8, {4}, kSourceFieldCache);
    alone.fx->SetValueAt("bypass", 1, Value::Flag(true));
    EXPECT_TRUE(Matches(Render(*alone.fx, 4), [](int x, int y) { return Encoded(4, x, y); }));

    Keyed sequence = KeyedEffect(8, {4}, kSourceFieldCache);
    sequence.fx->SetValueAt("bypass", 1, Value::Flag(true));
    for (int n = 0; n < 4; n++) Render(*sequence.fx, n);
    EXPECT_TRUE(Matches(Render(*sequence.fx, 4), [](int x, int y) { return Encoded(InTarget(x, y) ? 3 : 4, x, y); }));
    // A bypassed key on the last picture never patches, in sequence or not.
    Keyed last = KeyedEffect(8, {}, kSourceFieldCache);
    for (int n = 0; n < 8; n++) {
        avxhost::Picture out = Render(*last.fx, n);
        if (n == 7) {
            EXPECT_TRUE(Matches(out, [](int x, int y) { return Encoded(7, x, y); }));
        }
    }
}

TEST(SpeckloRender, AKeyOnTheLastPictureWithoutBypassPatches) {
    Keyed s = KeyedEffect(8, {}, kSourceFieldCache);
    s.fx->SetValueAt("bypass", 1, Value::Flag(false));
    for (int n = 0; n < 7; n++) Render(*s.fx, n);
    EXPECT_TRUE(Matches(Render(*s.fx, 7), [](int x, int y) { return Encoded(InTarget(x, y) ? 6 : 7, x, y); }));
}

TEST(SpeckloRender, AMissingCachedPictureShowsTheTargetInverted) {
    Keyed s = KeyedEffect(8, {4}, kSourceFieldCache);
    EXPECT_TRUE(Matches(Render(*s.fx, 4), [](int x, int y) {
        return InTarget(x, y) ? Inverted(Encoded(4, x, y)) : Encoded(4, x, y);
    }));
}

TEST(SpeckloRender, AFeatheredRectangleBlendsThroughItsRoundedEdge) {
    // Flat pictures: frame 3 at 200, frame 4 at 100. Feather 2 widens the
    // target to columns 8 .. 31, rows 6 .. 25; its corner pixel has the
    // matte 255 (1 - 1/4 - 1/4) = 127, an edge pixel 255 (1 - 1/4) = 191.
    auto fx = MakeSpecklo();
    std::vector<avxhost::Picture> frames;
    for (int n = 0; n < 6; n++) {
        uint8_t v = n == 4 ? 100 : 200;
        frames.push_back(MakePicture(40, 32, [v](int, int) { return Pixel{v, v, v, 255}; }));
    }
    auto clip = std::make_shared<avxhost::MemoryClip>(std::move(frames));
    fx->AttachClip("input1", clip);
    fx->AttachClip("input2", clip);
    fx->SetKeyframes({0.0, 0.8, 1.0});
    fx->SetValue("target", Value::Rect(kTarget[0], kTarget[1], kTarget[2], kTarget[3]));
    fx->SetValue("ellipse", Value::Flag(false));
    fx->SetValue("softness", Value::Number(2));
    fx->SetValue("source", Value::List(kSourceFieldCache));
    fx->SetValueAt("bypass", 1, Value::Flag(false));
    for (int n = 0; n < 4; n++) Render(*fx, n);
    avxhost::Picture out = Render(*fx, 4);
    auto grey = [](int v) { return Pixel{uint8_t(v), uint8_t(v), uint8_t(v), 255}; };
    // (200 a + 100 (255 - a)) / 255: a = 127 gives 149, a = 191 gives 174.
    EXPECT_EQ(At(out, 8, 6), grey(149));
    EXPECT_EQ(At(out, 31, 25), grey(149));
    EXPECT_EQ(At(out, 20, 6), grey(174));
    EXPECT_EQ(At(out, 8, 15), grey(174));
    EXPECT_EQ(At(out, 9, 15), grey(200));
    EXPECT_EQ(At(out, 9, 6), grey(174));
    EXPECT_EQ(At(out, 9, 7), grey(200));
    EXPECT_EQ(At(out, 20, 15), grey(200));
    EXPECT_EQ(At(out, 7, 15), grey(100));
    EXPECT_EQ(At(out, 20, 26), grey(100));
}

TEST(SpeckloRender, TheGuideOutlineShowsOnlyOnPicturesRenderedByThemselves) {
    // Source "Current" with Match on, 10 % across: the source pixels are
    // columns 6 .. 25, rows 8 .. 23. No key is needed for the outline.
    auto setup = [] {
        Keyed s = KeyedEffect(8, {}, kSourceCurrent);
        s.fx->SetValue("enable", Value::Flag(true));
        s.fx->SetValue("xoffset", Value::Number(10));
        return s;
    };
    const Pixel green{0, 255, 0, 255};
    auto outlined = [&](int n) {
        return [n, green](int x, int y) {
            bool inside = x >= 6 && x <= 25 && y >= 8 && y <= 23;
            bool border = inside && (x == 6 || x == 25 || y == 8 || y == 23);
            return border ? green : Encoded(n, x, y);
        };
    };
    Keyed s = setup();
    EXPECT_TRUE(Matches(Render(*s.fx, 3), outlined(3)));
    EXPECT_TRUE(Matches(Render(*s.fx, 4), [](int x, int y) { return Encoded(4, x, y); }));
    EXPECT_TRUE(Matches(Render(*s.fx, 2), outlined(2)));
    // Not on the first picture, and not without Match.
    Keyed first = setup();
    EXPECT_TRUE(Matches(Render(*first.fx, 0), [](int x, int y) { return Encoded(0, x, y); }));
    Keyed noMatch = setup();
    noMatch.fx->SetValue("enable", Value::Flag(false));
    EXPECT_TRUE(Matches(Render(*noMatch.fx, 3), [](int x, int y) { return Encoded(3, x, y); }));
}

TEST(SpeckloRender, TheInputSwitchesHalfWayUnlessTheInstanceTypeIsZero) {
    auto fx = MakeSpecklo();
    fx->AttachClip("input1", EncodedClip(8));
    fx->AttachClip("input2", EncodedClip(8, 40, 32, 20));  // frames numbered from 20
    // Eight frames: half is 4.
    EXPECT_EQ(At(Render(*fx, 3), 0, 0), Encoded(3, 0, 0));
    EXPECT_EQ(At(Render(*fx, 4), 0, 0), Encoded(24, 0, 0));
    avxhost::Timeline t;
    t.instanceType = 0;
    fx->SetTimeline(t);
    EXPECT_EQ(At(Render(*fx, 0), 0, 0), Encoded(20, 0, 0));
}

}  // namespace
