// The two picture devices: rows of a ZoomImage read and written by memcpy.
#include "pic.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

// Rows start row_bytes apart from pixels, and row_bytes may be negative. The product is widened to
// ptrdiff_t so that tall images with wide rows cannot overflow 32 bits before the add.
uint8_t* row_at(void* data, int32_t y) {
    const ZoomImage* image = static_cast<const ZoomImage*>(data);
    return image->pixels + static_cast<ptrdiff_t>(y) * image->row_bytes;
}

// These devices need no notice of the window before rows are stored, so this does nothing.
void announce_window(void*, const PixelWindow*) {}

void store_1(void* data, int32_t y, int32_t x0, int32_t count, const uint8_t* samples) {
    std::memcpy(row_at(data, y) + x0, samples, static_cast<size_t>(count));
}

// x0 counts pixels, so it is scaled to bytes: x0 = 3 with count = 2 copies 8 bytes starting at
// byte 12 of the row.
void store_4(void* data, int32_t y, int32_t x0, int32_t count, const uint32_t* words) {
    std::memcpy(row_at(data, y) + static_cast<ptrdiff_t>(x0) * 4, words, static_cast<size_t>(count) * 4);
}

void fetch_1(void* data, int32_t y, int32_t x0, int32_t count, uint8_t* samples) {
    std::memcpy(samples, row_at(data, y) + x0, static_cast<size_t>(count));
}

void fetch_4(void* data, int32_t y, int32_t x0, int32_t count, uint32_t* words) {
    std::memcpy(words, row_at(data, y) + static_cast<ptrdiff_t>(x0) * 4, static_cast<size_t>(count) * 4);
}

// These report bytes per pixel, and pixel_span multiplies the width by them to get one row's
// bytes.
int one_channel(void*) { return 1; }
int four_channels(void*) { return 4; }

void image_bounds(void* data, int32_t* x0, int32_t* y0, int32_t* nx, int32_t* ny) {
    const ZoomImage* image = static_cast<const ZoomImage*>(data);
    *x0 = 0;
    *y0 = 0;
    // Without pixels there is nothing to read or write.
    *nx = image->pixels != nullptr ? image->width : 0;
    *ny = image->pixels != nullptr ? image->height : 0;
}

}  // namespace

// Slots are filled in PicOps order, and the unused ones stay null. Each device fills only the row
// operations for its own sample size.
const PicOps pic_ops_1 = {{}, announce_window, {}, store_1, nullptr, one_channel, image_bounds, {}, fetch_1, nullptr};
const PicOps pic_ops_4 = {{}, announce_window, {}, nullptr, store_4, four_channels, image_bounds, {}, nullptr, fetch_4};

PicRef pic_ref_1(const ZoomImage* image) {
    // The slots take void*, and the stores write through it, so a picture used as a destination
    // must be writable.
    return PicRef{nullptr, &pic_ops_1, const_cast<ZoomImage*>(image)};
}

PicRef pic_ref_4(const ZoomImage* image) {
    return PicRef{nullptr, &pic_ops_4, const_cast<ZoomImage*>(image)};
}

PixelWindow pic_bounds(const PicRef* pic) {
    int32_t x0, y0, nx, ny;
    pic->ops->bounds(pic->data, &x0, &y0, &nx, &ny);
    // The last column and row are computed in 64 bits. With nx = 0 the window ends at x0 - 1.
    return window_make(x0, y0, static_cast<int64_t>(x0) + nx - 1, static_cast<int64_t>(y0) + ny - 1);
}

uint8_t* pic_row_1(const PicRef* pic, int32_t y, int32_t x0) {
    if (pic->ops != &pic_ops_1) return nullptr;
    return row_at(pic->data, y) + x0;
}

namespace {

// The bytes from the lowest row's first pixel to the end of the highest
// row's last one (row_bytes may be negative), as addresses.
struct Span {
    uintptr_t begin, end;
};

Span pixel_span(const PicRef* pic) {
    const ZoomImage* image = static_cast<const ZoomImage*>(pic->data);
    const PixelWindow w = pic_bounds(pic);
    // An empty span counts as overlapping nothing in pic_overlap.
    if (w.nx < 1 || w.ny < 1) return Span{0, 0};
    const uintptr_t first = reinterpret_cast<uintptr_t>(image->pixels);
    const uintptr_t last = reinterpret_cast<uintptr_t>(row_at(pic->data, w.ny - 1));
    const uintptr_t row = static_cast<uintptr_t>(w.nx) * static_cast<uintptr_t>(pic->ops->channel_count(pic->data));
    // For example, pixels at 1000, row_bytes -100 and three one-byte rows of width 10 give last =
    // 800 and the span 800..1010.
    return first < last ? Span{first, last + row} : Span{last, first + row};
}

}  // namespace

bool pic_overlap(const PicRef* a, const PicRef* b) {
    const Span sa = pixel_span(a);
    const Span sb = pixel_span(b);
    if (sa.begin == sa.end || sb.begin == sb.end) return false;
    // Half-open ranges meet when each begins before the other ends.
    return sa.begin < sb.end && sb.begin < sa.end;
}
