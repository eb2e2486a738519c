// avxhost end to end: a generated clip with a speck on one frame, patched in
// sequence and out of sequence, checked with FFmpeg's own decoding.
#include <gtest/gtest.h>

#include <string>

#include "cli_run.h"

namespace {

using cli::Quote;
using cli::Shell;

constexpr int kW = 64, kH = 48, kFrameBytes = kW * kH * 4;
// The target: fractions -0.25 .. 0.25 across and down, columns 16 .. 47, rows 12 .. 35.
bool InTarget(int x, int y) { return x >= 16 && x < 48 && y >= 12 && y < 36; }

class SpeckloCli : public ::testing::Test {
protected:
    void SetUp() override {
        dir = cli::Folder(std::string("specklo_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        src = dir + "/src.mkv";
        // Ten frames, a black speck on frame 5.
        cli::Run r = Shell("ffmpeg -v error -y -f lavfi -i testsrc2=size=64x48:rate=25:duration=0.4 -vf "
                      "\"drawbox=x=28:y=20:w=6:h=5:color=black:t=fill:enable='eq(n,5)'\" -c:v ffv1 -pix_fmt bgra " +
                      Quote(src));
        ASSERT_EQ(r.code, 0) << r.out;
        in = cli::DecodeBGRA(src);
        ASSERT_EQ(in.size(), 10u * kFrameBytes);
    }

    cli::Run Render(const std::string& extra, const std::string& out) {
        return Shell(std::string(AVXHOST) + " render " + Quote(SPECKLO_PLUGIN_PATH) + " -i input1=" + Quote(src) +
                     " -i input2=" + Quote(src) + " -o " + Quote(out) +
                     " --keys 0,0.5555555555555556,1 --set source=Field\\ Cache --set ellipse=false"
                     " --set 'target=[-0.25,-0.25,0.25,0.25]' " + extra);
    }

    // Byte of frame n of the source at (x, y), channel c.
    uint8_t Source(int n, int x, int y, int c) const {
        return static_cast<uint8_t>(in[static_cast<size_t>(n) * kFrameBytes + (y * kW + x) * 4 + c]);
    }

    // Compares frame `k` of `out` with what frame n should be: its target
    // from `from` (-1: inverted), the rest its own.
    ::testing::AssertionResult Frame(const std::string& out, int k, int n, int from) const {
        for (int y = 0; y < kH; y++)
            for (int x = 0; x < kW; x++)
                for (int c = 0; c < 4; c++) {
                    uint8_t want = Source(n, x, y, c);
                    if (InTarget(x, y) && from >= 0) want = Source(from, x, y, c);
                    if (InTarget(x, y) && from < 0 && c < 3) want = static_cast<uint8_t>(255 - want);
                    uint8_t got = static_cast<uint8_t>(out[static_cast<size_t>(k) * kFrameBytes + (y * kW + x) * 4 + c]);
                    if (got != want)
                        return ::testing::AssertionFailure() << "frame " << k << " (" << x << ", " << y << ") channel " << c
                                                             << ": " << int(got) << ", expected " << int(want);
                }
        return ::testing::AssertionSuccess();
    }

    std::string dir, src, in;
};

TEST_F(SpeckloCli, InSequenceTheSpeckIsCoveredFromThePreviousFrame) {
    cli::Run r = Render("--set bypass=true,false,true", dir + "/out.mkv");
    ASSERT_EQ(r.code, 0) << r.out;
    std::string out = cli::DecodeBGRA(dir + "/out.mkv");
    ASSERT_EQ(out.size(), in.size());
    EXPECT_TRUE(Frame(out, 4, 4, 4));
    EXPECT_TRUE(Frame(out, 5, 5, 4));
    EXPECT_TRUE(Frame(out, 6, 6, 6));
    // A bypassed key patches too, while the frames come in sequence.
    cli::Run b = Render("", dir + "/bypassed.mkv");
    ASSERT_EQ(b.code, 0) << b.out;
    EXPECT_TRUE(Frame(cli::DecodeBGRA(dir + "/bypassed.mkv"), 5, 5, 4));
}

TEST_F(SpeckloCli, StartingAtTheKeyedFrameTheTargetShowsInverted) {
    cli::Run r = Render("--set bypass=true,false,true --frames 5-7", dir + "/out.mkv");
    ASSERT_EQ(r.code, 0) << r.out;
    std::string out = cli::DecodeBGRA(dir + "/out.mkv");
    ASSERT_EQ(out.size(), 3u * kFrameBytes);
    EXPECT_TRUE(Frame(out, 0, 5, -1));
    EXPECT_TRUE(Frame(out, 1, 6, 6));
}

TEST_F(SpeckloCli, ABypassedKeyRenderedAloneLeavesThePicture) {
    cli::Run r = Render("--frames 5-5", dir + "/out.mkv");
    ASSERT_EQ(r.code, 0) << r.out;
    std::string out = cli::DecodeBGRA(dir + "/out.mkv");
    ASSERT_EQ(out.size(), 1u * kFrameBytes);
    EXPECT_TRUE(Frame(out, 0, 5, 5));
}

}  // namespace
