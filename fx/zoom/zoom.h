// Resampling of 8-bit pictures: a rectangle of one picture scaled into a
// rectangle of another through a named filter kernel, in fixed point with
// 14-bit weights, one axis after the other.
#pragma once

#include <cstdint>

#include "filt.h"

// A picture in memory that the caller owns.
struct ZoomImage {
    uint8_t* pixels;    // first row
    int32_t reserved;   // not read by the library (callers may keep a count here)
    int32_t width;      // samples per row
    int32_t height;     // rows
    int32_t row_bytes;  // from one row to the next; may be negative
};

// Rectangles have exclusive bottom and right edges.
struct ZoomRect {
    int32_t top, left, bottom, right;
};

// What a zoom reports. Every path allocates all of its buffers before it
// writes the first row, so ZOOM_NO_MEMORY means the destination is untouched.
enum ZoomStatus {
    ZOOM_DONE = 0,       // the zoom ran, or there was nothing to do
    ZOOM_NO_MEMORY = 1,  // a row buffer or weight table could not be allocated
};

// Scales the rectangle `src_rect` of the four-channel picture `src` into
// `dst_rect` of `dst`. Source pixel (X, Y) lands at destination position
// (sx*X + tx, sy*Y + ty), pixel centres at integer coordinates. Both
// rectangles are clipped to their pictures, and the destination rectangle to
// what the source rectangle can reach; nothing outside is read or written.
// The four bytes of a pixel are filtered alike and independently.
// Modes: 0 and 4 nearest sample, 2 "triangle", 1, 3 and 5 "catrom".
// Nothing is written for a scale that is not a positive finite number, an
// offset that is not finite, an empty rectangle or an unknown mode.
ZoomStatus zoom_rect(const ZoomImage* src, const ZoomRect* src_rect, ZoomImage* dst,
                     const ZoomRect* dst_rect, double sx, double sy, double tx, double ty,
                     int mode);

// One byte per sample. Same size: a copy (nothing when src and dst are the
// same record; only the `width` bytes of each row are written). Different
// sizes: the whole of src scaled onto the whole of dst, outer pixel edges
// meeting, with the kernel of `mode` as for zoom_rect.
ZoomStatus zoom_image(const ZoomImage* src, ZoomImage* dst, int mode);

// The kernel used for a zoom mode 0..5; null for any other mode.
const FilterKernel* filter_for_mode(int mode);
