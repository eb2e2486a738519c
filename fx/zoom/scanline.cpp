// Row buffers and their fixed-point kernels.
#include "scanline.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
// 256-bit versions of the widest kernels, compiled for AVX2 alone and taken
// when the processor has it (in 32-bit builds too, where no clones can be made).
#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
#include <immintrin.h>
#define SCANLINE_AVX2 1
#define SCANLINE_AVX2_KERNEL __attribute__((target("avx2")))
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

// One channel, the weighted sum of whole rows, column by column from
// `begin` to n: output i is finished from bias + sum of weight * rows[r][i].
template <typename Sample>
const Sample* row_samples(const ScanBuffer* row) { return static_cast<const Sample*>(row->data); }

template <typename Sample, typename Out>
void sum_rows(int32_t bias, int shift, const ScanBuffer* const* rows, const int16_t* weights, int32_t count,
              Out* __restrict dst, int32_t begin, int32_t n) {
    for (int32_t i = begin; i < n; i++) {
        int32_t acc = bias;
        for (int32_t r = 0; r < count; r++) acc += weights[r] * row_samples<Sample>(rows[r])[i];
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

// Two neighbouring samples widened to 16 bits, in the low 32 bits of a register.
inline __m128i load_samples2(const int16_t* s) {
    int32_t two;
    std::memcpy(&two, s, 4);
    return _mm_cvtsi32_si128(two);
}
inline __m128i load_samples2(const uint8_t* s) {
    uint16_t two;
    std::memcpy(&two, s, 2);
    return _mm_unpacklo_epi8(_mm_cvtsi32_si128(two), _mm_setzero_si128());
}

// The sums of outputs i .. i + 3 with two taps each: the four pairs side by
// side meet their weights in one pmaddwd, one output per lane.
template <typename Sample>
__m128i sum4_taps2(const TapTable* t, const Sample* src, int32_t i) {
    const int16_t* w = t->weights + static_cast<ptrdiff_t>(i) * 2;
    const __m128i s01 = _mm_unpacklo_epi32(load_samples2(src + t->start[i]), load_samples2(src + t->start[i + 1]));
    const __m128i s23 = _mm_unpacklo_epi32(load_samples2(src + t->start[i + 2]), load_samples2(src + t->start[i + 3]));
    return _mm_madd_epi16(_mm_unpacklo_epi64(s01, s23), _mm_loadu_si128(reinterpret_cast<const __m128i*>(w)));
}

template <int Taps, typename Sample>
__m128i sum4_taps(const TapTable* t, const Sample* src, int32_t i) {
    if (Taps == 8) return sum4_taps8(t, src, i);
    if (Taps == 4) return sum4_taps4(t, src, i);
    return sum4_taps2(t, src, i);
}

template <int Taps, typename Sample, typename Out>
void filter_taps_by4(int shift, const TapTable* t, const Sample* src, Out* dst, int32_t n, int32_t begin = 0) {
    const __m128i round = _mm_set1_epi32(round_of(shift));
    const __m128i count = _mm_cvtsi32_si128(shift);
    int32_t i = begin;
    for (; i + 4 <= n; i += 4) store4(_mm_sra_epi32(_mm_add_epi32(sum4_taps<Taps>(t, src, i), round), count), dst + i);
    filter_taps<Taps>(shift, t, src, dst, i, n);
}

// Columns i .. i + 15 of two rows weighted and added into sums[0 .. 3] (four
// columns each): the rows' samples interleaved, so that pmaddwd meets each
// pair with the pair of weights that `both` holds in every lane.
inline void add_row_pair16(const uint8_t* a, const uint8_t* b, __m128i both, __m128i sums[4]) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a));
    const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b));
    const __m128i ab0 = _mm_unpacklo_epi8(va, vb);
    const __m128i ab1 = _mm_unpackhi_epi8(va, vb);
    sums[0] = _mm_add_epi32(sums[0], _mm_madd_epi16(_mm_unpacklo_epi8(ab0, zero), both));
    sums[1] = _mm_add_epi32(sums[1], _mm_madd_epi16(_mm_unpackhi_epi8(ab0, zero), both));
    sums[2] = _mm_add_epi32(sums[2], _mm_madd_epi16(_mm_unpacklo_epi8(ab1, zero), both));
    sums[3] = _mm_add_epi32(sums[3], _mm_madd_epi16(_mm_unpackhi_epi8(ab1, zero), both));
}
inline void add_row_pair16(const int16_t* a, const int16_t* b, __m128i both, __m128i sums[4]) {
    for (int half = 0; half < 2; half++) {
        const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + 8 * half));
        const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 8 * half));
        sums[2 * half] = _mm_add_epi32(sums[2 * half], _mm_madd_epi16(_mm_unpacklo_epi16(va, vb), both));
        sums[2 * half + 1] = _mm_add_epi32(sums[2 * half + 1], _mm_madd_epi16(_mm_unpackhi_epi16(va, vb), both));
    }
}

