// Row buffers and their fixed-point kernels.
#include "scanline.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// One channel through a tap table: output i is finished from
// round + sum of weight * sample over its taps. Taps > 0 fixes the count at
// compile time for the short kernels, so that the inner loop unrolls; 0 takes
// the table's count. Outputs from `begin` to n.
inline void finish_sample(int32_t v, int16_t* out) { *out = static_cast<int16_t>(v); }
inline void finish_sample(int32_t v, uint8_t* out) { *out = clamp_byte(v); }

template <int Taps, typename Sample, typename Out>
void filter_taps(int shift, const TapTable* t, const Sample* __restrict src, Out* __restrict dst, int32_t begin,
                 int32_t n) {
    const int32_t round = round_of(shift);
    const int32_t taps = Taps > 0 ? Taps : t->taps;
    for (int32_t i = begin; i < n; i++) {
        const int16_t* w = t->weights + static_cast<ptrdiff_t>(i) * taps;
        const Sample* s = src + t->start[i];
        int32_t acc = round;
        for (int32_t k = 0; k < taps; k++) acc += w[k] * s[k];
        finish_sample(acc >> shift, dst + i);
    }
}

#if defined(__SSE2__)
// Four outputs at a time with pmaddwd, which multiplies 16-bit samples by
// 16-bit weights and adds neighbouring products in 32 bits. From the plain
// loop the compiler keeps one scalar sum per output (it cannot vectorise a
// sum over taps that start anywhere in the row), which leaves a gray zoom
// several times slower than the same work on four channels. The integer sums
// are the plain loop's, bit for bit.

// Samples widened to 16 bits: eight into a register, or four into its low half.
inline __m128i load_samples8(const int16_t* s) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(s)); }
inline __m128i load_samples8(const uint8_t* s) {
    return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(s)), _mm_setzero_si128());
}
inline __m128i load_samples4(const int16_t* s) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(s)); }
inline __m128i load_samples4(const uint8_t* s) {
    int32_t four;
    std::memcpy(&four, s, 4);
    return _mm_unpacklo_epi8(_mm_cvtsi32_si128(four), _mm_setzero_si128());
}

// The sums of outputs i .. i + 3 with eight taps each.
template <typename Sample>
__m128i sum4_taps8(const TapTable* t, const Sample* src, int32_t i) {
    const int16_t* w = t->weights + static_cast<ptrdiff_t>(i) * 8;
    const __m128i* wv = reinterpret_cast<const __m128i*>(w);
    // Four pair sums per output ...
    const __m128i p0 = _mm_madd_epi16(load_samples8(src + t->start[i]), _mm_loadu_si128(wv));
    const __m128i p1 = _mm_madd_epi16(load_samples8(src + t->start[i + 1]), _mm_loadu_si128(wv + 1));
    const __m128i p2 = _mm_madd_epi16(load_samples8(src + t->start[i + 2]), _mm_loadu_si128(wv + 2));
    const __m128i p3 = _mm_madd_epi16(load_samples8(src + t->start[i + 3]), _mm_loadu_si128(wv + 3));
    // ... transposed and added, one output per lane.
    const __m128i a = _mm_add_epi32(_mm_unpacklo_epi32(p0, p1), _mm_unpackhi_epi32(p0, p1));
    const __m128i b = _mm_add_epi32(_mm_unpacklo_epi32(p2, p3), _mm_unpackhi_epi32(p2, p3));
    return _mm_add_epi32(_mm_unpacklo_epi64(a, b), _mm_unpackhi_epi64(a, b));
}

// The sums of outputs i .. i + 3 with four taps each: two outputs share a register.
template <typename Sample>
__m128i sum4_taps4(const TapTable* t, const Sample* src, int32_t i) {
    const int16_t* w = t->weights + static_cast<ptrdiff_t>(i) * 4;
    const __m128i* wv = reinterpret_cast<const __m128i*>(w);
    const __m128i s01 = _mm_unpacklo_epi64(load_samples4(src + t->start[i]), load_samples4(src + t->start[i + 1]));
    const __m128i s23 = _mm_unpacklo_epi64(load_samples4(src + t->start[i + 2]), load_samples4(src + t->start[i + 3]));
    const __m128 p01 = _mm_castsi128_ps(_mm_madd_epi16(s01, _mm_loadu_si128(wv)));
    const __m128 p23 = _mm_castsi128_ps(_mm_madd_epi16(s23, _mm_loadu_si128(wv + 1)));
    // Even lanes hold the first pair of each output, odd lanes the second.
    const __m128i even = _mm_castps_si128(_mm_shuffle_ps(p01, p23, _MM_SHUFFLE(2, 0, 2, 0)));
    const __m128i odd = _mm_castps_si128(_mm_shuffle_ps(p01, p23, _MM_SHUFFLE(3, 1, 3, 1)));
    return _mm_add_epi32(even, odd);
}

