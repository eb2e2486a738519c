// Rendering through the host: which source pictures end up in the output.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "error.h"
#include "first_render.h"
#include "tempix_test_support.h"

namespace {

using avxhost::Picture;
using avxhost::Timeline;
using avxhost::Value;
using tempix_test::Contains;
using tempix_test::EncodedClip;
using tempix_test::MakePicture;
using tempix_test::MakeTempix;
using tempix_test::Pixel;

Timeline Progressive() {
    Timeline t;
    t.videoType = avxVideoProgressive;
    t.fieldMode = avxFieldModeFrames;
    return t;
}

Timeline Interlaced(int dominance, int fieldMode = avxFieldModeFields) {
    Timeline t;
    t.videoType = avxVideo525;
    t.fieldMode = fieldMode;
    t.dominance = dominance;
    return t;
}

bool SamePicture(const Picture& a, const Picture& b) {
    return a.width == b.width && a.height == b.height && a.pixels == b.pixels;
}

TEST(TempixRender, ProgressiveAtFullSpeedShowsEverySourceFrame) {
    // Progressive positions count frames: frame n of the output is frame n of
    // the source in every input and output cadence that does not convert 3:2.
    auto clip = EncodedClip(8);
    for (int input : {0, 1, 3, 4})
        for (int output = 0; output <= 1; output++) {
            auto fx = MakeTempix();
            fx->AttachClip("input", clip);
            fx->SetTimeline(Progressive());
            fx->SetValue("inputMode", Value::List(input));
            fx->SetValue("outputMode", Value::List(output));
            for (int n = 0; n < 8; n++) {
                Picture out;
                fx->Render(n, out);
                ASSERT_TRUE(SamePicture(out, *clip->Frame(n)))
                    << "input " << input << " output " << output << " frame " << n;
            }
        }
}

TEST(TempixRender, InterlacedAtFullSpeedShowsEverySourceFrame) {
    auto clip = EncodedClip(6);
    for (int dominance : {0, 1})
        for (int deinterlace = 0; deinterlace <= 3; deinterlace++)
            for (int fieldMode : {avxFieldModeFrames, avxFieldModeInterlaced, avxFieldModeFields}) {
                auto fx = MakeTempix();
                fx->AttachClip("input", clip);
                fx->SetTimeline(Interlaced(dominance, fieldMode));
                fx->SetValue("deinterlace", Value::List(deinterlace));
                for (int n = 0; n < 6; n++) {
                    Picture out;
                    fx->Render(n, out);
                    ASSERT_TRUE(SamePicture(out, *clip->Frame(n)))
                        << "dominance " << dominance << " deinterlace " << deinterlace
                        << " field mode " << fieldMode << " frame " << n;
                }
            }
}

// Green of every row of the output's first column.
std::vector<int> GreenRows(const Picture& p) {
    std::vector<int> g;
    for (int y = 0; y < p.height; y++) g.push_back(p.Pixel(0, y)[1]);
    return g;
}

TEST(TempixRender, HalfSpeedBringsFieldsOntoTheRenderedLines) {
    // 50 %, top field first. Output frame 3 shows source field 3 (frame 1,
    // bottom rows 1, 3, ... 11) in both fields; frame 2 shows field 2 (frame 1,
    // top rows 0, 2, ... 10). Source green is the row number.
    struct Case {
        int deinterlace;
        int frame;
        std::vector<int> green;
    } cases[] = {
        // Unshifted: each output line pair repeats one source line.
        {0, 3, {1, 1, 3, 3, 5, 5, 7, 7, 9, 9, 11, 11}},
        {0, 2, {0, 0, 2, 2, 4, 4, 6, 6, 8, 8, 10, 10}},
        // TapeSim shifts the other field up a line on the dominant field only.
        {1, 3, {3, 1, 5, 3, 7, 5, 9, 7, 11, 9, 11, 11}},
        {1, 2, {0, 0, 2, 2, 4, 4, 6, 6, 8, 8, 10, 10}},
        // Interpolated: the top lines from the bottom field lie between two of
        // its lines (the first copies its neighbour); on a ramp that is exact.
        {2, 3, {1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        {2, 2, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 10}},
    };
    for (const auto& c : cases) {
        auto fx = MakeTempix();
        fx->AttachClip("input", EncodedClip(6));
        fx->SetTimeline(Interlaced(0));
        fx->SetValue("speed", Value::Number(50));
        fx->SetValue("deinterlace", Value::List(c.deinterlace));
        Picture out;
        fx->Render(c.frame, out);
        EXPECT_EQ(GreenRows(out), c.green) << "deinterlace " << c.deinterlace << " frame " << c.frame;
        EXPECT_EQ(out.Pixel(3, 4)[0], 10) << "all from source frame 1";
    }
}

TEST(TempixRender, ConsoleShowsThePlan) {
    auto fx = MakeTempix();
    fx->AttachClip("input", EncodedClip(6));
    fx->SetTimeline(Interlaced(0));
    fx->SetValue("speed", Value::Number(50));
    fx->SetValue("deinterlace", Value::List(2));
    Picture out;
    fx->Render(3, out);
    const auto& console = fx->Console();
    // Top field: source field 3 (1.5 frames in), from the other parity.
    EXPECT_TRUE(Contains(console, "GenerateOutput(time=0.6) srcTime=1.5, #images=1\n"));
    EXPECT_TRUE(Contains(console, "\t#0: frame=1 level=1 second=1 interp=1 [00:00:00:01.2]\n"));
    // Bottom field: 3.5 snaps down to field 3, its own parity.
    EXPECT_TRUE(Contains(console, "GenerateOutput(time=0.6) srcTime=1.75, #images=1\n"));
    EXPECT_TRUE(Contains(console, "\t#0: frame=1 level=1 second=1 interp=0 [00:00:00:01.2]\n"));
}

TEST(TempixRender, InterpolateAllSoftensFieldsOfTheRightParity) {
    auto fx = MakeTempix();
    // Rows 0, 10, 20, ... : every field line is 20 apart from its neighbours.
    std::vector<Picture> frames;
    for (int n = 0; n < 3; n++)
        frames.push_back(MakePicture(4, 8, [](int, int y) { return tempix_test::Grey(10 * y); }));
    fx->AttachClip("input", std::make_shared<avxhost::MemoryClip>(std::move(frames)));
    fx->SetTimeline(Interlaced(0));
    fx->SetValue("deinterlace", Value::List(2));
    fx->SetValue("interpAll", Value::Flag(true));
    Picture out;
    fx->Render(1, out);
    // Top field 0, 20, 40, 60: (3*0 + 0 + 20)/5 = 4; (60 + 4 + 40)/5 = 20;
    // (120 + 20 + 60)/5 = 40; (180 + 40 + 60)/5 = 56.
    EXPECT_EQ(GreenRows(out), (std::vector<int>{4, 14, 20, 30, 40, 50, 56, 66}));
}

TEST(TempixRender, BlendingMixesNeighbouringFrames) {
    // Progressive input at 50 %: output frame 1 is half source frame 0 and
    // half source frame 1.
    auto fx = MakeTempix();
    fx->AttachClip("input", EncodedClip(8));
    fx->SetTimeline(Progressive());
    fx->SetValue("inputMode", Value::List(1));
    fx->SetValue("speed", Value::Number(50));
    fx->SetValue("blending", Value::Flag(true));
    Picture out;
    fx->Render(1, out);
    EXPECT_EQ(out.Pixel(2, 7)[0], 0 / 2 + 10 / 2);
    EXPECT_EQ(out.Pixel(2, 7)[1], 7 / 2 + 7 / 2);
    EXPECT_EQ(out.Pixel(2, 7)[2], 50);
    EXPECT_EQ(out.Pixel(2, 7)[3], 0);  // alpha is not blended
    const auto& console = fx->Console();
    EXPECT_TRUE(Contains(console, "GenerateOutput(time=0.142857) srcTime=0.5, #images=2\n"));
    EXPECT_TRUE(Contains(console, "\t#0: frame=0 level=0.5 second=0 interp=1 [00:00:00:00.1]\n"));
    EXPECT_TRUE(Contains(console, "\t#1: frame=1 level=0.5 second=0 interp=1 [00:00:00:01.1]\n"));
}

TEST(TempixRender, StrobeBlendingMovesTowardsTheNextSample) {
    // Strobe 4 at 100 %: samples at frames 0, 4, 8; frame 5 is a quarter of the
    // way from sample 4 to sample 8.
    auto fx = MakeTempix();
    fx->AttachClip("input", EncodedClip(12));
    fx->SetTimeline(Progressive());
    fx->SetValue("inputMode", Value::List(1));
    fx->SetValue("strobe", Value::Number(4));
    Picture out;
    fx->Render(5, out);
    EXPECT_EQ(out.Pixel(0, 0)[0], 40) << "without blending the sample holds";
    fx->SetValue("blending", Value::Flag(true));
    fx->Render(5, out);
    EXPECT_EQ(out.Pixel(0, 0)[0], 40 * 3 / 4 + 80 / 4);
}

TEST(TempixRender, AfterTheEndAndOverTheLimits) {
    // Eleven frames, keys at 0, 0.5 and 1 with only the first two on the
    // path: frames 0 .. 5 play, then the rules take over.
    auto run = [](int afterEnd, int overLimits, int frame) {
        auto fx = MakeTempix();
        fx->AttachClip("input", EncodedClip(11));
        fx->SetTimeline(Progressive());
        fx->SetKeyframes({0.0, 0.5, 1.0});
        fx->SetValueAt("order", 0, Value::Number(1));
        fx->SetValueAt("order", 1, Value::Number(2));
        fx->SetValueAt("order", 2, Value::Number(0));
        fx->SetValue("afterEnd", Value::List(afterEnd));
        fx->SetValue("overLimits", Value::List(overLimits));
        Picture out;
        fx->Render(frame, out);
        return out;
    };
    Picture black = run(0, 0, 7);
    EXPECT_EQ(black.pixels, std::vector<uint8_t>(black.pixels.size(), 0));
    // Black after the end is position -1, which "Freeze" over the limits
    // turns into the first frame: a picture (green is the row), from frame 0.
    Picture first = run(0, 1, 7);
    EXPECT_EQ(first.Pixel(0, 3)[0], 0);
    EXPECT_EQ(first.Pixel(0, 3)[1], 3);
    EXPECT_EQ(run(1, 0, 7).Pixel(0, 0)[0], 50) << "freeze on the last key";
    EXPECT_EQ(run(2, 0, 10).Pixel(0, 0)[0], 100) << "hold speed carries on at 100 %";
    EXPECT_EQ(run(4, 0, 8).Pixel(0, 0)[0], 20) << "loop of six frames";
    // Ping-pong turns back from the frame before the last key: 4, 3, ...
    EXPECT_EQ(run(5, 0, 6).Pixel(0, 0)[0], 40);
    EXPECT_EQ(run(5, 0, 7).Pixel(0, 0)[0], 30);
}

TEST(TempixRender, AdaptiveWeavesStillPicturesAndKeepsMovingOnesInterpolated) {
    // A picture no interpolation can rebuild: rows alternate in steps.
    auto still = [](int, int y) { return tempix_test::Grey((y * 37) % 200); };
    std::vector<Picture> frames;
    for (int n = 0; n < 5; n++) frames.push_back(MakePicture(24, 20, still));
    auto clip = std::make_shared<avxhost::MemoryClip>(std::move(frames));
    auto render = [&](int deinterlace, int frame, std::vector<std::string>* console = nullptr) {
        auto fx = MakeTempix();
        fx->AttachClip("input", clip);
        fx->SetTimeline(Interlaced(0));
        fx->SetValue("reverseFields", Value::Flag(true));  // every field from the other parity
        fx->SetValue("deinterlace", Value::List(deinterlace));
        Picture out;
        fx->Render(frame, out);
        if (console) *console = fx->Console();
        return out;
    };
    std::vector<std::string> console;
    Picture adaptive = render(3, 2, &console);
    Picture interpolated = render(2, 2);
    EXPECT_FALSE(SamePicture(interpolated, *clip->Frame(2)));
    // Still: the mask is empty and the real lines of the neighbouring field come back.
    for (int y = 0; y < 20; y++)
        EXPECT_EQ(adaptive.Pixel(5, y)[0], (y * 37) % 200) << y;
    EXPECT_TRUE(Contains(console, "\tAdaptive: comparing frame 2.Odd with 3.Odd (Odd is dominant)\n"));
    EXPECT_TRUE(Contains(console, "\tAdaptive: comparing frame 1.Even with 2.Even (Odd is dominant)\n"));

    // At frame 0 the missing earlier field is the interpolated picture itself.
    render(3, 0, &console);
    EXPECT_TRUE(Contains(console, "\tAdaptive: comparing frame -1.Even with 0.Even (Odd is dominant)\n"));

    // Every frame different everywhere: too much motion, interpolation stays.
    std::vector<Picture> moving;
    for (int n = 0; n < 5; n++)
        moving.push_back(MakePicture(24, 20, [n](int x, int y) {
            return tempix_test::Grey((x * 11 + y * 37 + n * 90) % 256);
        }));
    clip = std::make_shared<avxhost::MemoryClip>(std::move(moving));
    EXPECT_TRUE(SamePicture(render(3, 2), render(2, 2)));
}

TEST(TempixRender, ThreeTwoInputToProgressiveRemovesThePulldown) {
    // Film frames A B C D ... (blue 10 * film) pulled down top field first as
    // A A B B B C C D D D: frames AA BB BC CD DD. The detector calls that
    // phase 4, stored as 5. Output frame f then shows film trunc(0.8 f + 0.5)
    // in both fields.
    const int film[][2] = {{0, 0}, {1, 1}, {1, 2}, {2, 3}, {3, 3}};
    std::vector<Picture> frames;
    for (int n = 0; n < 15; n++) {
        int group = n / 5, k = n % 5;
        frames.push_back(MakePicture(8, 8, [&](int, int y) {
            int f = 4 * group + film[k][y % 2];
            return Pixel{static_cast<uint8_t>(10 * f), static_cast<uint8_t>(y), 0, 255};
        }));
    }
    auto fx = MakeTempix();
    fx->AttachClip("input", std::make_shared<avxhost::MemoryClip>(std::move(frames)));
    fx->SetTimeline(Interlaced(0));
    fx->SetValue("inputMode", Value::List(2));
    fx->SetValue("outputMode", Value::List(1));
    fx->SetInstanceData({'5', ',', '0', 0});
    for (int f = 0; f < 15; f++) {
        Picture out;
        fx->Render(f, out);
        int expected = static_cast<int>(0.8 * f + 0.5);
        for (int y = 0; y < 8; y++) EXPECT_EQ(out.Pixel(0, y)[0], 10 * expected) << "frame " << f << " row " << y;
    }
}

class FailingClip : public avxhost::Clip {
public:
    int Width() const override { return 8; }
    int Height() const override { return 4; }
    int FrameCount() const override { return 3; }
    std::shared_ptr<const Picture> Frame(int n) override {
        if (n == 0) return std::make_shared<Picture>(8, 4);  // the host's own fetch of the pass
        throw avxhost::Error("the disk went away");
    }
};

TEST(TempixRender, AFailedFetchFailsTheRender) {
    auto fx = MakeTempix();
    fx->AttachClip("input", std::make_shared<FailingClip>());
    fx->SetTimeline(Progressive());
    // The path starts at the last key: frame 0 shows source frame 2.
    fx->SetValueAt("order", 0, Value::Number(2));
    fx->SetValueAt("order", 1, Value::Number(1));
    Picture out;
    EXPECT_THROW(fx->Render(0, out), avxhost::EffectFailed);
}

TEST(TempixRender, TinyClipsAndOddKeysGiveDefinedPictures) {
    // Every cadence, deinterlace mode and end rule on one- and two-frame
    // clips, with zero and negative speeds, keys at one time and play orders
    // with gaps and repeats: each frame renders and nothing reads outside.
    const std::vector<std::vector<double>> keyTimes = {{0.0, 1.0}, {0.0, 0.0, 1.0}, {0.5, 0.5}};
    const std::vector<std::vector<double>> speeds = {{0, 0, 0}, {-100, 300, -50}, {10000, -10000, 0}};
    const std::vector<std::vector<double>> orders = {{1, 1, 1}, {5, 0, 9}, {2, 1, 2}};
    for (int frames : {1, 2})
        for (bool interlaced : {false, true})
            for (int input = 0; input <= 4; input++)
                for (int output = 0; output <= 2; output++)
                    for (size_t k = 0; k < keyTimes.size(); k++) {
                        auto fx = MakeTempix();
                        fx->AttachClip("input", EncodedClip(frames, 6, 5));
                        fx->SetTimeline(interlaced ? Interlaced(1) : Progressive());
                        fx->SetKeyframes(keyTimes[k]);
                        for (size_t i = 0; i < keyTimes[k].size(); i++) {
                            fx->SetValueAt("speed", static_cast<int>(i), Value::Number(speeds[k][i]));
                            fx->SetValueAt("order", static_cast<int>(i), Value::Number(orders[k][i]));
                            fx->SetValueAt("hold", static_cast<int>(i), Value::Number(i == 0 ? 3 : 0));
                        }
                        fx->SetValue("inputMode", Value::List(input));
                        fx->SetValue("outputMode", Value::List(output));
                        fx->SetValue("deinterlace", Value::List((input + output + static_cast<int>(k)) % 4));
                        fx->SetValue("afterEnd", Value::List((input + static_cast<int>(k)) % 6));
                        fx->SetValue("overLimits", Value::List(output % 4));
                        fx->SetValue("blending", Value::Flag(k == 1));
                        fx->SetInstanceData({static_cast<uint8_t>('0' + input), ',', '2', 0});
                        for (int n = 0; n < frames; n++) {
                            Picture out;
                            ASSERT_NO_THROW(fx->Render(n, out))
                                << frames << " frames, input " << input << " output " << output << " keys " << k;
                        }
                    }
}

}  // namespace
