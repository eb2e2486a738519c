// Row buffers and their fixed-point kernels.
#include "scanline.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// The kernels are plain loops; on processors with AVX2 the compiler's
// vectorised build of them is picked when the library is loaded.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define SCANLINE_KERNEL __attribute__((target_clones("avx2", "default")))
#else
#define SCANLINE_KERNEL
#endif

namespace {

void* system_alloc(size_t bytes) { return std::malloc(bytes); }
void system_release(void* memory) { std::free(memory); }

// The engine never makes these types or pairs; reaching one is a fault in the
// library itself, and carrying on would read or write the wrong amount of memory.
[[noreturn]] void fatal_type(const char* op, int type) {
    std::fprintf(stderr, "scanline_%s: bad scanline type: %d\n", op, type);
    std::exit(1);
}

[[noreturn]] void fatal_pair(const char* op, int src_type, int dst_type) {
    std::fprintf(stderr, "scanline_%s: bad type combination: %d & %d\n", op, src_type, dst_type);
    std::exit(1);
}

int32_t round_of(int shift) { return shift > 0 ? int32_t(1) << (shift - 1) : 0; }

uint8_t clamp_byte(int32_t v) { return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); }

int32_t shorter(const ScanBuffer* a, const ScanBuffer* b) {
    return a->length < b->length ? a->length : b->length;
}

// One channel, bytes to 16-bit values.
SCANLINE_KERNEL
void filter_byte_short(int shift, const WeightRun* runs, const uint8_t* src, int16_t* dst, int32_t n) {
    const int32_t round = round_of(shift);
    for (int32_t i = 0; i < n; i++) {
        const int16_t* w = runs[i].weights;
        const uint8_t* s = src + runs[i].first;
        const int32_t taps = runs[i].end - runs[i].first;
        int32_t acc = round;
        for (int32_t k = 0; k < taps; k++) acc += w[k] * s[k];
        dst[i] = static_cast<int16_t>(acc >> shift);
    }
}

// The four channels of a pixel side by side: they are filtered alike and
// independently, so one multiply-add serves all four.
typedef int32_t Channels4 __attribute__((vector_size(16)));
typedef uint32_t Channels4Unsigned __attribute__((vector_size(16)));
typedef int16_t Channels4Short __attribute__((vector_size(8)));
typedef uint8_t Channels4Byte __attribute__((vector_size(4)));

Channels4 load_bytes4(const uint8_t* p) {
    Channels4Byte b;
    std::memcpy(&b, p, 4);
    return __builtin_convertvector(b, Channels4);
}

Channels4 load_ints4(const int32_t* p) {
    Channels4 v;
    std::memcpy(&v, p, 16);
    return v;
}

// Four channels, bytes to 16-bit values.
SCANLINE_KERNEL
void filter_rgba_byte_short(int shift, const WeightRun* runs, const uint8_t* src, int16_t* dst, int32_t n) {
    const Channels4 round = {round_of(shift), round_of(shift), round_of(shift), round_of(shift)};
    for (int32_t i = 0; i < n; i++) {
        const int16_t* w = runs[i].weights;
        const uint8_t* s = src + 4 * static_cast<ptrdiff_t>(runs[i].first);
        const int32_t taps = runs[i].end - runs[i].first;
        Channels4 acc = round;
        for (int32_t k = 0; k < taps; k++) acc += w[k] * load_bytes4(s + 4 * k);
        const Channels4Short out = __builtin_convertvector(acc >> shift, Channels4Short);
        std::memcpy(dst + 4 * static_cast<ptrdiff_t>(i), &out, 8);
    }
}

// An accumulator of 14 fraction bits above the 6 of a 16-bit value: dropping
// 8 bits leaves that 16-bit value, which is then weighted again.
int32_t accumulator_to_short(int32_t acc) { return static_cast<int16_t>(acc >> 8); }

