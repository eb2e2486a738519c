#include "convert.h"

#include <algorithm>
#include <cstring>

#include "error.h"
#include "libav.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

namespace avxhost {

namespace {

// Exact rounding and full chroma resolution: we feed effects that measure
// pixels, so quality comes before the last bit of speed.
constexpr int kSwsFlags = SWS_BICUBIC | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT | SWS_FULL_CHR_H_INP;

int SwsMatrix(int colorspace) {
    switch (colorspace) {
    case AVCOL_SPC_BT709: return SWS_CS_ITU709;
    case AVCOL_SPC_FCC: return SWS_CS_FCC;
    case AVCOL_SPC_SMPTE240M: return SWS_CS_SMPTE240M;
    case AVCOL_SPC_BT2020_NCL:
    case AVCOL_SPC_BT2020_CL: return SWS_CS_BT2020;
    default: return SWS_CS_ITU601;  // also what FFmpeg assumes for untagged streams
    }
}

bool IsYuv(int format) {
    const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(format));
    return d && !(d->flags & AV_PIX_FMT_FLAG_RGB) && d->nb_components >= 3;
}

bool IsFullRangeFormat(int format) {
    return format == AV_PIX_FMT_YUVJ420P || format == AV_PIX_FMT_YUVJ422P ||
           format == AV_PIX_FMT_YUVJ444P || format == AV_PIX_FMT_YUVJ440P ||
           format == AV_PIX_FMT_YUVJ411P;
}

SwsContext* MakeScaler(int srcW, int srcH, int srcFormat, int dstW, int dstH, int dstFormat) {
    SwsContext* sws = sws_alloc_context();
    if (!sws)
        throw Error("out of memory making a picture converter");
    av_opt_set_int(sws, "srcw", srcW, 0);
    av_opt_set_int(sws, "srch", srcH, 0);
    av_opt_set_int(sws, "src_format", srcFormat, 0);
    av_opt_set_int(sws, "dstw", dstW, 0);
    av_opt_set_int(sws, "dsth", dstH, 0);
    av_opt_set_int(sws, "dst_format", dstFormat, 0);
    av_opt_set_int(sws, "sws_flags", kSwsFlags, 0);
    av_opt_set_int(sws, "threads", 0, 0);  // one slice per core
    int err = sws_init_context(sws, nullptr, nullptr);
    if (err < 0) {
        sws_freeContext(sws);
        const char* name = av_get_pix_fmt_name(static_cast<AVPixelFormat>(srcFormat));
        throw Error(std::string("cannot convert pictures of format ") + (name ? name : "unknown") +
                    ": " + libav::ErrorText(err));
    }
    return sws;
}

// A picture's pixels seen as a reference-counted frame, which libswscale's
// threaded path needs; the picture keeps ownership.
void WrapPicture(const Picture& picture, AVFrame& frame) {
    uint8_t* data = const_cast<uint8_t*>(picture.pixels.data());
    frame.buf[0] = av_buffer_create(data, picture.pixels.size(), [](void*, uint8_t*) {}, nullptr, 0);
    if (!frame.buf[0])
        throw Error("out of memory converting a picture");
    frame.data[0] = data;
    frame.linesize[0] = static_cast<int>(picture.RowBytes());
    frame.width = picture.width;
    frame.height = picture.height;
    frame.format = AV_PIX_FMT_BGRA;
}

void ScaleFrame(SwsContext* sws, AVFrame& dst, const AVFrame& src) {
    int err = sws_scale_frame(sws, &dst, &src);
    if (err < 0)
        throw Error("cannot convert a picture: " + libav::ErrorText(err));
}

}  // namespace

AVColorSpace DefaultColorspace(int height) {
    return height >= 720 ? AVCOL_SPC_BT709 : AVCOL_SPC_SMPTE170M;
}

FrameToPicture::~FrameToPicture() {
    sws_freeContext(mSws[0]);
    sws_freeContext(mSws[1]);
}