// Sixteen finished outputs, as store4 finishes four.
inline void store16(const __m128i v[4], int16_t* out) {
    __m128i low16[4];
    for (int q = 0; q < 4; q++) low16[q] = _mm_srai_epi32(_mm_slli_epi32(v[q], 16), 16);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_packs_epi32(low16[0], low16[1]));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), _mm_packs_epi32(low16[2], low16[3]));
}
inline void store16(const __m128i v[4], uint8_t* out) {
    const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(v[0], v[1]), _mm_packs_epi32(v[2], v[3]));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), bytes);
}

// The rows taken two by two for pmaddwd, up to SUM_ROWS_PAIRED rows: their
// sample pointers, and each pair's weights in one 32-bit lane; a last odd
// row is paired with itself at weight 0.
const int32_t SUM_ROWS_PAIRED = 16;

template <typename Sample>
struct RowPairs {
    int32_t count;
    const Sample* first[SUM_ROWS_PAIRED / 2];
    const Sample* second[SUM_ROWS_PAIRED / 2];
    int32_t weights[SUM_ROWS_PAIRED / 2];
};

template <typename Sample>
bool row_pairs(const ScanBuffer* const* rows, const int16_t* weights, int32_t count, RowPairs<Sample>* pairs) {
    if (count > SUM_ROWS_PAIRED) return false;
    pairs->count = (count + 1) / 2;
    for (int32_t q = 0; q < pairs->count; q++) {
        const bool odd = 2 * q + 1 == count;
        const int16_t second = odd ? 0 : weights[2 * q + 1];
        pairs->first[q] = row_samples<Sample>(rows[2 * q]);
        pairs->second[q] = odd ? pairs->first[q] : row_samples<Sample>(rows[2 * q + 1]);
        pairs->weights[q] = static_cast<int32_t>(static_cast<uint16_t>(weights[2 * q]) |
                                                 (static_cast<uint32_t>(static_cast<uint16_t>(second)) << 16));
    }
    return true;
}

// Sixteen columns at a time from `begin`, the sums held in registers.
// Returns the columns done.
template <typename Sample, typename Out>
int32_t sum_rows_paired(int32_t bias, int shift, const RowPairs<Sample>* pairs, Out* dst, int32_t begin, int32_t n) {
    __m128i both[SUM_ROWS_PAIRED / 2];
    for (int32_t q = 0; q < pairs->count; q++) both[q] = _mm_set1_epi32(pairs->weights[q]);
    const __m128i shift_count = _mm_cvtsi32_si128(shift);
    int32_t i = begin;
    for (; i + 16 <= n; i += 16) {
        __m128i sums[4];
        for (int q = 0; q < 4; q++) sums[q] = _mm_set1_epi32(bias);
        for (int32_t q = 0; q < pairs->count; q++)
            add_row_pair16(pairs->first[q] + i, pairs->second[q] + i, both[q], sums);
        for (int q = 0; q < 4; q++) sums[q] = _mm_sra_epi32(sums[q], shift_count);
        store16(sums, dst + i);
    }
    return i;
}
#endif

// Any number of rows: columns in blocks whose sums stay in a small array,
// each row added over a whole block, which the compiler vectorises.
template <typename Sample, typename Out>
SCANLINE_KERNEL
void sum_rows_by_block(int32_t bias, int shift, const ScanBuffer* const* rows, const int16_t* weights,
                       int32_t count, Out* dst, int32_t n) {
    const int32_t BLOCK = 256;
    int32_t sums[BLOCK];
    for (int32_t x = 0; x < n; x += BLOCK) {
        const int32_t length = n - x < BLOCK ? n - x : BLOCK;
        for (int32_t i = 0; i < length; i++) sums[i] = bias;
        for (int32_t r = 0; r < count; r++) {
            const Sample* s = row_samples<Sample>(rows[r]) + x;
            const int16_t w = weights[r];
            for (int32_t i = 0; i < length; i++) sums[i] += w * static_cast<int16_t>(s[i]);
        }
        for (int32_t i = 0; i < length; i++) finish_sample(sums[i] >> shift, dst + x + i);
    }
}

