// Field work: pictures counted by field, the vertical shift halved, and the
// half-line compensation when a field is patched from the other field.
#include <gtest/gtest.h>

#include "specklo_test_support.h"

namespace {

using namespace specklo_test;

// Interlaced, one field at a time, odd (top) field first: picture 2n is the
// top field of frame n, picture 2n + 1 its bottom field.
Keyed FieldEffect(const std::vector<double>& keyTimes, int source) {
    Keyed s;
    s.fx = MakeSpecklo();
    s.frames = 8;
    auto clip = EncodedClip(8);
    s.fx->AttachClip("input1", clip);
    s.fx->AttachClip("input2", clip);
    avxhost::Timeline t;
    t.videoType = avxVideo525;
    t.fieldMode = avxFieldModeFields;
    t.dominance = avxFieldOdd;
    s.fx->SetTimeline(t);
    s.keys = keyTimes;
    s.fx->SetKeyframes(keyTimes);
    s.fx->SetValue("target", Value::Rect(kTarget[0], kTarget[1], kTarget[2], kTarget[3]));
    s.fx->SetValue("ellipse", Value::Flag(false));
    s.fx->SetValue("source", Value::List(source));
    for (size_t k = 1; k + 1 < keyTimes.size(); k++) s.fx->SetValueAt("bypass", static_cast<int>(k), Value::Flag(false));
    return s;
}

// The key time of picture p of the 16 pictures: p / 15.
double PictureTime(int p) { return p / 15.0; }

// Each field holds 16 of the 32 rows; the target covers field rows 4 .. 11,
// frame rows 8 .. 23 of that field's parity.
bool InFieldTarget(int x, int y) { return x >= kLeft && x < kRight && y / 2 >= 4 && y / 2 < 12; }

TEST(SpeckloFields, TheBottomFieldFromTheTopFieldMovesHalfALineDown) {
    // Picture 7, the bottom field of frame 3, patched from picture 6, its
    // top field. Source rows j + 0.5 of the top field average frame rows
    // 2j and 2j + 2: green 7 (2j + 1), the bottom field's own value.
    Keyed s = FieldEffect({0.0, PictureTime(7), 1.0}, kSourceFieldCache);
    for (int n = 0; n < 3; n++) Render(*s.fx, n);
    EXPECT_TRUE(Matches(Render(*s.fx, 3), [](int x, int y) { return Encoded(3, x, y); }));

    // Without compensation the bottom field shows the top field's lines.
    Keyed off = FieldEffect({0.0, PictureTime(7), 1.0}, kSourceFieldCache);
    off.fx->SetValue("fieldComp", Value::Flag(false));
    for (int n = 0; n < 3; n++) Render(*off.fx, n);
    EXPECT_TRUE(Matches(Render(*off.fx, 3), [](int x, int y) {
        return y % 2 == 1 && InFieldTarget(x, y) ? Encoded(3, x, y - 1) : Encoded(3, x, y);
    }));
}

TEST(SpeckloFields, TheTopFieldFromTheBottomFieldMovesHalfALineUp) {
    // Picture 6, the top field of frame 3, patched from picture 5, the
    // bottom field of frame 2: field rows j - 0.5 average frame rows 2j - 1
    // and 2j + 1, green 7 (2j), with frame 2's blue.
    Keyed s = FieldEffect({0.0, PictureTime(6), 1.0}, kSourceFieldCache);
    for (int n = 0; n < 3; n++) Render(*s.fx, n);
    EXPECT_TRUE(Matches(Render(*s.fx, 3), [](int x, int y) {
        return y % 2 == 0 && InFieldTarget(x, y) ? Encoded(2, x, y) : Encoded(3, x, y);
    }));
}

TEST(SpeckloFields, FrameCacheTakesTheSameFieldOfThePreviousFrameUnshifted) {
    // The stored source is the first key's "Field Cache" (the key on picture
    // 7 lies after frame 3's time), the key asks for "Frame Cache": picture
    // 5, the same field, with no half-line shift.
    Keyed s = FieldEffect({0.0, PictureTime(7), 1.0}, kSourceFieldCache);
    s.fx->SetValueAt("source", 1, Value::List(kSourceFrameCache));
    for (int n = 0; n < 3; n++) Render(*s.fx, n);
    EXPECT_TRUE(Matches(Render(*s.fx, 3), [](int x, int y) {
        return y % 2 == 1 && InFieldTarget(x, y) ? Encoded(2, x, y) : Encoded(3, x, y);
    }));
}

TEST(SpeckloFields, VShiftCountsFrameLines) {
    // V Shift 4 frame lines is 2 field lines down; the top field of frame 3
    // from the top field of frame 2.
    Keyed s = FieldEffect({0.0, PictureTime(6), 1.0}, kSourceFrameCache);
    s.fx->SetValue("enable", Value::Flag(true));
    s.fx->SetValue("yoffset", Value::Number(4));
    for (int n = 0; n < 3; n++) Render(*s.fx, n);
    EXPECT_TRUE(Matches(Render(*s.fx, 3), [](int x, int y) {
        return y % 2 == 0 && InFieldTarget(x, y) ? Encoded(2, x, y + 4) : Encoded(3, x, y);
    }));
}

}  // namespace
