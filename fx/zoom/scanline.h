// Typed row buffers and the fixed-point kernels that filter, accumulate and
// round them. Bits 0-1 of a type give the sample width, bit 2 the
// four-channel form; channels of a four-channel sample are treated alike
// and independently.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pic.h"

enum ScanType {
    SCAN_BYTE = 0,        // one unsigned 8-bit channel
    SCAN_SHORT = 1,       // one signed 16-bit channel
    SCAN_INT = 2,         // one signed 32-bit accumulator
    SCAN_RGBA_BYTE = 4,   // four unsigned 8-bit channels
    SCAN_RGBA_SHORT = 5,  // four signed 16-bit channels
    SCAN_RGBA_INT = 6,    // four signed 32-bit accumulators
};

const int SCAN_RGBA = 4;  // the four-channel bit of a type

// Weights carry 14 fraction bits; every run sums to exactly WEIGHT_ONE.
const int32_t WEIGHT_ONE = 16384;

// The weights of one output sample over the source samples first .. end - 1
// (relative to the source window).
struct WeightRun {
    int32_t first;
    int32_t end;
    int16_t* weights;  // end - first of them
};

struct ScanBuffer {
    int32_t type;
    int32_t length;  // samples
    int32_t row;     // the source row held, -1 for none (rings of row buffers only)
    void* data;
};

// Every buffer of the library is taken from here, so that a test can put an
// allocator in place that fails. alloc returns null on failure.
struct ZoomAllocator {
    void* (*alloc)(size_t bytes);
    void (*release)(void* memory);
};
extern ZoomAllocator zoom_allocator;
void* zoom_alloc(size_t bytes);
void zoom_release(void* memory);

// Bytes per sample of a type, or 0 for a type that does not exist.
int scanline_sample_bytes(int type);

// False when the memory could not be had (the buffer is then left empty).
bool scanline_alloc(ScanBuffer* buffer, int type, int32_t length);
void scanline_free(ScanBuffer* buffer);
void scanline_zero(ScanBuffer* buffer);  // accumulator types only
// buffer.length samples from (x0, y) of the picture, and back.
void scanline_read(const PicRef* pic, int32_t x0, int32_t y, ScanBuffer* buffer);
void scanline_write(const PicRef* pic, int32_t x0, int32_t y, const ScanBuffer* buffer);

// Output sample i of dst is run i applied to src:
//   bytes to 16 bits: (round + sum of weight * byte) >> shift, kept to 16 bits unclamped;
//   32-bit accumulators to bytes: each accumulator first drops 8 bits to a
//   16-bit value, then (round + sum of weight * value) >> shift clamped to 0..255.
// round is 2^(shift - 1).
void scanline_filter(int shift, const WeightRun* runs, const ScanBuffer* src, ScanBuffer* dst);
// dst[i] += weight * src[i] into an accumulator of the same channel form.
void scanline_accum(int weight, const ScanBuffer* src, ScanBuffer* dst);
// dst[i] = (src[i] + round) >> shift clamped to 0..255, accumulators to bytes.
void scanline_shift(int shift, const ScanBuffer* src, ScanBuffer* dst);