#if defined(SCANLINE_AVX2)
// Eight 16-bit samples from a and eight from b, a's in the low 128-bit half.
SCANLINE_AVX2_KERNEL inline __m256i load_samples8x2(const int16_t* a, const int16_t* b) {
    return _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a))),
                                   _mm_loadu_si128(reinterpret_cast<const __m128i*>(b)), 1);
}
SCANLINE_AVX2_KERNEL inline __m256i load_samples8x2(const uint8_t* a, const uint8_t* b) {
    return _mm256_cvtepu8_epi16(_mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(a)),
                                                   _mm_loadl_epi64(reinterpret_cast<const __m128i*>(b))));
}

// Sixteen finished outputs from the sums of outputs 0 .. 7 (a) and 8 .. 15
// (b), each register holding four outputs per 128-bit half; finished as
// store4 finishes four.
SCANLINE_AVX2_KERNEL inline __m256i outputs_in_order(__m256i a, __m256i b) {
    // packs works within halves: 0-3 8-11 | 4-7 12-15, put back in order.
    return _mm256_permute4x64_epi64(_mm256_packs_epi32(a, b), _MM_SHUFFLE(3, 1, 2, 0));
}
SCANLINE_AVX2_KERNEL inline void store16(__m256i a, __m256i b, int16_t* out) {
    const __m256i low16a = _mm256_srai_epi32(_mm256_slli_epi32(a, 16), 16);
    const __m256i low16b = _mm256_srai_epi32(_mm256_slli_epi32(b, 16), 16);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), outputs_in_order(low16a, low16b));
}
SCANLINE_AVX2_KERNEL inline void store16(__m256i a, __m256i b, uint8_t* out) {
    const __m256i shorts = outputs_in_order(a, b);
    const __m128i bytes = _mm_packus_epi16(_mm256_castsi256_si128(shorts), _mm256_extracti128_si256(shorts, 1));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), bytes);
}

// The same eight 16-bit samples in both halves.
SCANLINE_AVX2_KERNEL inline __m256i load_samples8_both(const int16_t* s) {
    return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s)));
}
SCANLINE_AVX2_KERNEL inline __m256i load_samples8_both(const uint8_t* s) {
    return _mm256_broadcastsi128_si256(load_samples8(s));
}

// Gathered outputs eight at a time (an enlargement has them all but at the
// row's ends, a reduction to two thirds or more likewise): each half of a
// 256-bit register takes eight samples from its group's first start plus
// twice the pair (from the block's first start for both halves when the
// block shares its samples), a byte shuffle lines up each output's pair,
// and pmaddwd gives one pair sum per output; the pairs' sums added give
// outputs i .. i + 7. No multiply is spent on padding beyond the next even
// count.
template <int Pairs, bool Shared, typename Sample>
SCANLINE_AVX2_KERNEL inline __m256i sum8_gathered(const TapTable* t, const Sample* src, int32_t i) {
    const Sample* a = src + (Shared ? t->shared_from[i / 8] : t->start[i]);
    const Sample* b = Shared ? a : src + t->start[i + 4];
    const uint8_t* gather = Shared ? t->gather_shared : t->gather;
    const __m256i order = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(gather + 4 * static_cast<ptrdiff_t>(i)));
    const __m256i* w = reinterpret_cast<const __m256i*>(t->lanes + 2 * Pairs * static_cast<ptrdiff_t>(i));
    __m256i sum = _mm256_setzero_si256();
    for (int p = 0; p < Pairs; p++) {
        const __m256i samples = Shared ? load_samples8_both(a + 2 * p) : load_samples8x2(a + 2 * p, b + 2 * p);
        sum = _mm256_add_epi32(sum, _mm256_madd_epi16(_mm256_shuffle_epi8(samples, order), _mm256_loadu_si256(w + p)));
    }
    return sum;
}

