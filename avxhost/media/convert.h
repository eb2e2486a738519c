// Between FFmpeg's frames and the host's blue, green, red, alpha pictures.
// libswscale does the work (threaded, exact rounding); where the formats
// already agree it is a plain copy of rows, and 8-bit 4:2:0 at the same
// size takes a faster path that gives libswscale's bytes (yuv_to_bgra.h).
#pragma once

#include <cstddef>

#include "picture.h"
#include "yuv_to_bgra.h"

extern "C" {
#include <libavutil/pixfmt.h>
}

struct AVFrame;
struct SwsContext;

namespace avxhost {

// Decoded frames of any format and size into pictures of one size.
class FrameToPicture {
public:
    FrameToPicture() = default;
    FrameToPicture(const FrameToPicture&) = delete;
    FrameToPicture& operator=(const FrameToPicture&) = delete;
    ~FrameToPicture();

    // Fills picture (already of the wanted size) from frame, scaling when the
    // sizes differ. Alpha is 255 where the source has none. Interlaced
    // frames are scaled, and their chroma filled in, one field at a time so
    // that the two moments in a frame never blend. Throws Error.
    void Convert(const AVFrame& frame, Picture& picture, bool interlaced);

    // With it off, 8-bit 4:2:0 goes through libswscale like everything
    // else; the exact fast path is checked and timed against that.
    void SetFastYuv(bool on) { mFastYuv = on; }

private:
    struct Key {
        int srcWidth = 0, srcHeight = 0, srcFormat = -1, colorspace = -1, range = -1;
        int dstWidth = 0, dstHeight = 0;
        bool operator==(const Key& o) const {
            return srcWidth == o.srcWidth && srcHeight == o.srcHeight && srcFormat == o.srcFormat &&
                   colorspace == o.colorspace && range == o.range && dstWidth == o.dstWidth &&
                   dstHeight == o.dstHeight;
        }
    };
    // Scaler `slot` (0: whole frames or the top field, 1: the bottom field) for key.
    SwsContext* ScalerFor(int slot, const Key& key);
    void Scale(int slot, const AVFrame& frame, Picture& picture, int field);
    // The fast path for key, when it applies; false leaves the work to libswscale.
    bool ScaleYuv420(int slot, const AVFrame& src, AVFrame& dst, const Key& key);

    SwsContext* mSws[2] = {nullptr, nullptr};
    Key mKey[2];
    YuvToBgra mYuv[2];
    Key mYuvKey[2];
    bool mYuvReady[2] = {false, false};
    bool mFastYuv = true;
};

// Pictures into frames of the encoder's format (same size).
class PictureToFrame {
public:
    // colorspace/range are the tags the output carries when format is YUV.
    PictureToFrame(int width, int height, AVPixelFormat format,
                   AVColorSpace colorspace, AVColorRange range);
    PictureToFrame(const PictureToFrame&) = delete;
    PictureToFrame& operator=(const PictureToFrame&) = delete;
    ~PictureToFrame();

    // frame has the size and format given above, its buffers writable.
    void Convert(const Picture& picture, AVFrame& frame);

private:
    SwsContext* mSws = nullptr;
    int mHeight;
};

// The matrix a YUV stream of this height is tagged with when it says nothing:
// BT.709 for high definition, BT.601 below.
AVColorSpace DefaultColorspace(int height);

}  // namespace avxhost
