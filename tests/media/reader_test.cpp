// Reading clips: what a clip says about itself, its pixels against ffmpeg's
// own decode, random access against sequential reading, and the messages for
// inputs that cannot be read.
#include <algorithm>
#include <fstream>
#include <random>

#include <gtest/gtest.h>

#include "error.h"
#include "ffmpeg_tool.h"
#include "reader.h"

namespace avxhost {
namespace {

using test::Ffmpeg;
using test::FfmpegFrames;
using test::TestFolder;

// The frames of a clip read in order, as the reference for other orders.
std::vector<Picture> ReadAll(Clip& clip) {
    std::vector<Picture> frames;
    for (int n = 0; n < clip.FrameCount(); ++n)
        frames.push_back(*clip.Frame(n));
    return frames;
}

void ExpectSamePictures(const std::vector<Picture>& got, const std::vector<Picture>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t n = 0; n < got.size(); ++n) {
        ASSERT_EQ(got[n].width, want[n].width) << "frame " << n;
        ASSERT_EQ(got[n].height, want[n].height) << "frame " << n;
        auto diff = std::mismatch(got[n].pixels.begin(), got[n].pixels.end(), want[n].pixels.begin());
        ASSERT_TRUE(diff.first == got[n].pixels.end())
            << "frame " << n << " differs at byte " << (diff.first - got[n].pixels.begin());
    }
}

struct ClipCase {
    const char* what;
    const char* ffmpegArgs;  // makes MEDIA in the test folder; empty for generated sources
    const char* media;
    int width, height, frames;
    Rational rate;
    int fieldOrder;
};

void PrintTo(const ClipCase& c, std::ostream* os) { *os << c.what; }

class ClipProperties : public testing::TestWithParam<ClipCase> {};

TEST_P(ClipProperties, SizeCountRateAndFieldOrderComeFromTheStream) {
    const ClipCase& c = GetParam();
    std::string folder = TestFolder();
    std::string media = c.media;
    if (*c.ffmpegArgs) {
        media = folder + "/" + c.media;
        Ffmpeg(std::string(c.ffmpegArgs) + " '" + media + "'");
    }
    auto clip = OpenClip(media);
    EXPECT_EQ(clip->Width(), c.width);
    EXPECT_EQ(clip->Height(), c.height);
    EXPECT_EQ(clip->FrameCount(), c.frames);
    EXPECT_EQ(clip->Rate().num, c.rate.num);
    EXPECT_EQ(clip->Rate().den, c.rate.den);
    EXPECT_EQ(clip->FieldOrder(), c.fieldOrder);
    EXPECT_EQ(clip->Name(), media);
    // The last frame is there and decodes at the clip's size.
    auto last = clip->Frame(c.frames - 1);
    EXPECT_EQ(last->width, c.width);
    EXPECT_EQ(last->height, c.height);
}

// Frame counts worked by hand: a source of D seconds at rate R has the frames
// starting before D, ceil(D * R) of them.
INSTANTIATE_TEST_SUITE_P(
    Media, ClipProperties,
    testing::Values(
        // 1 s at 29.97: 29.97 -> 30 frames.
        ClipCase{"lavfi", "", "lavfi:testsrc2=size=64x48:rate=30000/1001:duration=1", 64, 48, 30, {30000, 1001}, -1},
        // 2 s at 25, flagged bottom field first.
        ClipCase{"mkv_bff", "-f lavfi -i testsrc2=size=72x40:rate=25:duration=2 -c:v ffv1 -field_order bb",
                 "bff.mkv", 72, 40, 50, {25, 1}, 1},
        ClipCase{"mkv_tff", "-f lavfi -i testsrc2=size=72x40:rate=25:duration=1 -c:v ffv1 -field_order tt",
                 "tff.mkv", 72, 40, 25, {25, 1}, 0},
        // 3 s at 24 with B-frames: 72 frames, shown in another order than stored.
        ClipCase{"mp4_bframes",
                 "-f lavfi -i testsrc2=size=96x64:rate=24:duration=3 -c:v libx264 -g 12 -bf 3 -pix_fmt yuv420p",
                 "bframes.mp4", 96, 64, 72, {24, 1}, -1},
        // x264 flags its frames bottom field first; the MP4 label says otherwise
        // (tt). The codec's own flags are the truth.
        ClipCase{"mp4_coded_bff",
                 "-f lavfi -i testsrc2=size=64x48:rate=25:duration=0.4 -vf setfield=bff -c:v libx264 "
                 "-flags +ildct+ilme",
                 "coded_bff.mp4", 64, 48, 10, {25, 1}, 1},
        // An image sequence: 7 pictures at FFmpeg's default 25 frames a second.
        ClipCase{"png_sequence", "-f lavfi -i testsrc2=size=40x30:rate=25 -frames:v 7", "%03d.png", 40, 30, 7,
                 {25, 1}, -1},
        // Numbered from a timecode (01:00:00:00 at 24 fps), far past where FFmpeg looks by itself.
        ClipCase{"sequence_from_86400", "-f lavfi -i testsrc2=size=40x30:rate=25 -frames:v 3 -start_number 86400",
                 "tc%07d.png", 40, 30, 3, {25, 1}, -1}),
    [](const testing::TestParamInfo<ClipCase>& info) { return std::string(info.param.what); });

TEST(ClipSize, ScalesToTheAskedSizeKeepingTheShapeWhenOneSideIsGiven) {
    const std::string source = "lavfi:testsrc2=size=64x48:rate=25:duration=0.2";
    struct {
        int width, height, wantWidth, wantHeight;
    } cases[] = {
        {32, 0, 32, 24},   // 48 * 32 / 64
        {0, 36, 48, 36},   // 64 * 36 / 48
        {20, 20, 20, 20},  // both given: exactly that
        {0, 0, 64, 48},    // neither: the source's own
    };
    for (const auto& c : cases) {
        auto clip = OpenClip(source, {c.width, c.height});
        EXPECT_EQ(clip->Width(), c.wantWidth);
        EXPECT_EQ(clip->Height(), c.wantHeight);
        auto frame = clip->Frame(0);
        EXPECT_EQ(frame->width, c.wantWidth);
        EXPECT_EQ(frame->height, c.wantHeight);
    }
}

TEST(ClipPixels, LosslessSourcesMatchFfmpegsOwnDecodeExactly) {
    std::string folder = TestFolder();
    // Alpha that varies, kept by FFV1; and an RGB picture sequence without alpha.
    Ffmpeg("-f lavfi -i testsrc2=size=50x30:rate=25:duration=0.4 "
           "-vf \"format=rgba,geq=r='r(X,Y)':g='g(X,Y)':b='b(X,Y)':a='X*5+Y'\" -c:v ffv1 -pix_fmt bgra '" +
           folder + "/alpha.mkv'");
    Ffmpeg("-f lavfi -i testsrc2=size=64x32:rate=25 -vf scale=33:17 -frames:v 4 '" + folder + "/rgb%02d.png'");
    for (const auto& [media, w, h] : {std::tuple<std::string, int, int>{folder + "/alpha.mkv", 50, 30},
                                      {folder + "/rgb%02d.png", 33, 17}}) {
        SCOPED_TRACE(media);
        auto clip = OpenClip(media);
        ExpectSamePictures(ReadAll(*clip), FfmpegFrames(media, w, h));
    }
}

TEST(ClipPixels, YuvIsTurnedIntoRgbWithTheMatrixTheStreamIsTaggedWith) {
    std::string folder = TestFolder();
    // A flat colour (R 0x30, G 0x60, B 0xA0) put into YUV with each matrix and
    // tagged with it must come back as the same colour, give or take rounding.
    for (const char* matrix : {"bt601", "bt709"}) {
        SCOPED_TRACE(matrix);
        std::string media = folder + "/" + matrix + ".mkv";
        const char* tag = std::string(matrix) == "bt709" ? "bt709" : "smpte170m";
        Ffmpeg(std::string("-f lavfi -i color=c=0x3060A0:size=32x32:rate=25:duration=0.2 ") +
               "-vf scale=out_color_matrix=" + matrix + ":out_range=tv,format=yuv444p -colorspace " + tag +
               " -color_range tv -c:v ffv1 '" + media + "'");
        auto clip = OpenClip(media);
        auto frame = clip->Frame(0);
        for (int y : {0, 16, 31}) {
            for (int x : {0, 16, 31}) {
                const uint8_t* p = frame->Pixel(x, y);
                EXPECT_NEAR(p[0], 0xA0, 2) << x << "," << y;
                EXPECT_NEAR(p[1], 0x60, 2) << x << "," << y;
                EXPECT_NEAR(p[2], 0x30, 2) << x << "," << y;
                EXPECT_EQ(p[3], 255) << "no alpha in the source: opaque";
            }
        }
    }
}

// Each field red on the top field's rows and blue on the bottom's, chroma
// sampled per field as interlaced 4:2:0 is. Read whole, or scaled to half
// height, the rows must keep their own field's colour: mixing fields would
// give purple. At 54 lines (like 486) the bottom field has one chroma row
// fewer than its 27 lines need; its last line takes the field's last chroma
// row, never the bytes past the plane.
class InterlacedHeights : public ::testing::TestWithParam<int> {};

TEST_P(InterlacedHeights, InterlacedFramesAreConvertedAndScaledOneFieldAtATime) {
    const int height = GetParam();
    std::string folder = TestFolder();
    const std::string media = folder + "/fields" + std::to_string(height) + ".mkv";
    // BT.601 limited range: red is Y 81, Cb 90, Cr 240; blue is Y 41, Cb 240, Cr 110.
    Ffmpeg("-f lavfi -i color=c=black:s=64x" + std::to_string(height) + ":d=0.2 -vf \"format=yuv444p,"
           "geq=lum='if(mod(Y\\,2)\\,41\\,81)':cb='if(mod(Y\\,2)\\,240\\,90)':cr='if(mod(Y\\,2)\\,110\\,240)',"
           "scale=interl=1,format=yuv420p\" -c:v ffv1 -field_order tt '" + media + "'");
    for (const OpenOptions& size : {OpenOptions{0, 0}, OpenOptions{64, height / 2}}) {
        SCOPED_TRACE(size.height);
        auto clip = OpenClip(media, size);
        ASSERT_EQ(clip->FieldOrder(), 0);
        auto frame = clip->Frame(0);
        for (int y = 0; y < frame->height; ++y) {
            const uint8_t* p = frame->Pixel(frame->width / 2, y);
            const int wantBlue = y % 2 ? 255 : 0, wantRed = y % 2 ? 0 : 255;
            EXPECT_NEAR(p[0], wantBlue, 3) << "row " << y;
            EXPECT_NEAR(p[1], 0, 3) << "row " << y;
            EXPECT_NEAR(p[2], wantRed, 3) << "row " << y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(ClipPixels, InterlacedHeights, ::testing::Values(48, 54));

// Out-of-order requests (retiming, field caches) must give what reading in
// order gives; for the B-frame file this goes through seeks, for the
// generated source through reading it again from the start.
TEST(ClipRandomAccess, AnyOrderGivesTheSamePicturesAsReadingInOrder) {
    std::string folder = TestFolder();
    const std::string mp4 = folder + "/gop.mp4";
    Ffmpeg("-f lavfi -i testsrc2=size=96x64:rate=24:duration=3 -c:v libx264 -g 12 -bf 3 -pix_fmt yuv420p '" +
           mp4 + "'");
    for (const std::string& media : {mp4, std::string("lavfi:testsrc2=size=48x32:rate=25:duration=1.2")}) {
        SCOPED_TRACE(media);
        std::vector<Picture> inOrder = ReadAll(*OpenClip(media));
        const int count = static_cast<int>(inOrder.size());

        std::vector<int> order;
        for (int n = count - 1; n >= 0; --n)
            order.push_back(n);
        std::vector<int> shuffled(order);
        std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));
        order.insert(order.end(), shuffled.begin(), shuffled.end());

        auto clip = OpenClip(media);
        for (int n : order) {
            auto frame = clip->Frame(n);
            ASSERT_TRUE(frame->pixels == inOrder[n].pixels) << "frame " << n;
        }
    }
}

// Renders ask in order, or nearly: a field cache steps back one and ahead
// one, a slow motion asks each frame several times. Every frame is decoded
// once; reading backwards costs a bounded number of decodes per frame.
TEST(ClipRandomAccess, NearSequentialRequestsDecodeEachFrameOnce) {
    std::string folder = TestFolder();
    const std::string mp4 = folder + "/gop.mp4";
    Ffmpeg("-f lavfi -i testsrc2=size=96x64:rate=24:duration=3 -c:v libx264 -g 12 -bf 3 -pix_fmt yuv420p '" +
           mp4 + "'");
    const int count = 72;

    auto inOrder = OpenClip(mp4);
    for (int n = 0; n < count; ++n)
        inOrder->Frame(n);
    EXPECT_EQ(MediaReadStats(*inOrder).decoded, count);

    auto fields = OpenClip(mp4);
    for (int n = 0; n < count; ++n) {
        fields->Frame(n);
        if (n > 0)
            fields->Frame(n - 1);
        if (n + 1 < count)
            fields->Frame(n + 1);
    }
    EXPECT_EQ(MediaReadStats(*fields).decoded, count);

    // 40 % speed: output frame t shows source frames t * 2 / 5 and the next.
    auto slow = OpenClip(mp4);
    for (int t = 0; t * 2 / 5 + 1 < count; ++t) {
        slow->Frame(t * 2 / 5);
        slow->Frame(t * 2 / 5 + 1);
    }
    EXPECT_EQ(MediaReadStats(*slow).decoded, count);

    auto backwards = OpenClip(mp4);
    for (int n = count - 1; n >= 0; --n)
        backwards->Frame(n);
    EXPECT_LE(MediaReadStats(*backwards).decoded, 4 * count);
    EXPECT_EQ(MediaReadStats(*backwards).reopens, 0);
}

TEST(ClipFrames, AFrameOutsideTheClipIsAnError) {
    auto clip = OpenClip("lavfi:testsrc2=size=16x16:rate=10:duration=0.5");
    ASSERT_EQ(clip->FrameCount(), 5);
    for (int n : {-1, 5, 1000}) {
        try {
            clip->Frame(n);
            ADD_FAILURE() << "frame " << n << " was given";
        } catch (const Error& e) {
            std::string message = e.what();
            EXPECT_NE(message.find("frame " + std::to_string(n)), std::string::npos) << message;
            EXPECT_NE(message.find("has 5 frames"), std::string::npos) << message;
        }
    }
}

// Every input that cannot be read gets one line naming it and the reason.
TEST(ClipErrors, EachBadInputGetsAClearMessage) {
    std::string folder = TestFolder();
    std::ofstream(folder + "/junk.mp4") << "this is not a video file, just some words in a file called junk";
    Ffmpeg("-f lavfi -i sine=duration=0.2 '" + folder + "/sound.wav'");

    struct {
        std::string media;
        std::vector<std::string> said;
    } cases[] = {
        {folder + "/missing.mkv", {"cannot open", "missing.mkv", "No such file"}},
        {folder + "/nothing%04d.png", {"cannot open", "nothing%04d.png"}},
        {folder + "/junk.mp4", {"cannot open", "junk.mp4", "Invalid data"}},
        {folder + "/sound.wav", {"sound.wav", "has no video stream"}},
        {"lavfi:nosuchsource=size=16x16", {"lavfi:nosuchsource", "not a source FFmpeg can make", "nosuchsource"}},
        {"lavfi:", {"lavfi:", "needs a filter graph"}},
        // A source without a duration would be generated for ever.
        {"lavfi:color=size=16x16:rate=1", {"lavfi:color", "no end", "duration"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.media);
        try {
            OpenClip(c.media);
            ADD_FAILURE() << "opened";
        } catch (const Error& e) {
            std::string message = e.what();
            EXPECT_EQ(message.find('\n'), std::string::npos) << message;
            for (const std::string& word : c.said)
                EXPECT_NE(message.find(word), std::string::npos) << "'" << word << "' not in: " << message;
        }
    }
}

}  // namespace
}  // namespace avxhost