// Thirty-two finished outputs from four registers of eight (i .. i + 3 in
// the low half, i + 4 .. i + 7 in the high one): packs and packus work
// within halves, leaving groups of four in the order 0 2 4 6 | 1 3 5 7.
SCANLINE_AVX2_KERNEL inline void store32_groups(const __m256i v[4], int16_t* out) {
    store16(v[0], v[1], out);
    store16(v[2], v[3], out + 16);
}
SCANLINE_AVX2_KERNEL inline void store32_groups(const __m256i v[4], uint8_t* out) {
    const __m256i bytes = _mm256_packus_epi16(_mm256_packs_epi32(v[0], v[1]), _mm256_packs_epi32(v[2], v[3]));
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_permutevar8x32_epi32(bytes, order));
}

// Outputs thirty-two at a time from `begin` up to `end`; returns the
// outputs done.
template <int Pairs, bool Shared, typename Sample, typename Out>
SCANLINE_AVX2_KERNEL int32_t filter_taps_gathered(int shift, const TapTable* t, const Sample* src, Out* dst,
                                                  int32_t begin, int32_t end) {
    const __m256i round = _mm256_set1_epi32(round_of(shift));
    const __m128i count = _mm_cvtsi32_si128(shift);
    // A copy of the table's pointers, which the stores cannot change, so
    // that they are not read again for every output.
    const TapTable table = *t;
    int32_t i = begin;
    for (; i + 32 <= end; i += 32) {
        __m256i v[4];
        for (int q = 0; q < 4; q++)
            v[q] = _mm256_sra_epi32(_mm256_add_epi32(sum8_gathered<Pairs, Shared>(&table, src, i + 8 * q), round), count);
        store32_groups(v, dst + i);
    }
    return i;
}

// Eight-tap and four-tap outputs eight at a time: sum4_taps8 and sum4_taps4
// on both 128-bit halves, outputs i .. i + 3 in the low half and i + 4 ..
// i + 7 in the high one.
template <typename Sample>
SCANLINE_AVX2_KERNEL inline __m256i sum8_taps8(const int32_t* start, const int16_t* weights, const Sample* src,
                                              int32_t i) {
    const __m256i* wv = reinterpret_cast<const __m256i*>(weights + static_cast<ptrdiff_t>(i) * 8);
    // Output k and k + 4 side by side, weights reordered to match.
    __m256i p[4];
    for (int k = 0; k < 4; k++) {
        const __m256i samples = load_samples8x2(src + start[i + k], src + start[i + k + 4]);
        // The lane selector must be a literal for clang, hence one call per choice.
        const __m256i w0 = _mm256_loadu_si256(wv + k / 2), w1 = _mm256_loadu_si256(wv + 2 + k / 2);
        const __m256i w = k % 2 == 0 ? _mm256_permute2x128_si256(w0, w1, 0x20) : _mm256_permute2x128_si256(w0, w1, 0x31);
        p[k] = _mm256_madd_epi16(samples, w);
    }
    const __m256i a = _mm256_add_epi32(_mm256_unpacklo_epi32(p[0], p[1]), _mm256_unpackhi_epi32(p[0], p[1]));
    const __m256i b = _mm256_add_epi32(_mm256_unpacklo_epi32(p[2], p[3]), _mm256_unpackhi_epi32(p[2], p[3]));
    return _mm256_add_epi32(_mm256_unpacklo_epi64(a, b), _mm256_unpackhi_epi64(a, b));
}

template <typename Sample>
SCANLINE_AVX2_KERNEL inline __m256i samples4x4(const int32_t* start, const Sample* src, int32_t i) {
    const __m128i low = _mm_unpacklo_epi64(load_samples4(src + start[i]), load_samples4(src + start[i + 1]));
    const __m128i high = _mm_unpacklo_epi64(load_samples4(src + start[i + 4]), load_samples4(src + start[i + 5]));
    return _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
}

