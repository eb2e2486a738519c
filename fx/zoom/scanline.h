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

// The weight runs of a one-channel row laid out for a fixed tap count:
// output sample i weighs the `taps` source samples from start[i], with zero
// weights where its run is shorter. The zeros add nothing, and a loop whose
// length is known lets the compiler unroll and vectorise it.
struct TapTable {
    int32_t count;     // output samples
    int32_t taps;      // weights per output sample
    int32_t capacity;  // weights per output sample there is room for
    int32_t* start;    // first source sample of each output, start + taps within the row
    int16_t* weights;  // taps per output sample, one output after another
    // Two, four, six or eight taps: the outputs from 0 to `gathered`, in
    // groups of four whose starts lie within the seven samples from the
    // group's first start, so that eight samples from there (plus two for
    // each further pair of taps) hold every output's pair; with a byte
    // shuffle per group (16 bytes) that gathers each output's pair from
    // those eight 16-bit samples.
    int32_t gathered;
    uint8_t* gather;
    // Likewise the outputs from 0 to `shared`, in blocks of eight whose
    // pairs lie within the eight samples (plus two per further pair) from
    // the block's base `shared_from` (its first start, or earlier at the
    // row's end so that the samples stay within the row), with shuffles
    // taken from that base.
    int32_t shared;
    int32_t* shared_from;
    uint8_t* gather_shared;
    // The weights of whole blocks of eight gathered or shared outputs,
    // pair by pair: for each pair of taps, the pairs of the block's first
    // four outputs, then of its last four.
    int16_t* lanes;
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

// Room for `count` output samples of runs up to `room` weights long.
bool tap_table_alloc(TapTable* table, int32_t count, int32_t room);
void tap_table_free(TapTable* table);
// Lays out the table's count runs over a source row `length` samples long
// (every run lies within it).
void tap_table_fill(TapTable* table, const WeightRun* runs, int32_t length);
// scanline_filter for one channel through a tap table, with the same results:
//   bytes to 16 bits: (round + sum of weight * byte) >> shift, kept to 16 bits unclamped;
//   16-bit values to bytes: (round + sum of weight * value) >> shift clamped to 0..255.
void scanline_filter_taps(int shift, const TapTable* table, const ScanBuffer* src, ScanBuffer* dst);
// One channel: the weighted sum of `count` whole rows in one pass, with no
// accumulator row in between, giving what accumulating them would:
//   bytes to 16 bits: (sum of weight * byte) >> shift kept to 16 bits,
//     unrounded, the value scanline_filter takes from such an accumulator;
//   16-bit values to bytes: (round + sum of weight * value) >> shift clamped
//     to 0..255, as scanline_shift rounds one.
// All rows have the same type; the shortest of them and dst sets the length.
void scanline_sum_rows(int shift, const ScanBuffer* const* rows, const int16_t* weights, int32_t count,
                       ScanBuffer* dst);
// dst[i] += weight * src[i] into an accumulator of the same channel form.
void scanline_accum(int weight, const ScanBuffer* src, ScanBuffer* dst);
// dst[i] = (src[i] + round) >> shift clamped to 0..255, accumulators to bytes.
void scanline_shift(int shift, const ScanBuffer* src, ScanBuffer* dst);
