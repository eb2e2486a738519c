// The fast 4:2:0 to BGRA conversion against libswscale set up as the reader
// sets it up: the same bytes for every size, matrix, range and picture it
// takes, a refusal for the sizes it does not reproduce, and the reader
// giving the same pictures with it on and off.
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "convert.h"
#include "yuv_to_bgra.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace avxhost {
namespace {

// A frame owned by the test.
struct FramePtr {
    AVFrame* f = av_frame_alloc();
    FramePtr() = default;
    FramePtr(const FramePtr&) = delete;
    FramePtr& operator=(const FramePtr&) = delete;
    ~FramePtr() { av_frame_free(&f); }
    AVFrame* operator->() const { return f; }
};

// A 4:2:0 frame filled by `fill(plane, x, y)`.
template <typename Fill>
void MakeFrame(FramePtr& frame, AVPixelFormat format, int width, int height, AVColorSpace colorspace,
               AVColorRange range, Fill fill) {
    frame->format = format;
    frame->width = width;
    frame->height = height;
    frame->colorspace = colorspace;
    frame->color_range = range;
    ASSERT_GE(av_frame_get_buffer(frame.f, 0), 0);
    for (int p = 0; p < 3; ++p) {
        const int w = p ? (width + 1) / 2 : width, h = p ? (height + 1) / 2 : height;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                frame->data[p][y * frame->linesize[p] + x] = fill(p, x, y);
    }
}

// What the reader's libswscale makes of src (a frame, or a field view of one).
std::vector<uint8_t> SwscaleBgra(const AVFrame& src, int colorspace, int fullRange) {
    av_log_set_level(AV_LOG_ERROR);  // not its note on the yuvj formats for every picture
    SwsContext* sws = sws_alloc_context();
    av_opt_set_int(sws, "srcw", src.width, 0);
    av_opt_set_int(sws, "srch", src.height, 0);
    av_opt_set_int(sws, "src_format", src.format, 0);
    av_opt_set_int(sws, "dstw", src.width, 0);
    av_opt_set_int(sws, "dsth", src.height, 0);
    av_opt_set_int(sws, "dst_format", AV_PIX_FMT_BGRA, 0);
    av_opt_set_int(sws, "sws_flags", SWS_BICUBIC | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT | SWS_FULL_CHR_H_INP, 0);
    av_opt_set_int(sws, "threads", 0, 0);
    EXPECT_GE(sws_init_context(sws, nullptr, nullptr), 0);
    const int* matrix = sws_getCoefficients(colorspace);
    sws_setColorspaceDetails(sws, matrix, fullRange, matrix, 1, 0, 1 << 16, 1 << 16);
    FramePtr dst;
    dst->format = AV_PIX_FMT_BGRA;
    dst->width = src.width;
    dst->height = src.height;
    EXPECT_GE(av_frame_get_buffer(dst.f, 0), 0);
    EXPECT_GE(sws_scale_frame(sws, dst.f, &src), 0);
    sws_freeContext(sws);
    std::vector<uint8_t> out;
    for (int y = 0; y < src.height; ++y)
        out.insert(out.end(), dst->data[0] + y * dst->linesize[0], dst->data[0] + y * dst->linesize[0] + src.width * 4);
    return out;
}

// Where two BGRA pictures first differ, or "" when they do not.
std::string FirstDifference(const std::vector<uint8_t>& got, const std::vector<uint8_t>& want, int width) {
    if (got.size() != want.size())
        return "sizes differ";
    for (size_t i = 0; i < got.size(); ++i)
        if (got[i] != want[i]) {
            const size_t pixel = i / 4;
            return "pixel (" + std::to_string(pixel % width) + ", " + std::to_string(pixel / width) + ") byte " +
                   std::to_string(i % 4) + ": " + std::to_string(got[i]) + " for " + std::to_string(want[i]);
        }
    return "";
}

struct SizeCase {
    int width, height;
    int field;  // -1: a whole frame; 0 or 1: that field of a frame twice as tall
};

void PrintTo(const SizeCase& c, std::ostream* os) {
    *os << c.width << "x" << c.height << (c.field < 0 ? "" : c.field ? " bottom field" : " top field");
}

class ExactAsSwscale : public testing::TestWithParam<SizeCase> {};

// Every matrix the reader knows, both ranges (and the full-range format),
// random and structured pictures: the bytes must be libswscale's.
TEST_P(ExactAsSwscale, EveryMatrixRangeAndPicture) {
    const SizeCase c = GetParam();
    const int frameHeight = c.field < 0 ? c.height : 2 * c.height;
    std::mt19937 random(c.width * 7919 + c.height);
    // Random bytes; then ramps, the extremes 0 and 255 and chroma that flips
    // from one extreme to the other every sample (the largest overshoot of
    // the cubic), with a hard chroma edge one sample before the right and bottom ends.
    auto noise = [&](int, int, int) { return static_cast<uint8_t>(random()); };
    auto structured = [&](int p, int x, int y) -> uint8_t {
        const int w = p ? (c.width + 1) / 2 : c.width;
        const int h = p ? (frameHeight + 1) / 2 : frameHeight;
        if (p == 0)
            return (x / 3 + y) % 4 == 0 ? 255 : (x / 3 + y) % 4 == 1 ? 0 : static_cast<uint8_t>(x * 255 / w);
        if (x >= w - 1 || y >= h - 1) return p == 1 ? 255 : 0;
        if (y % 8 < 4) return ((x + y + p) & 1) ? 255 : 0;
        return static_cast<uint8_t>((x * 37 + y * 11 + p * 90) & 255);
    };
    const struct {
        AVColorSpace tag;
        int matrix;
    } matrices[] = {{AVCOL_SPC_SMPTE170M, SWS_CS_ITU601}, {AVCOL_SPC_BT709, SWS_CS_ITU709},
                    {AVCOL_SPC_FCC, SWS_CS_FCC},          {AVCOL_SPC_SMPTE240M, SWS_CS_SMPTE240M},
                    {AVCOL_SPC_BT2020_NCL, SWS_CS_BT2020}};
    const struct {
        AVPixelFormat format;
        int fullRange;
    } ranges[] = {{AV_PIX_FMT_YUV420P, 0}, {AV_PIX_FMT_YUV420P, 1}, {AV_PIX_FMT_YUVJ420P, 1}};

    for (int picture = 0; picture < 2; ++picture) {
        for (const auto& m : matrices) {
            for (const auto& r : ranges) {
                SCOPED_TRACE(std::string(picture ? "structured" : "random") + ", matrix " +
                             std::to_string(m.matrix) + ", range " + std::to_string(r.fullRange) + ", " +
                             (r.format == AV_PIX_FMT_YUVJ420P ? "yuvj420p" : "yuv420p"));
                FramePtr frame;
                if (picture)
                    MakeFrame(frame, r.format, c.width, frameHeight, m.tag, AVCOL_RANGE_MPEG, structured);
                else
                    MakeFrame(frame, r.format, c.width, frameHeight, m.tag, AVCOL_RANGE_MPEG, noise);
                // The field as the reader hands it over: every other row, chroma rows too.
                FramePtr view;
                ASSERT_GE(av_frame_ref(view.f, frame.f), 0);
                if (c.field >= 0) {
                    for (int p = 0; p < 3; ++p) {
                        view->data[p] += c.field * view->linesize[p];
                        view->linesize[p] *= 2;
                    }
                    view->height = c.height;
                }
                YuvToBgra fast;
                ASSERT_TRUE(fast.Prepare(c.width, c.height, sws_getCoefficients(m.matrix), r.fullRange));
                YuvView src;
                for (int p = 0; p < 3; ++p) {
                    src.plane[p] = view->data[p];
                    src.stride[p] = view->linesize[p];
                }
                src.width = c.width;
                src.height = c.height;
                std::vector<uint8_t> got(static_cast<size_t>(c.width) * c.height * 4);
                fast.Convert(src, got.data(), c.width * 4);
                const std::vector<uint8_t> want = SwscaleBgra(*view.f, m.matrix, r.fullRange);
                ASSERT_EQ(FirstDifference(got, want, c.width), "");
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, ExactAsSwscale,
    testing::Values(SizeCase{1920, 1080, -1}, SizeCase{1920, 540, 0}, SizeCase{1920, 540, 1},
                    SizeCase{720, 486, -1}, SizeCase{720, 243, 0}, SizeCase{1280, 720, -1},
                    SizeCase{641, 359, -1}, SizeCase{17, 9, -1}, SizeCase{1, 1, -1},
                    SizeCase{2, 2, -1}, SizeCase{3, 5, -1}, SizeCase{6, 6, -1},
                    SizeCase{33, 11, -1}, SizeCase{9, 17, -1}, SizeCase{4, 3, -1},
                    SizeCase{15, 13, 0},
                    // Heights of 7 and 8 filter chroma down with two taps,
                    // which libswscale blends along another path.
                    SizeCase{16, 8, -1}, SizeCase{31, 7, -1}, SizeCase{64, 8, 1}));

// The reader with the fast path on and off: whole frames and fields, the
// bottom field of 486 lines (a chroma row short, so copied first), tiny
// fields, full range, and a second frame through the same converter.
TEST(FrameToPictureFastPath, SamePicturesOnAndOff) {
    const struct {
        int width, height;
        AVPixelFormat format;
        AVColorRange range;
        AVColorSpace colorspace;
        bool interlaced;
    } cases[] = {
        {720, 486, AV_PIX_FMT_YUV420P, AVCOL_RANGE_MPEG, AVCOL_SPC_SMPTE170M, true},
        {1920, 1080, AV_PIX_FMT_YUV420P, AVCOL_RANGE_MPEG, AVCOL_SPC_BT709, true},
        {720, 480, AV_PIX_FMT_YUV420P, AVCOL_RANGE_MPEG, AVCOL_SPC_UNSPECIFIED, false},
        {640, 360, AV_PIX_FMT_YUV420P, AVCOL_RANGE_JPEG, AVCOL_SPC_BT709, true},
        {64, 16, AV_PIX_FMT_YUVJ420P, AVCOL_RANGE_JPEG, AVCOL_SPC_BT470BG, true},
        {17, 9, AV_PIX_FMT_YUV420P, AVCOL_RANGE_MPEG, AVCOL_SPC_BT709, false},
    };
    std::mt19937 random(1);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) +
                     (c.interlaced ? " interlaced" : " progressive"));
        FrameToPicture fast, slow;
        slow.SetFastYuv(false);
        for (int n = 0; n < 2; ++n) {
            FramePtr frame;
            MakeFrame(frame, c.format, c.width, c.height, c.colorspace, c.range,
                      [&](int, int, int) { return static_cast<uint8_t>(random()); });
            Picture got(c.width, c.height), want(c.width, c.height);
            fast.Convert(*frame.f, got, c.interlaced);
            slow.Convert(*frame.f, want, c.interlaced);
            ASSERT_EQ(FirstDifference(got.pixels, want.pixels, c.width), "") << "frame " << n;
        }
    }
}

// Pictures the fast path must leave to libswscale: scaled ones, other
// formats, and sizes no picture has.
TEST(FrameToPictureFastPath, LeavesTheRestToSwscale) {
    const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
    YuvToBgra fast;
    EXPECT_FALSE(fast.Prepare(0, 480, bt709, false));
    EXPECT_FALSE(fast.Prepare(640, 0, bt709, false));
    EXPECT_FALSE(fast.Prepare(-2, 2, bt709, false));

    std::mt19937 random(2);
    const struct {
        AVPixelFormat format;
        int width, height;  // the frame's; the picture is 320x180
    } cases[] = {{AV_PIX_FMT_YUV420P, 640, 360}, {AV_PIX_FMT_YUV422P, 320, 180}, {AV_PIX_FMT_YUV444P, 320, 180}};
    for (const auto& c : cases) {
        FramePtr frame;
        frame->format = c.format;
        frame->width = c.width;
        frame->height = c.height;
        ASSERT_GE(av_frame_get_buffer(frame.f, 0), 0);
        for (int b = 0; b < AV_NUM_DATA_POINTERS && frame->buf[b]; ++b)
            for (size_t i = 0; i < frame->buf[b]->size; ++i)
                frame->buf[b]->data[i] = static_cast<uint8_t>(random());
        FrameToPicture fast, slow;
        slow.SetFastYuv(false);
        Picture got(320, 180), want(320, 180);
        fast.Convert(*frame.f, got, true);
        slow.Convert(*frame.f, want, true);
        EXPECT_EQ(FirstDifference(got.pixels, want.pixels, 320), "") << c.width << "x" << c.height;
    }
}

}  // namespace
}  // namespace avxhost