template <typename Sample>
SCANLINE_AVX2_KERNEL inline __m256i sum8_taps4(const int32_t* start, const int16_t* weights, const Sample* src,
                                              int32_t i) {
    const __m256i* wv = reinterpret_cast<const __m256i*>(weights + static_cast<ptrdiff_t>(i) * 4);
    const __m256i w0 = _mm256_loadu_si256(wv);      // outputs i .. i + 3
    const __m256i w1 = _mm256_loadu_si256(wv + 1);  // outputs i + 4 .. i + 7
    const __m256 p01 = _mm256_castsi256_ps(
        _mm256_madd_epi16(samples4x4(start, src, i), _mm256_permute2x128_si256(w0, w1, 0x20)));
    const __m256 p23 = _mm256_castsi256_ps(
        _mm256_madd_epi16(samples4x4(start, src, i + 2), _mm256_permute2x128_si256(w0, w1, 0x31)));
    const __m256i even = _mm256_castps_si256(_mm256_shuffle_ps(p01, p23, _MM_SHUFFLE(2, 0, 2, 0)));
    const __m256i odd = _mm256_castps_si256(_mm256_shuffle_ps(p01, p23, _MM_SHUFFLE(3, 1, 3, 1)));
    return _mm256_add_epi32(even, odd);
}

template <int Taps, typename Sample, typename Out>
SCANLINE_AVX2_KERNEL int32_t filter_taps_by16(int shift, const TapTable* t, const Sample* src, Out* dst,
                                              int32_t begin, int32_t n) {
    const __m256i round = _mm256_set1_epi32(round_of(shift));
    const __m128i count = _mm_cvtsi32_si128(shift);
    const int32_t* start = t->start;
    const int16_t* weights = t->weights;
    int32_t i = begin;
    for (; i + 16 <= n; i += 16) {
        const __m256i a = Taps == 8 ? sum8_taps8(start, weights, src, i) : sum8_taps4(start, weights, src, i);
        const __m256i b = Taps == 8 ? sum8_taps8(start, weights, src, i + 8) : sum8_taps4(start, weights, src, i + 8);
        store16(_mm256_sra_epi32(_mm256_add_epi32(a, round), count),
                _mm256_sra_epi32(_mm256_add_epi32(b, round), count), dst + i);
    }
    return i;
}

// Columns i .. i + 15 of two rows into sums[0] (columns 0-3 | 8-11 in the
// two halves) and sums[1] (4-7 | 12-15), as add_row_pair16 does.
SCANLINE_AVX2_KERNEL inline __m256i load_row16(const uint8_t* s) {
    return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s)));
}
SCANLINE_AVX2_KERNEL inline __m256i load_row16(const int16_t* s) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s));
}

template <typename Sample>
SCANLINE_AVX2_KERNEL inline void add_row_pair16x2(const Sample* a, const Sample* b, __m256i both, __m256i sums[2]) {
    const __m256i va = load_row16(a);
    const __m256i vb = load_row16(b);
    sums[0] = _mm256_add_epi32(sums[0], _mm256_madd_epi16(_mm256_unpacklo_epi16(va, vb), both));
    sums[1] = _mm256_add_epi32(sums[1], _mm256_madd_epi16(_mm256_unpackhi_epi16(va, vb), both));
}

// Thirty-two finished columns from sums laid out as add_row_pair16x2 leaves
// them (packs then puts each sixteen back in order).
SCANLINE_AVX2_KERNEL inline void store32(const __m256i v[4], int16_t* out) {
    __m256i low16[4];
    for (int q = 0; q < 4; q++) low16[q] = _mm256_srai_epi32(_mm256_slli_epi32(v[q], 16), 16);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_packs_epi32(low16[0], low16[1]));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 16), _mm256_packs_epi32(low16[2], low16[3]));
}
SCANLINE_AVX2_KERNEL inline void store32(const __m256i v[4], uint8_t* out) {
    // packus works within halves too: 0-7 16-23 | 8-15 24-31.
    const __m256i bytes = _mm256_packus_epi16(_mm256_packs_epi32(v[0], v[1]), _mm256_packs_epi32(v[2], v[3]));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_permute4x64_epi64(bytes, _MM_SHUFFLE(3, 1, 2, 0)));
}

// Thirty-two 16-bit values from unshifted sums laid out as
// add_row_pair16x2 leaves them, each sum shifted right by 8 and kept to 16
// bits: that is bytes 1 and 2 of the sum, which one byte shuffle picks
// where the general store shifts twice and packs.
SCANLINE_AVX2_KERNEL inline void store32_shifted8(const __m256i v[4], int16_t* out) {
    const __m256i low = _mm256_setr_epi8(1, 2, 5, 6, 9, 10, 13, 14, -1, -1, -1, -1, -1, -1, -1, -1,
                                         1, 2, 5, 6, 9, 10, 13, 14, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m256i high = _mm256_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, 1, 2, 5, 6, 9, 10, 13, 14,
                                          -1, -1, -1, -1, -1, -1, -1, -1, 1, 2, 5, 6, 9, 10, 13, 14);
    for (int h = 0; h < 2; h++) {
        const __m256i values = _mm256_or_si256(_mm256_shuffle_epi8(v[2 * h], low), _mm256_shuffle_epi8(v[2 * h + 1], high));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 16 * h), values);
    }
}
// Bytes are never shifted by 8 (Shifted8 is false for them); this only lets
// the template compile.
SCANLINE_AVX2_KERNEL inline void store32_shifted8(const __m256i*, uint8_t*) {}

