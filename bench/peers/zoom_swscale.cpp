// swscale as the peer of the zoom library: the same sizes, the kernel family
// closest to ours (bilinear for "triangle", bicubic for "catrom"), one thread.
#include "zoom_swscale.h"

extern "C" {
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

struct SwscalePeer {
    SwsContext* context;
    int src_height;
};

SwscalePeer* swscale_peer_open(int sw, int sh, int dw, int dh, bool four_channels, bool bicubic) {
    const AVPixelFormat format = four_channels ? AV_PIX_FMT_BGRA : AV_PIX_FMT_GRAY8;
    SwsContext* context = sws_getContext(sw, sh, format, dw, dh, format, bicubic ? SWS_BICUBIC : SWS_BILINEAR,
                                         nullptr, nullptr, nullptr);
    if (context == nullptr) return nullptr;
    return new SwscalePeer{context, sh};
}

void swscale_peer_run(SwscalePeer* peer, const uint8_t* src, int src_row_bytes, uint8_t* dst,
                      int dst_row_bytes) {
    const uint8_t* const planes[4] = {src, nullptr, nullptr, nullptr};
    const int strides[4] = {src_row_bytes, 0, 0, 0};
    uint8_t* const out_planes[4] = {dst, nullptr, nullptr, nullptr};
    const int out_strides[4] = {dst_row_bytes, 0, 0, 0};
    sws_scale(peer->context, planes, strides, 0, peer->src_height, out_planes, out_strides);
}

void swscale_peer_close(SwscalePeer* peer) {
    if (peer == nullptr) return;
    sws_freeContext(peer->context);
    delete peer;
}