SwsContext* FrameToPicture::ScalerFor(int slot, const Key& key) {
    if (mSws[slot] && mKey[slot] == key)
        return mSws[slot];
    sws_freeContext(mSws[slot]);
    mSws[slot] = nullptr;
    mSws[slot] = MakeScaler(key.srcWidth, key.srcHeight, key.srcFormat, key.dstWidth, key.dstHeight,
                            AV_PIX_FMT_BGRA);
    if (IsYuv(key.srcFormat)) {
        const int* matrix = sws_getCoefficients(SwsMatrix(key.colorspace));
        sws_setColorspaceDetails(mSws[slot], matrix, key.range, matrix, 1, 0, 1 << 16, 1 << 16);
    }
    mKey[slot] = key;
    return mSws[slot];
}

// True when one field, seen as every other row, has fewer chroma rows than
// a picture of its height needs: the bottom field of 4:2:0 frames whose
// height is 2 more than a multiple of 4 (486 lines, say).
bool FieldChromaShort(const AVFrame& frame, int field) {
    const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(frame.format));
    if (!d || d->log2_chroma_h == 0 || (d->flags & AV_PIX_FMT_FLAG_PAL)) return false;
    const int chromaRows = AV_CEIL_RSHIFT(frame.height, d->log2_chroma_h);
    const int fieldChromaRows = (chromaRows - field + 1) / 2;
    return AV_CEIL_RSHIFT(FieldHeight(frame.height, field), d->log2_chroma_h) > fieldChromaRows;
}

// One field of a frame as a frame of its own, its last chroma row repeated
// where the field has one too few (see FieldChromaShort).
void CopyField(const AVFrame& frame, int field, AVFrame& out) {
    const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(frame.format));
    out.format = frame.format;
    out.width = frame.width;
    out.height = FieldHeight(frame.height, field);
    out.colorspace = frame.colorspace;
    out.color_range = frame.color_range;
    if (av_frame_get_buffer(&out, 0) < 0)
        throw Error("out of memory converting a picture");
    for (int i = 0; i < AV_NUM_DATA_POINTERS && frame.data[i]; ++i) {
        const bool chroma = i == 1 || i == 2;
        const int shift = chroma ? d->log2_chroma_h : 0;
        const int planeRows = AV_CEIL_RSHIFT(frame.height, shift);
        const int have = (planeRows - field + 1) / 2, want = AV_CEIL_RSHIFT(out.height, shift);
        const int bytes = std::min(frame.linesize[i], out.linesize[i]);
        for (int r = 0; r < want; ++r) {
            // A plane too short to hold a row of this field lends its last.
            const int from = have > 0 ? field + 2 * std::min(r, have - 1) : planeRows - 1;
            memcpy(out.data[i] + static_cast<ptrdiff_t>(r) * out.linesize[i],
                   frame.data[i] + static_cast<ptrdiff_t>(from) * frame.linesize[i], bytes);
        }
    }
}

// Scales the whole frame (field -1) or one field of it into the same field
// of the picture, both seen as every other row.
void FrameToPicture::Scale(int slot, const AVFrame& frame, Picture& picture, int field) {
    AVFrame* src = av_frame_alloc();
    AVFrame* dst = av_frame_alloc();
    try {
        if (!src || !dst)
            throw Error("out of memory converting a picture");
        WrapPicture(picture, *dst);
        if (field >= 0 && FieldChromaShort(frame, field)) {
            // Seen as every other row, the field would read a chroma row
            // past the end of the frame's plane.
            CopyField(frame, field, *src);
        } else {
            int err = av_frame_ref(src, &frame);
            if (err < 0)
                throw Error("cannot convert a picture: " + libav::ErrorText(err));
            if (field >= 0) {
                for (int i = 0; i < AV_NUM_DATA_POINTERS && src->data[i]; ++i) {
                    src->data[i] += static_cast<ptrdiff_t>(field) * src->linesize[i];
                    src->linesize[i] *= 2;
                }
                src->height = FieldHeight(frame.height, field);
            }
        }
        if (field >= 0) {
            dst->data[0] += static_cast<ptrdiff_t>(field) * dst->linesize[0];
            dst->linesize[0] *= 2;
            dst->height = FieldHeight(picture.height, field);
        }
        Key key;
        key.srcWidth = src->width;
        key.srcHeight = src->height;
        key.srcFormat = src->format;
        key.colorspace = src->colorspace;
        key.range = src->color_range == AVCOL_RANGE_JPEG || IsFullRangeFormat(src->format) ? 1 : 0;
        key.dstWidth = dst->width;
        key.dstHeight = dst->height;
        if (!ScaleYuv420(slot, *src, *dst, key))
            ScaleFrame(ScalerFor(slot, key), *dst, *src);
    } catch (...) {
        av_frame_free(&src);
        av_frame_free(&dst);
        throw;
    }
    av_frame_free(&src);
    av_frame_free(&dst);
}