// sum_rows_paired thirty-two columns at a time; Shifted8 for 16-bit values
// shifted by 8 with no bias, as the engine makes every such sum.
template <bool Shifted8, typename Sample, typename Out>
SCANLINE_AVX2_KERNEL int32_t sum_rows_paired32(int32_t bias, int shift, const RowPairs<Sample>* pairs, Out* dst,
                                               int32_t n) {
    __m256i both[SUM_ROWS_PAIRED / 2];
    for (int32_t q = 0; q < pairs->count; q++) both[q] = _mm256_set1_epi32(pairs->weights[q]);
    const __m128i shift_count = _mm_cvtsi32_si128(shift);
    int32_t i = 0;
    for (; i + 32 <= n; i += 32) {
        __m256i sums[4];
        // Shifted8 has no bias, and the compiler drops adding a zero.
        for (int q = 0; q < 4; q++) sums[q] = Shifted8 ? _mm256_setzero_si256() : _mm256_set1_epi32(bias);
        for (int32_t q = 0; q < pairs->count; q++) {
            add_row_pair16x2(pairs->first[q] + i, pairs->second[q] + i, both[q], sums);
            add_row_pair16x2(pairs->first[q] + i + 16, pairs->second[q] + i + 16, both[q], sums + 2);
        }
        if (Shifted8) {
            store32_shifted8(sums, dst + i);
        } else {
            for (int q = 0; q < 4; q++) sums[q] = _mm256_sra_epi32(sums[q], shift_count);
            store32(sums, dst + i);
        }
    }
    return i;
}

// Asked once; the answer holds for the life of the process, as the build
// that target_clones picks does.
bool has_avx2() {
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2;
}

// The gathered outputs (all of them, but for the row's end, at most ratios),
// then the rest sixteen at a time where the tap count has such a kernel.
template <int Taps, typename Sample, typename Out>
int32_t filter_taps_avx2(int shift, const TapTable* t, const Sample* src, Out* dst, int32_t n) {
    if (!has_avx2()) return 0;
    int32_t done = filter_taps_gathered<Taps / 2, true>(shift, t, src, dst, 0, t->shared < n ? t->shared : n);
    done = filter_taps_gathered<Taps / 2, false>(shift, t, src, dst, done, t->gathered < n ? t->gathered : n);
    if (Taps == 4 || Taps == 8) return filter_taps_by16<Taps>(shift, t, src, dst, done, n);
    return done;
}
template <typename Sample, typename Out>
void sum_rows_any(int32_t bias, int shift, const ScanBuffer* const* rows, const int16_t* weights, int32_t count,
                  Out* dst, int32_t n) {
    RowPairs<Sample> pairs;
    if (!row_pairs(rows, weights, count, &pairs)) {
        sum_rows_by_block<Sample>(bias, shift, rows, weights, count, dst, n);
        return;
    }
    const bool shifted8 = sizeof(Out) == 2 && shift == 8 && bias == 0;
    int32_t i = 0;
    if (has_avx2())
        i = shifted8 ? sum_rows_paired32<true>(bias, shift, &pairs, dst, n)
                     : sum_rows_paired32<false>(bias, shift, &pairs, dst, n);
    i = sum_rows_paired(bias, shift, &pairs, dst, i, n);
    sum_rows<Sample>(bias, shift, rows, weights, count, dst, i, n);
}
#else
template <int Taps, typename Sample, typename Out>
int32_t filter_taps_avx2(int, const TapTable*, const Sample*, Out*, int32_t) {
    return 0;
}

template <typename Sample, typename Out>
void sum_rows_any(int32_t bias, int shift, const ScanBuffer* const* rows, const int16_t* weights, int32_t count,
                  Out* dst, int32_t n) {
    sum_rows_by_block<Sample>(bias, shift, rows, weights, count, dst, n);
}

