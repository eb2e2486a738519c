// Quiverel's field history and blend, through the host rendering field by field.
#include <gtest/gtest.h>

#include <vector>

#include "flicker_test_support.h"

namespace {

using avxhost::Picture;
using avxhost::Timeline;
using avxhost::Value;
using flicker_test::At;
using flicker_test::ClipOf;
using flicker_test::Grey;
using flicker_test::MakePicture;
using flicker_test::MakeQuiverel;
using flicker_test::Pixel;
using flicker_test::QuiverelOf;

Timeline Fields(int dominance) {
    Timeline t;
    t.videoType = avxVideo525;
    t.fieldMode = avxFieldModeFields;
    t.dominance = dominance;
    return t;
}

// Frame n: even rows grey 40 n + 10, odd rows grey 40 n + 30; alpha 77.
int Even(int n) { return 40 * n + 10; }
int Odd(int n) { return 40 * n + 30; }
std::vector<Picture> Frames(int count, int w = 6, int h = 4) {
    std::vector<Picture> frames;
    for (int n = 0; n < count; n++)
        frames.push_back(MakePicture(w, h, [n](int, int y) { return Grey(y % 2 ? Odd(n) : Even(n), 77); }));
    return frames;
}

Picture RenderFrame(avxhost::Effect& fx, int frame) {
    Picture out;
    fx.Render(frame, out);
    return out;
}

TEST(Quiverel, BlendWeight) {
    EXPECT_EQ(BlendWeight(50), 127);
    EXPECT_EQ(BlendWeight(49), 124);
    EXPECT_EQ(BlendWeight(0), 0);
}

TEST(Quiverel, BlendIsExactForEveryPairOfBytes) {
    // Every p against every q, in rows wide enough for the vector passes and
    // with a tail after them; channels differ so each is checked on its own.
    const int w = 261, rows = (256 * 256 + w - 1) / w;
    std::vector<uint8_t> p(static_cast<size_t>(w) * rows * 4), q(p.size()), out(p.size());
    for (int i = 0; i < w * rows; i++)
        for (int c = 0; c < 4; c++) {
            const int pair = (i + 4099 * c) & 0xffff;
            p[i * 4 + c] = static_cast<uint8_t>(pair >> 8);
            q[i * 4 + c] = static_cast<uint8_t>(pair & 255);
        }
    for (int a : {0, 1, 64, 124, 126, 127}) {
        std::vector<uint8_t> history = q;
        BlendFields(ImageRef(p.data(), w, rows), ImageRef(history.data(), w, rows), ImageRef(out.data(), w, rows), w,
                    rows, a, true);
        for (size_t i = 0; i < p.size(); i++) {
            const int pv = p[i], qv = q[i];
            const int expected = i % 4 == 3 ? 255 : a == 127 ? (pv + qv) >> 1 : (a * pv + (255 - a) * qv) / 255;
            ASSERT_EQ(out[i], expected) << "a " << a << " p " << pv << " q " << qv << " byte " << i;
            ASSERT_EQ(history[i], pv) << "the input becomes the history";
        }
    }
}

TEST(Quiverel, EachFieldMixesWithTheOneBefore) {
    auto fx = MakeQuiverel();
    fx->AttachClip("input", ClipOf(Frames(4)));
    fx->SetTimeline(Fields(avxFieldOdd));
    // Frame 0: the first field has no history and passes through, alpha and all;
    // the second averages with it: (30 + 10) >> 1 = 20.
    Picture out = RenderFrame(*fx, 0);
    EXPECT_EQ(At(out, 0, 0), Grey(Even(0), 77));
    EXPECT_EQ(At(out, 0, 1), Grey(20));
    // Frame 1 follows: its top field with frame 0's bottom, (50 + 30) >> 1; then (70 + 50) >> 1.
    out = RenderFrame(*fx, 1);
    EXPECT_EQ(At(out, 5, 2), Grey(40));
    EXPECT_EQ(At(out, 5, 3), Grey(60));
    EXPECT_EQ(QuiverelOf(*fx)->LastField(), 3);

    // Blend 49: (124 p + 131 q) / 255; frame 2 top (90) after frame 1 bottom (70): 20330 / 255 = 79.7.
    fx->SetValue("blend", Value::Number(49));
    out = RenderFrame(*fx, 2);
    EXPECT_EQ(At(out, 0, 0), Grey(79));
    // Blend 0: the previous field itself.
    fx->SetValue("blend", Value::Number(0));
    out = RenderFrame(*fx, 3);
    EXPECT_EQ(At(out, 0, 0), Grey(Odd(2)));
}

TEST(Quiverel, DominanceDecidesWhichFieldComesFirst) {
    auto fx = MakeQuiverel();
    fx->AttachClip("input", ClipOf(Frames(2)));
    fx->SetTimeline(Fields(avxFieldEven));
    // The bottom field is first and passes through; the top mixes with it.
    Picture out = RenderFrame(*fx, 0);
    EXPECT_EQ(At(out, 0, 1), Grey(Odd(0), 77));
    EXPECT_EQ(At(out, 0, 0), Grey(20));
}

TEST(Quiverel, JumpsStartANewHistory) {
    auto fx = MakeQuiverel();
    fx->AttachClip("input", ClipOf(Frames(6)));
    fx->SetTimeline(Fields(avxFieldOdd));
    RenderFrame(*fx, 2);
    // Backwards: the history is dropped, the first field passes through.
    Picture out = RenderFrame(*fx, 1);
    EXPECT_EQ(At(out, 0, 0), Grey(Even(1), 77));
    EXPECT_EQ(At(out, 0, 1), Grey((Odd(1) + Even(1)) >> 1));
    // Forwards by more than a field: passes through, the next field blends.
    out = RenderFrame(*fx, 4);
    EXPECT_EQ(At(out, 0, 0), Grey(Even(4), 77));
    EXPECT_EQ(At(out, 0, 1), Grey((Odd(4) + Even(4)) >> 1));
}

TEST(Quiverel, WholeFramesPassThroughAndKeepTheHistory) {
    auto fx = MakeQuiverel();
    auto clip = ClipOf(Frames(4));
    fx->AttachClip("input", clip);
    fx->SetTimeline(Fields(avxFieldOdd));
    RenderFrame(*fx, 0);
    const auto stored = QuiverelOf(*fx)->Stored();
    for (int mode : {avxFieldModeFrames, avxFieldModeInterlaced}) {
        Timeline t = Fields(avxFieldOdd);
        t.fieldMode = mode;
        fx->SetTimeline(t);
        EXPECT_EQ(RenderFrame(*fx, 2).pixels, clip->Frame(2)->pixels);
        EXPECT_EQ(QuiverelOf(*fx)->LastField(), 1);
        EXPECT_EQ(QuiverelOf(*fx)->Stored(), stored);
    }
    // Back to fields: frame 1 follows frame 0's history.
    fx->SetTimeline(Fields(avxFieldOdd));
    EXPECT_EQ(At(RenderFrame(*fx, 1), 0, 0), Grey((Even(1) + Odd(0)) >> 1));
}

TEST(Quiverel, ATallerFieldAfterAShorterOneHasItsLastRowWritten) {
    // Five rows: the bottom field (rows 1, 3) comes first and has two rows,
    // the top field (rows 0, 2, 4) three. Its last row has nothing to mix
    // with and passes through instead of staying as the host cleared it.
    auto fx = MakeQuiverel();
    fx->AttachClip("input", ClipOf(Frames(2, 6, 5)));
    fx->SetTimeline(Fields(avxFieldEven));
    for (int frame = 0; frame < 2; frame++) {
        Picture out = RenderFrame(*fx, frame);
        EXPECT_EQ(At(out, 0, 0), Grey((Even(frame) + Odd(frame)) >> 1)) << frame;
        EXPECT_EQ(At(out, 3, 4), Grey(Even(frame), 77)) << frame;
    }
}

TEST(Quiverel, ASizeChangeIsAJump) {
    auto fx = MakeQuiverel();
    fx->AttachClip("input", ClipOf(Frames(4, 6, 4)));
    fx->SetTimeline(Fields(avxFieldOdd));
    RenderFrame(*fx, 0);
    // The next frame comes from a wider clip: no blending with the narrower
    // field, which would be read beyond its rows.
    fx->AttachClip("input", ClipOf(Frames(4, 20, 4)));
    Picture out = RenderFrame(*fx, 1);
    EXPECT_EQ(At(out, 19, 0), Grey(Even(1), 77));
    EXPECT_EQ(At(out, 19, 1), Grey((Odd(1) + Even(1)) >> 1));
    // And from a taller one, by more than a row.
    fx->AttachClip("input", ClipOf(Frames(4, 20, 12)));
    out = RenderFrame(*fx, 2);
    EXPECT_EQ(At(out, 0, 0), Grey(Even(2), 77));
    EXPECT_EQ(At(out, 0, 11), Grey((Odd(2) + Even(2)) >> 1));
}

TEST(Quiverel, HasNoWindow) {
    auto fx = MakeQuiverel();
    fx->AttachClip("input", ClipOf(Frames(1)));
    avxhost::UIResult ui = fx->ShowUI({});
    EXPECT_FALSE(ui.ok);
    EXPECT_TRUE(ui.dialogs.empty());
}

}  // namespace
