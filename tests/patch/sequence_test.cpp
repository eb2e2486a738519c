// Renders that do not go frame after frame, and targets and pictures that
// are not what a key expects: what the cache hands back (never a picture of
// another frame or size) and what is drawn instead.
#include <gtest/gtest.h>

#include "specklo_test_support.h"

namespace {

using namespace specklo_test;

auto Unpatched(int n) {
    return [n](int x, int y) { return Encoded(n, x, y); };
}
auto PatchedFrom(int from, int n) {
    return [from, n](int x, int y) { return Encoded(InTarget(x, y) ? from : n, x, y); };
}
auto InvertedTarget(int n) {
    return [n](int x, int y) { return InTarget(x, y) ? Inverted(Encoded(n, x, y)) : Encoded(n, x, y); };
}

TEST(SpeckloSequence, StartingPartWayThePreviousPictureIsMissingThenFollows) {
    // As --frames 4-6 renders: the first picture has no neighbour cached.
    Keyed s = KeyedEffect(10, {4, 5, 6}, kSourceFieldCache);
    EXPECT_TRUE(Matches(Render(*s.fx, 4), InvertedTarget(4)));
    // The failed picture is not cached: frame 5 has no neighbour either.
    EXPECT_TRUE(Matches(Render(*s.fx, 5), InvertedTarget(5)));
    EXPECT_TRUE(Matches(Render(*s.fx, 6), InvertedTarget(6)));
    // An unkeyed picture is cached, and the next key patches from it.
    Keyed t = KeyedEffect(10, {5}, kSourceFieldCache);
    Render(*t.fx, 4);
    EXPECT_TRUE(Matches(Render(*t.fx, 5), PatchedFrom(4, 5)));
}

TEST(SpeckloSequence, GoingBackEmptiesTheCache) {
    Keyed s = KeyedEffect(10, {5}, kSourceFieldCache);
    for (int n = 0; n <= 6; n++) Render(*s.fx, n);
    EXPECT_TRUE(Matches(Render(*s.fx, 5), InvertedTarget(5)));
    // Backwards from the end: no picture ever has its predecessor cached.
    Keyed b = KeyedEffect(10, {7, 6}, kSourceFieldCache);
    for (int n = 9; n >= 5; n--) {
        avxhost::Picture out = Render(*b.fx, n);
        if (n == 7 || n == 6) {
            EXPECT_TRUE(Matches(out, InvertedTarget(n))) << "frame " << n;
        }
        EXPECT_LE(InstanceOf(*b.fx)->Cache().Count(), 1);
    }
}

TEST(SpeckloSequence, RenderingTheSamePictureAgainPatchesTheSame) {
    Keyed s = KeyedEffect(10, {5}, kSourceFieldCache);
    for (int n = 0; n <= 5; n++) Render(*s.fx, n);
    EXPECT_TRUE(Matches(Render(*s.fx, 5), PatchedFrom(4, 5)));
    EXPECT_TRUE(Matches(Render(*s.fx, 6), Unpatched(6)));
}

TEST(SpeckloSequence, TheHeldCopyEntersTheCacheUnderItsOwnPicture) {
    // Frame 5 is patched and its copy held; the render jumps to 9, then 10
    // asks for 9. The held copy is frame 5 and must not pass for frame 9.
    Keyed s = KeyedEffect(12, {5, 10}, kSourceFieldCache);
    for (int n = 0; n <= 5; n++) Render(*s.fx, n);
    EXPECT_TRUE(InstanceOf(*s.fx)->HoldsCopy());
    EXPECT_EQ(InstanceOf(*s.fx)->HeldIndex(), 5);
    Render(*s.fx, 9);
    EXPECT_TRUE(Matches(Render(*s.fx, 10), InvertedTarget(10)));
    const PatchCache& cache = InstanceOf(*s.fx)->Cache();
    ASSERT_GE(cache.Count(), 1);
    EXPECT_EQ(cache.Entry(0).index, 5);
    // In sequence the held copy is the previous picture, as patched.
    Keyed t = KeyedEffect(12, {5, 6}, kSourceFieldCache);
    for (int n = 0; n <= 6; n++) Render(*t.fx, n);
    EXPECT_EQ(InstanceOf(*t.fx)->Cache().Entry(0).index, 5);
}

TEST(SpeckloSequence, APictureOfAnotherSizeIsNeverHandedBack) {
    Keyed s = KeyedEffect(10, {4}, kSourceFieldCache);
    for (int n = 0; n < 4; n++) Render(*s.fx, n);
    // The clip changes to 48 x 40 before frame 4.
    auto bigger = EncodedClip(10, 48, 40);
    s.fx->AttachClip("input1", bigger);
    s.fx->AttachClip("input2", bigger);
    avxhost::Timeline t;
    t.width = 48;
    t.height = 40;
    s.fx->SetTimeline(t);
    // Columns 12 .. 35, rows 10 .. 29 of the larger picture.
    avxhost::Picture out = Render(*s.fx, 4);
    EXPECT_TRUE(Matches(out, [](int x, int y) {
        bool in = x >= 12 && x < 36 && y >= 10 && y < 30;
        return in ? Inverted(Encoded(4, x, y)) : Encoded(4, x, y);
    }));
    EXPECT_TRUE(Matches(Render(*s.fx, 5), Unpatched(5)));
}

TEST(SpeckloSequence, TargetsOfNoAreaPatchNothing) {
    // Zero width and zero height, with the default ellipse: no feathers
    // are worked out from them, and the picture stays as it is.
    const double targets[][4] = {{0.1, -0.25, 0.1, 0.25}, {-0.25, 0.2, 0.25, 0.2}, {0.3, 0.3, 0.3, 0.3}};
    for (const auto& t : targets) {
        for (int source : {kSourceFieldCache, kSourceCurrent}) {
            Keyed s = KeyedEffect(8, {3}, source);
            s.fx->SetValue("ellipse", Value::Flag(true));
            s.fx->SetValue("softness", Value::Number(40));
            s.fx->SetValue("target", Value::Rect(t[0], t[1], t[2], t[3]));
            for (int n = 0; n < 3; n++) Render(*s.fx, n);
            EXPECT_TRUE(Matches(Render(*s.fx, 3), Unpatched(3))) << t[0] << " " << t[1] << " source " << source;
            // It counts as patched: the next picture finds this one cached.
            EXPECT_EQ(InstanceOf(*s.fx)->Cache().Entry(0).index, 3);
        }
    }
}

TEST(SpeckloSequence, TargetsAtAndPastThePictureStayInside) {
    // Larger than the picture, huge, outside, at the corners, with every
    // feather and shift at its limits: what lies in the picture is patched,
    // nothing outside is touched (the sanitizer build watches).
    const double targets[][4] = {{-1e300, -1e300, 1e300, 1e300}, {-0.7, -0.7, 0.7, 0.7}, {0.6, 0.6, 0.9, 0.9},
                                 {-0.5, -0.5, -0.45, -0.45}, {0.45, 0.45, 0.5, 0.5}, {0.25, 0.25, -0.25, -0.25}};
    for (const auto& t : targets)
        for (int source : {kSourceFieldCache, kSourceCurrent})
            for (bool ellipse : {false, true}) {
                Keyed s = KeyedEffect(6, {2, 3}, source);
                s.fx->SetValue("target", Value::Rect(t[0], t[1], t[2], t[3]));
                s.fx->SetValue("ellipse", Value::Flag(ellipse));
                s.fx->SetValue("softness", Value::Number(128));
                s.fx->SetValue("enable", Value::Flag(true));
                s.fx->SetValueAt("xoffset", 1, Value::Number(100));
                s.fx->SetValueAt("yoffset", 1, Value::Number(-100));
                s.fx->SetValueAt("scale", 1, Value::Number(120));
                s.fx->SetValueAt("xoffset", 2, Value::Number(-100));
                s.fx->SetValueAt("scale", 2, Value::Number(80));
                for (int n = 0; n < 6; n++) EXPECT_NO_THROW(Render(*s.fx, n));
            }
    // The whole picture, hard-edged, from the previous frame.
    Keyed all = KeyedEffect(6, {2}, kSourceFieldCache);
    all.fx->SetValue("target", Value::Rect(-1e300, -1e300, 1e300, 1e300));
    Render(*all.fx, 0);
    Render(*all.fx, 1);
    EXPECT_TRUE(Matches(Render(*all.fx, 2), Unpatched(1)));
}

TEST(SpeckloSequence, FieldsOfAFrameWithAnOddNumberOfLines) {
    // 33 lines: the top field has 17, the bottom 16. Each field is patched
    // from the other, one line apart in size, and nothing is read outside.
    auto fx = MakeSpecklo();
    auto clip = EncodedClip(4, 40, 33);
    fx->AttachClip("input1", clip);
    fx->AttachClip("input2", clip);
    avxhost::Timeline t;
    t.videoType = avxVideo525;
    t.fieldMode = avxFieldModeFields;
    fx->SetTimeline(t);
    fx->SetKeyframes({0.0, 3 / 7.0, 4 / 7.0, 1.0});
    fx->SetValue("target", Value::Rect(-0.5, 0.0, 0.5, 0.5));
    fx->SetValue("source", Value::List(kSourceFieldCache));
    fx->SetValue("bypass", Value::Flag(false));
    for (int n = 0; n < 4; n++) EXPECT_NO_THROW(Render(*fx, n));
    for (const auto& line : fx->Console()) EXPECT_EQ(line.find("OUT OF MEMORY"), std::string::npos);
}

}  // namespace