#endif

template <typename Sample, typename Out>
void filter_taps_by_count(int shift, const TapTable* t, const Sample* src, Out* dst, int32_t n) {
    switch (t->taps) {
        case 2: filter_taps_by4<2>(shift, t, src, dst, n, filter_taps_avx2<2>(shift, t, src, dst, n)); break;
        case 4: filter_taps_by4<4>(shift, t, src, dst, n, filter_taps_avx2<4>(shift, t, src, dst, n)); break;
        // Six taps are chosen only where the gathered kernel takes all but
        // the row's end.
        case 6: filter_taps<6>(shift, t, src, dst, filter_taps_avx2<6>(shift, t, src, dst, n), n); break;
        case 8: filter_taps_by4<8>(shift, t, src, dst, n, filter_taps_avx2<8>(shift, t, src, dst, n)); break;
        default: filter_taps<0>(shift, t, src, dst, 0, n); break;
    }
}

// True when the gathered kernels run here.
bool gathered_kernels() {
#if defined(SCANLINE_AVX2)
    return has_avx2();
#else
    return false;
#endif
}

// Runs of up to eight taps are padded with zero weights to two, four or
// eight, the counts with a kernel of their own.
int32_t padded_taps(int32_t taps) {
    if (taps <= 2) return 2;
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
    table->gathered = 0;
    table->shared = 0;
    table->start = static_cast<int32_t*>(zoom_alloc(static_cast<size_t>(table->count) * sizeof(int32_t)));
    table->weights = static_cast<int16_t*>(
        zoom_alloc(static_cast<size_t>(table->count) * static_cast<size_t>(table->capacity) * sizeof(int16_t)));
    // Four bytes of shuffle per output.
    table->gather = static_cast<uint8_t*>(zoom_alloc(static_cast<size_t>(table->count) * 4));
    table->gather_shared = static_cast<uint8_t*>(zoom_alloc(static_cast<size_t>(table->count) * 4));
    table->shared_from = static_cast<int32_t*>(zoom_alloc(static_cast<size_t>(table->count / 8) * sizeof(int32_t)));
    table->lanes = static_cast<int16_t*>(
        zoom_alloc(static_cast<size_t>(table->count) * static_cast<size_t>(table->capacity) * sizeof(int16_t)));
    return table->start != nullptr && table->weights != nullptr && table->gather != nullptr &&
           table->gather_shared != nullptr && table->shared_from != nullptr && table->lanes != nullptr;
}

void tap_table_free(TapTable* table) {
    zoom_release(table->start);
    zoom_release(table->weights);
    zoom_release(table->gather);
    zoom_release(table->gather_shared);
    zoom_release(table->shared_from);
    zoom_release(table->lanes);
    table->start = nullptr;
    table->weights = nullptr;
    table->gather = nullptr;
    table->gather_shared = nullptr;
    table->shared_from = nullptr;
    table->lanes = nullptr;
}