// One channel, accumulators to bytes.
SCANLINE_KERNEL
void filter_int_byte(int shift, const WeightRun* runs, const int32_t* src, uint8_t* dst, int32_t n) {
    const int32_t round = round_of(shift);
    for (int32_t i = 0; i < n; i++) {
        const int16_t* w = runs[i].weights;
        const int32_t* s = src + runs[i].first;
        const int32_t taps = runs[i].end - runs[i].first;
        int32_t acc = round;
        for (int32_t k = 0; k < taps; k++) acc += w[k] * accumulator_to_short(s[k]);
        dst[i] = clamp_byte(acc >> shift);
    }
}

// accumulator_to_short on four channels: the low 16 bits of acc >> 8, signed.
Channels4 accumulators_to_short(Channels4 acc) {
    // Bits 8..23 moved to the top and shifted back down with their sign.
    const Channels4Unsigned middle = (Channels4Unsigned)acc << 8;
    return (Channels4)middle >> 16;
}

// Four channels, accumulators to bytes.
SCANLINE_KERNEL
void filter_rgba_int_byte(int shift, const WeightRun* runs, const int32_t* src, uint8_t* dst, int32_t n) {
    const Channels4 round = {round_of(shift), round_of(shift), round_of(shift), round_of(shift)};
    const Channels4 zero = {0, 0, 0, 0};
    const Channels4 top = {255, 255, 255, 255};
    for (int32_t i = 0; i < n; i++) {
        const int16_t* w = runs[i].weights;
        const int32_t* s = src + 4 * static_cast<ptrdiff_t>(runs[i].first);
        const int32_t taps = runs[i].end - runs[i].first;
        Channels4 acc = round;
        for (int32_t k = 0; k < taps; k++) {
            acc += w[k] * accumulators_to_short(load_ints4(s + 4 * k));
        }
        acc >>= shift;
        acc = acc < zero ? zero : acc;
        acc = acc > top ? top : acc;
        // Through 16 bits: the compiler narrows that way with packs.
        const Channels4Byte out = __builtin_convertvector(__builtin_convertvector(acc, Channels4Short), Channels4Byte);
        std::memcpy(dst + 4 * static_cast<ptrdiff_t>(i), &out, 4);
    }
}

// Samples and weights both fit 16 bits, so each product is a 16 x 16 -> 32-bit
// multiply, which vector units do in one step.
template <typename Sample>
SCANLINE_KERNEL
void accumulate(int16_t weight, const Sample* __restrict src, int32_t* __restrict dst, ptrdiff_t n) {
    for (ptrdiff_t i = 0; i < n; i++) {
        const int16_t sample = src[i];
        dst[i] += sample * weight;
    }
}

}  // namespace

ZoomAllocator zoom_allocator = {system_alloc, system_release};

void* zoom_alloc(size_t bytes) { return zoom_allocator.alloc(bytes > 0 ? bytes : 1); }

void zoom_release(void* memory) {
    if (memory != nullptr) zoom_allocator.release(memory);
}

int scanline_sample_bytes(int type) {
    switch (type) {
        case SCAN_BYTE: return 1;
        case SCAN_SHORT: return 2;
        case SCAN_INT: return 4;
        case SCAN_RGBA_BYTE: return 4;
        case SCAN_RGBA_SHORT: return 8;
        case SCAN_RGBA_INT: return 16;
        default: return 0;
    }
}

bool scanline_alloc(ScanBuffer* buffer, int type, int32_t length) {
    const int bytes = scanline_sample_bytes(type);
    if (bytes == 0) fatal_type("alloc", type);
    buffer->type = type;
    buffer->row = -1;
    buffer->length = length > 0 ? length : 0;
    buffer->data = zoom_alloc(static_cast<size_t>(buffer->length) * bytes);
    if (buffer->data == nullptr) {
        buffer->length = 0;
        return false;
    }
    return true;
}

void scanline_free(ScanBuffer* buffer) {
    if (scanline_sample_bytes(buffer->type) == 0) fatal_type("free", buffer->type);
    zoom_release(buffer->data);
    buffer->data = nullptr;
    buffer->length = 0;
}

void scanline_zero(ScanBuffer* buffer) {
    if (buffer->type != SCAN_INT && buffer->type != SCAN_RGBA_INT) fatal_type("zero", buffer->type);
    std::memset(buffer->data, 0, static_cast<size_t>(buffer->length) * scanline_sample_bytes(buffer->type));
}