// Four finished outputs: 16-bit values keep their low 16 bits, bytes clamp
// (packs saturates to 16 bits, packus then to 0..255).
inline void store4(__m128i v, int16_t* out) {
    const __m128i low16 = _mm_srai_epi32(_mm_slli_epi32(v, 16), 16);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packs_epi32(low16, low16));
}
inline void store4(__m128i v, uint8_t* out) {
    const __m128i shorts = _mm_packs_epi32(v, v);
    const int32_t bytes = _mm_cvtsi128_si32(_mm_packus_epi16(shorts, shorts));
    std::memcpy(out, &bytes, 4);
}

template <int Taps, typename Sample, typename Out>
void filter_taps_by4(int shift, const TapTable* t, const Sample* src, Out* dst, int32_t n) {
    const __m128i round = _mm_set1_epi32(round_of(shift));
    const __m128i count = _mm_cvtsi32_si128(shift);
    int32_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i sums = Taps == 8 ? sum4_taps8(t, src, i) : sum4_taps4(t, src, i);
        store4(_mm_sra_epi32(_mm_add_epi32(sums, round), count), dst + i);
    }
    filter_taps<Taps>(shift, t, src, dst, i, n);
}
#else
template <int Taps, typename Sample, typename Out>
void filter_taps_by4(int shift, const TapTable* t, const Sample* src, Out* dst, int32_t n) {
    filter_taps<Taps>(shift, t, src, dst, 0, n);
}
#endif

template <typename Sample, typename Out>
void filter_taps_by_count(int shift, const TapTable* t, const Sample* src, Out* dst, int32_t n) {
    switch (t->taps) {
        case 4: filter_taps_by4<4>(shift, t, src, dst, n); break;
        case 8: filter_taps_by4<8>(shift, t, src, dst, n); break;
        default: filter_taps<0>(shift, t, src, dst, 0, n); break;
    }
}

// Runs of up to eight taps are padded with zero weights to four or eight,
// the counts with a kernel of their own.
int32_t padded_taps(int32_t taps) {
    if (taps <= 4) return 4;
    if (taps <= 8) return 8;
    return taps;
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

bool tap_table_alloc(TapTable* table, int32_t count, int32_t room) {
    table->count = count > 0 ? count : 0;
    table->taps = 0;
    table->capacity = padded_taps(room);
    table->start = static_cast<int32_t*>(zoom_alloc(static_cast<size_t>(table->count) * sizeof(int32_t)));
    table->weights = static_cast<int16_t*>(
        zoom_alloc(static_cast<size_t>(table->count) * static_cast<size_t>(table->capacity) * sizeof(int16_t)));
    return table->start != nullptr && table->weights != nullptr;
}

void tap_table_free(TapTable* table) {
    zoom_release(table->start);
    zoom_release(table->weights);
    table->start = nullptr;
    table->weights = nullptr;
}

void tap_table_fill(TapTable* table, const WeightRun* runs, int32_t length) {
    int32_t longest = 1;
    for (int32_t i = 0; i < table->count; i++) {
        const int32_t taps = runs[i].end - runs[i].first;
        if (taps > longest) longest = taps;
    }
    // Padding must leave every output's taps inside the row.
    const int32_t padded = padded_taps(longest);
    table->taps = padded <= length && padded <= table->capacity ? padded : longest;
    for (int32_t i = 0; i < table->count; i++) {
        // A run near the row's end starts earlier, its first weights zero.
        const int32_t start = runs[i].first < length - table->taps ? runs[i].first : length - table->taps;
        int16_t* w = table->weights + static_cast<ptrdiff_t>(i) * table->taps;
        for (int32_t k = 0; k < table->taps; k++) w[k] = 0;
        for (int32_t j = runs[i].first; j < runs[i].end; j++) w[j - start] = runs[i].weights[j - runs[i].first];
        table->start[i] = start;
    }
}

void scanline_filter_taps(int shift, const TapTable* table, const ScanBuffer* src, ScanBuffer* dst) {
    const int32_t n = dst->length < table->count ? dst->length : table->count;
    if (src->type == SCAN_BYTE && dst->type == SCAN_SHORT)
        filter_taps_by_count(shift, table, static_cast<const uint8_t*>(src->data), static_cast<int16_t*>(dst->data), n);
    else if (src->type == SCAN_SHORT && dst->type == SCAN_BYTE)
        filter_taps_by_count(shift, table, static_cast<const int16_t*>(src->data), static_cast<uint8_t*>(dst->data), n);
    else
        fatal_pair("filter_taps", src->type, dst->type);
}

SCANLINE_KERNEL
void scanline_narrow(int shift, const ScanBuffer* src, ScanBuffer* dst) {
    if (src->type != SCAN_INT || dst->type != SCAN_SHORT) fatal_pair("narrow", src->type, dst->type);
    const ptrdiff_t n = shorter(src, dst);
    const int32_t* s = static_cast<const int32_t*>(src->data);
    int16_t* d = static_cast<int16_t*>(dst->data);
    for (ptrdiff_t i = 0; i < n; i++) d[i] = static_cast<int16_t>(s[i] >> shift);
}