namespace {

// The leading groups of four outputs whose pairs of taps a load of eight
// samples per pair serves: every output's start lies within the seven
// samples from the group's first, and the last pair's eight samples lie
// within the row.
// Where the samples of the block of eight from output i are loaded when
// they are shared: its first start, or earlier near the row's end, so that
// the loads stay within the row and the block needs no slower kernel there.
int32_t shared_base(const TapTable* t, int32_t i, int32_t last_base) {
    return t->start[i] < last_base ? t->start[i] : last_base;
}

// True when every output from i to i + count - 1 starts within the seven
// samples from `base`, and loads from there (up to `last_base`) stay within the row.
bool near_start(const TapTable* table, int32_t i, int32_t count, int32_t base, int32_t last_base) {
    if (base > last_base) return false;
    for (int32_t k = 0; k < count; k++) {
        const int32_t o = table->start[i + k] - base;
        if (o < 0 || o > 6) return false;
    }
    return true;
}

// Output i's pair from bytes 2o .. 2o + 3 of eight 16-bit samples, o being
// its start less `base`.
void gather_from(uint8_t* gather, const TapTable* table, int32_t i, int32_t base) {
    const int32_t o = table->start[i] - base;
    for (int32_t b = 0; b < 4; b++) gather[4 * i + b] = static_cast<uint8_t>(2 * o + b);
}

void tap_table_gather(TapTable* table, int32_t length) {
    table->gathered = 0;
    table->shared = 0;
    const int32_t taps = table->taps;
    if (taps % 2 != 0 || taps > 8) return;
    // Eight samples from the base, plus two for each further pair of taps.
    const int32_t last_base = length - 8 - (taps - 2);
    for (int32_t i = 0; i + 4 <= table->count && near_start(table, i, 4, table->start[i], last_base); i += 4) {
        for (int32_t k = 0; k < 4; k++) gather_from(table->gather, table, i + k, table->start[i]);
        table->gathered = i + 4;
    }
    // Blocks of eight whose samples one load serves (an enlargement by
    // seven sixths or more).
    for (int32_t i = 0; i + 8 <= table->count; i += 8) {
        const int32_t base = shared_base(table, i, last_base);
        if (!near_start(table, i, 8, base, last_base)) break;
        table->shared_from[i / 8] = base;
        for (int32_t k = 0; k < 8; k++) gather_from(table->gather_shared, table, i + k, base);
        table->shared = i + 8;
    }
    // Output o of a block of eight, pair p, weight e of the pair.
    const int32_t pairs = taps / 2;
    const int32_t blocks = (table->gathered > table->shared ? table->gathered : table->shared) / 8;
    for (int32_t o = 0; o < blocks * 8; o++) {
        int16_t* lane = table->lanes + (o / 8) * 16 * pairs + (o % 8) / 4 * 8 + (o % 4) * 2;
        const int16_t* w = table->weights + static_cast<ptrdiff_t>(o) * taps;
        for (int32_t p = 0; p < pairs; p++) {
            lane[16 * p] = w[2 * p];
            lane[16 * p + 1] = w[2 * p + 1];
        }
    }
}

// Lays out the runs with `taps` weights each.
void tap_table_lay_out(TapTable* table, const WeightRun* runs, int32_t length, int32_t taps) {
    table->taps = taps;
    for (int32_t i = 0; i < table->count; i++) {
        // A run near the row's end starts earlier, its first weights zero.
        const int32_t start = runs[i].first < length - taps ? runs[i].first : length - taps;
        int16_t* w = table->weights + static_cast<ptrdiff_t>(i) * taps;
        for (int32_t k = 0; k < taps; k++) w[k] = 0;
        for (int32_t j = runs[i].first; j < runs[i].end; j++) w[j - start] = runs[i].weights[j - runs[i].first];
        table->start[i] = start;
    }
    tap_table_gather(table, length);
}

}  // namespace

void tap_table_fill(TapTable* table, const WeightRun* runs, int32_t length) {
    int32_t longest = 1;
    for (int32_t i = 0; i < table->count; i++) {
        const int32_t taps = runs[i].end - runs[i].first;
        if (taps > longest) longest = taps;
    }
    // Padding must leave every output's taps inside the row.
    const int32_t padded = padded_taps(longest);
    const int32_t taps = padded <= length && padded <= table->capacity ? padded : longest;
    // Five or six taps take six where the gathered kernel serves all but
    // the last outputs of the row, which saves the multiplies of a seventh
    // and eighth tap; elsewhere six would be slower than eight.
    if (taps == 8 && longest <= 6 && gathered_kernels()) {
        tap_table_lay_out(table, runs, length, 6);
        if (table->gathered >= table->count - 16) return;
    }
    tap_table_lay_out(table, runs, length, taps);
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

void scanline_sum_rows(int shift, const ScanBuffer* const* rows, const int16_t* weights, int32_t count,
                       ScanBuffer* dst) {
    const int type = count > 0 ? rows[0]->type : (dst->type == SCAN_SHORT ? SCAN_BYTE : SCAN_SHORT);
    int32_t n = dst->length;
    for (int32_t r = 0; r < count; r++) {
        if (rows[r]->type != type) fatal_pair("sum_rows", rows[r]->type, dst->type);
        if (rows[r]->length < n) n = rows[r]->length;
    }
    if (type == SCAN_BYTE && dst->type == SCAN_SHORT)
        sum_rows_any<uint8_t>(0, shift, rows, weights, count, static_cast<int16_t*>(dst->data), n);
    else if (type == SCAN_SHORT && dst->type == SCAN_BYTE)
        sum_rows_any<int16_t>(round_of(shift), shift, rows, weights, count, static_cast<uint8_t*>(dst->data), n);
    else
        fatal_pair("sum_rows", type, dst->type);
}