void scanline_read(const PicRef* pic, int32_t x0, int32_t y, ScanBuffer* buffer) {
    if (buffer->type == SCAN_BYTE)
        pic->ops->fetch_row_1(pic->data, y, x0, buffer->length, static_cast<uint8_t*>(buffer->data));
    else if (buffer->type == SCAN_RGBA_BYTE)
        pic->ops->fetch_row_4(pic->data, y, x0, buffer->length, static_cast<uint32_t*>(buffer->data));
    else
        fatal_type("read", buffer->type);
}

void scanline_write(const PicRef* pic, int32_t x0, int32_t y, const ScanBuffer* buffer) {
    if (buffer->type == SCAN_BYTE)
        pic->ops->store_row_1(pic->data, y, x0, buffer->length, static_cast<const uint8_t*>(buffer->data));
    else if (buffer->type == SCAN_RGBA_BYTE)
        pic->ops->store_row_4(pic->data, y, x0, buffer->length, static_cast<const uint32_t*>(buffer->data));
    else
        fatal_type("write", buffer->type);
}

void scanline_filter(int shift, const WeightRun* runs, const ScanBuffer* src, ScanBuffer* dst) {
    const int32_t n = dst->length;
    switch (src->type * 8 + dst->type) {
        case SCAN_BYTE * 8 + SCAN_SHORT:
            filter_byte_short(shift, runs, static_cast<const uint8_t*>(src->data),
                              static_cast<int16_t*>(dst->data), n);
            break;
        case SCAN_RGBA_BYTE * 8 + SCAN_RGBA_SHORT:
            filter_rgba_byte_short(shift, runs, static_cast<const uint8_t*>(src->data),
                                   static_cast<int16_t*>(dst->data), n);
            break;
        case SCAN_INT * 8 + SCAN_BYTE:
            filter_int_byte(shift, runs, static_cast<const int32_t*>(src->data),
                            static_cast<uint8_t*>(dst->data), n);
            break;
        case SCAN_RGBA_INT * 8 + SCAN_RGBA_BYTE:
            filter_rgba_int_byte(shift, runs, static_cast<const int32_t*>(src->data),
                                 static_cast<uint8_t*>(dst->data), n);
            break;
        default:
            fatal_pair("filter", src->type, dst->type);
    }
}

void scanline_accum(int weight, const ScanBuffer* src, ScanBuffer* dst) {
    if (weight == 0) return;
    const bool same_form = (src->type & SCAN_RGBA) == (dst->type & SCAN_RGBA);
    const bool accumulator = dst->type == SCAN_INT || dst->type == SCAN_RGBA_INT;
    const int width = src->type & 3;
    if (!same_form || !accumulator || width > 1) fatal_pair("accum", src->type, dst->type);
    const ptrdiff_t n = static_cast<ptrdiff_t>(shorter(src, dst)) * ((dst->type & SCAN_RGBA) ? 4 : 1);
    int32_t* acc = static_cast<int32_t*>(dst->data);
    if (width == 0)
        accumulate(static_cast<int16_t>(weight), static_cast<const uint8_t*>(src->data), acc, n);
    else
        accumulate(static_cast<int16_t>(weight), static_cast<const int16_t*>(src->data), acc, n);
}

SCANLINE_KERNEL
void scanline_shift(int shift, const ScanBuffer* src, ScanBuffer* dst) {
    const bool one = src->type == SCAN_INT && dst->type == SCAN_BYTE;
    const bool four = src->type == SCAN_RGBA_INT && dst->type == SCAN_RGBA_BYTE;
    if (!one && !four) fatal_pair("shift", src->type, dst->type);
    const ptrdiff_t n = static_cast<ptrdiff_t>(shorter(src, dst)) * (four ? 4 : 1);
    const int32_t round = round_of(shift);
    const int32_t* s = static_cast<const int32_t*>(src->data);
    uint8_t* d = static_cast<uint8_t*>(dst->data);
    for (ptrdiff_t i = 0; i < n; i++) d[i] = clamp_byte((s[i] + round) >> shift);
}
