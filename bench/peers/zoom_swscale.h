// FFmpeg's swscale on the same pictures as the zoom benchmark, for the
// side-by-side figures.
#pragma once

#include <cstdint>

struct SwscalePeer;

// A scaler from sw x sh to dw x dh, four bytes a pixel (BGRA) or one (gray),
// bilinear or bicubic. Null when swscale refuses.
SwscalePeer* swscale_peer_open(int sw, int sh, int dw, int dh, bool four_channels, bool bicubic);
void swscale_peer_run(SwscalePeer* peer, const uint8_t* src, int src_row_bytes, uint8_t* dst,
                      int dst_row_bytes);
void swscale_peer_close(SwscalePeer* peer);