// libswscale's own bytes for 8-bit 4:2:0 at the same size, without its
// plain C full-chroma path, which our flags would take.
bool FrameToPicture::ScaleYuv420(int slot, const AVFrame& src, AVFrame& dst, const Key& key) {
    if (!mFastYuv || (key.srcFormat != AV_PIX_FMT_YUV420P && key.srcFormat != AV_PIX_FMT_YUVJ420P) ||
        key.srcWidth != key.dstWidth || key.srcHeight != key.dstHeight)
        return false;
    if (!(mYuvKey[slot] == key)) {
        mYuvKey[slot] = key;
        mYuvReady[slot] = mYuv[slot].Prepare(key.srcWidth, key.srcHeight,
                                             sws_getCoefficients(SwsMatrix(key.colorspace)), key.range == 1);
    }
    if (!mYuvReady[slot])
        return false;
    YuvView view;
    for (int i = 0; i < 3; ++i) {
        view.plane[i] = src.data[i];
        view.stride[i] = src.linesize[i];
    }
    view.width = src.width;
    view.height = src.height;
    mYuv[slot].Convert(view, dst.data[0], dst.linesize[0]);
    return true;
}

void FrameToPicture::Convert(const AVFrame& frame, Picture& picture, bool interlaced) {
    const bool sameSize = frame.width == picture.width && frame.height == picture.height;
    if (sameSize && (frame.format == AV_PIX_FMT_BGRA || frame.format == AV_PIX_FMT_BGR0)) {
        const size_t rowBytes = picture.RowBytes();
        for (int y = 0; y < picture.height; ++y)
            memcpy(picture.Row(y), frame.data[0] + static_cast<ptrdiff_t>(y) * frame.linesize[0], rowBytes);
        if (frame.format == AV_PIX_FMT_BGR0) {  // the fourth byte is padding, not alpha
            for (int y = 0; y < picture.height; ++y) {
                uint8_t* row = picture.Row(y);
                for (int x = 0; x < picture.width; ++x)
                    row[x * 4 + 3] = 255;
            }
        }
        return;
    }
    // Rows mix only where the height changes or chroma has fewer rows than luma.
    const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(frame.format));
    const bool rowsMix = frame.height != picture.height || (d && d->log2_chroma_h > 0);
    if (interlaced && rowsMix && frame.height >= 2 && picture.height >= 2) {
        Scale(0, frame, picture, 0);
        Scale(1, frame, picture, 1);
    } else {
        Scale(0, frame, picture, -1);
    }
}

PictureToFrame::PictureToFrame(int width, int height, AVPixelFormat format, AVColorSpace colorspace,
                               AVColorRange range)
    : mHeight(height) {
    if (format == AV_PIX_FMT_BGRA)
        return;
    mSws = MakeScaler(width, height, AV_PIX_FMT_BGRA, width, height, format);
    if (IsYuv(format)) {
        const int* matrix = sws_getCoefficients(SwsMatrix(colorspace));
        sws_setColorspaceDetails(mSws, matrix, 1, matrix, range == AVCOL_RANGE_JPEG ? 1 : 0, 0, 1 << 16, 1 << 16);
    }
}

PictureToFrame::~PictureToFrame() { sws_freeContext(mSws); }

void PictureToFrame::Convert(const Picture& picture, AVFrame& frame) {
    if (!mSws) {
        const size_t rowBytes = picture.RowBytes();
        for (int y = 0; y < mHeight; ++y)
            memcpy(frame.data[0] + static_cast<ptrdiff_t>(y) * frame.linesize[0], picture.Row(y), rowBytes);
        return;
    }
    AVFrame* src = av_frame_alloc();
    if (!src)
        throw Error("out of memory converting a picture");
    try {
        WrapPicture(picture, *src);
        ScaleFrame(mSws, frame, *src);
    } catch (...) {
        av_frame_free(&src);
        throw;
    }
    av_frame_free(&src);
}

}  // namespace avxhost
