// Picture access for the zoom engine: a handle holding a table of row
// operations, with one device for one-byte samples and one for four-byte pixels.
#pragma once

#include <cstdint>

#include "window.h"
#include "zoom.h"

// Seventeen slots; the engine calls seven of them and the rest stay null.
struct PicOps {
    void (*unused_0_5[6])();
    void (*set_window)(void* data, const PixelWindow* window);  // slot 6
    void (*unused_7_8[2])();
    void (*store_row_1)(void* data, int32_t y, int32_t x0, int32_t count, const uint8_t* samples);
    void (*store_row_4)(void* data, int32_t y, int32_t x0, int32_t count, const uint32_t* words);
    int (*channel_count)(void* data);
    void (*bounds)(void* data, int32_t* x0, int32_t* y0, int32_t* nx, int32_t* ny);  // slot 12
    void (*unused_13_14[2])();
    void (*fetch_row_1)(void* data, int32_t y, int32_t x0, int32_t count, uint8_t* samples);
    void (*fetch_row_4)(void* data, int32_t y, int32_t x0, int32_t count, uint32_t* words);
};

struct PicRef {
    const char* device;  // always null here
    const PicOps* ops;
    void* data;          // the ZoomImage
};

extern const PicOps pic_ops_1;  // one byte per sample
extern const PicOps pic_ops_4;  // four bytes per pixel

// Handles on a caller's picture; they live as long as one call.
PicRef pic_ref_1(const ZoomImage* image);
PicRef pic_ref_4(const ZoomImage* image);

// The picture's extent as a window (empty for a picture without pixels).
PixelWindow pic_bounds(const PicRef* pic);

// Row y of a one-channel picture from column x0, where the engine can read
// and write it in place of fetching and storing a copy; null for any other
// device, which is reached through its row operations only.
uint8_t* pic_row_1(const PicRef* pic, int32_t y, int32_t x0);
// True when some byte of one picture's rows lies within the other's.
bool pic_overlap(const PicRef* a, const PicRef* b);
