#include "correction.h"

#include <cstring>

#include <immintrin.h>

#include "twelve_bit.h"

// Each output byte depends only on its own input byte (or, in the chroma
// form, each corrected value on its own input value), so the arithmetic is
// done once per possible value into a table and the pixel loops look it up:
// the same bytes as computing every pixel, at a fraction of the cost.

namespace {

// The per-channel tables, as bytes (blue, green, red) and as those bytes
// already in their place within a little-endian pixel word (blue lowest, then
// green, red, alpha), alpha 255 riding with red.
struct ChannelTables {
    uint8_t bytes[3][256];
    uint32_t words[3][256];
};

void PortableRow(const ChannelTables& t, const uint8_t* s, uint8_t* d, int32_t from, int32_t width) {
    for (int32_t x = from; x < width; x++) {
        const uint32_t pixel = t.words[0][s[4 * x]] | t.words[1][s[4 * x + 1]] | t.words[2][s[4 * x + 2]];
        std::memcpy(d + 4 * x, &pixel, 4);
    }
}

// Eight pixels at a time, each channel fetched from its table by one gather.
__attribute__((target("avx2"))) void GatherRow(const ChannelTables& t, const uint8_t* s, uint8_t* d, int32_t width) {
    const __m256i low = _mm256_set1_epi32(255);
    int32_t x = 0;
    for (; x + 8 <= width; x += 8) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + 4 * x));
        const int* blue = reinterpret_cast<const int*>(t.words[0]);
        const int* green = reinterpret_cast<const int*>(t.words[1]);
        const int* red = reinterpret_cast<const int*>(t.words[2]);
        const __m256i b = _mm256_i32gather_epi32(blue, _mm256_and_si256(v, low), 4);
        const __m256i g = _mm256_i32gather_epi32(green, _mm256_and_si256(_mm256_srli_epi32(v, 8), low), 4);
        const __m256i r = _mm256_i32gather_epi32(red, _mm256_and_si256(_mm256_srli_epi32(v, 16), low), 4);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + 4 * x), _mm256_or_si256(_mm256_or_si256(b, g), r));
    }
    PortableRow(t, s, d, x, width);
}

// Sixteen pixels at a time: every byte is looked up in each 256-byte table
// held in registers (two 128-entry permutes, picked by the byte's top bit),
// and each byte keeps the lookup of its own channel.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) void PermuteRow(const ChannelTables& t, const uint8_t* s,
                                                                      uint8_t* d, int32_t width) {
    __m512i quarter[3][4];
    for (int c = 0; c < 3; c++)
        for (int i = 0; i < 4; i++) quarter[c][i] = _mm512_loadu_si512(t.bytes[c] + 64 * i);
    const __mmask64 channel[3] = {0x1111111111111111ull, 0x2222222222222222ull, 0x4444444444444444ull};
    int32_t x = 0;
    for (; x + 16 <= width; x += 16) {
        const __m512i v = _mm512_loadu_si512(s + 4 * x);
        const __mmask64 upper = _mm512_movepi8_mask(v);
        __m512i out = _mm512_set1_epi8(static_cast<char>(255));
        for (int c = 0; c < 3; c++) {
            const __m512i below = _mm512_permutex2var_epi8(quarter[c][0], v, quarter[c][1]);
            const __m512i above = _mm512_permutex2var_epi8(quarter[c][2], v, quarter[c][3]);
            out = _mm512_mask_mov_epi8(out, channel[c], _mm512_mask_blend_epi8(upper, below, above));
        }
        _mm512_storeu_si512(d + 4 * x, out);
    }
    PortableRow(t, s, d, x, width);
}

}  // namespace

TablePass FastestTablePass() {
    static const TablePass fastest = __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512bw")
                                         ? TablePass::Permute
                                     : __builtin_cpu_supports("avx2") ? TablePass::Gather
                                                                      : TablePass::Portable;
    return fastest;
}

bool CanRun(TablePass pass) {
    switch (pass) {
        case TablePass::Permute: return FastestTablePass() == TablePass::Permute;
        case TablePass::Gather: return FastestTablePass() != TablePass::Portable;
        default: return true;
    }
}

void CorrectChannels(const ImageRef& in, const ImageRef& out, const int32_t dark[3],
                     const double factor[3], const double offset[3], TablePass pass) {
    if (!CanRun(pass)) pass = TablePass::Portable;
    ChannelTables t;
    for (int32_t b = 0; b < 256; b++) {
        const int32_t v = twelve_bit::FromByte(b);
        for (int c = 0; c < 3; c++)  // red, green, blue
            t.bytes[2 - c][b] = twelve_bit::ToByte(twelve_bit::Truncate((v - dark[c]) * factor[c] + offset[c]));
        t.words[0][b] = t.bytes[0][b];
        t.words[1][b] = static_cast<uint32_t>(t.bytes[1][b]) << 8;
        t.words[2][b] = static_cast<uint32_t>(t.bytes[2][b]) << 16 | 0xff000000u;
    }
    const int32_t width = in.width < out.width ? in.width : out.width;
    const int32_t height = in.height < out.height ? in.height : out.height;
    for (int32_t y = 0; y < height; y++) {
        switch (pass) {
            case TablePass::Permute: PermuteRow(t, in.Row(y), out.Row(y), width); break;
            case TablePass::Gather: GatherRow(t, in.Row(y), out.Row(y), width); break;
            default: PortableRow(t, in.Row(y), out.Row(y), 0, width); break;
        }
    }
}

namespace {

// The chroma form's corrected values, each looked up by its input value: Y
// is 0..4095, Cb and Cr -2048..2048 (looked up at value + 2048).
struct ChromaTables {
    int32_t luma[4096], cb[4097], cr[4097];
    uint8_t bytes[4096];  // output bytes of the 12-bit scale
};

// Any corrected values: 1000 Y + k Cr + k' Cb in 64 bits, then the 12-bit
// value, where anything beyond the scale gives the byte of its end.
void ChromaRowsWide(const ChromaTables& t, const YccFrame& frame, const ImageRef& out, int32_t width, int32_t height) {
    auto toByte = [&t](int64_t v) { return t.bytes[v < 0 ? 0 : v > 4095 ? 4095 : v]; };
    for (int32_t y = 0; y < height; y++) {
        const int16_t* s = frame.Row(y);
        uint8_t* d = out.Row(y);
        for (int32_t x = 0; x < width; x++, s += 3, d += 4) {
            const int64_t yy = t.luma[s[0]], bb = t.cb[s[1] + 2048], rr = t.cr[s[2] + 2048];
            d[0] = toByte(twelve_bit::Blue(yy, bb, rr));
            d[1] = toByte(twelve_bit::Green(yy, bb, rr));
            d[2] = toByte(twelve_bit::Red(yy, bb, rr));
            d[3] = 255;
        }
    }
}

// The usual case, corrected Y within 2^20 and Cb, Cr within 2^19 in size:
// each channel's m = 1000 Y + k Cr + k' Cb, plus 500, fits 32 bits, and its
// share of each value is looked up. ((m + 500) / 1000 x 4095 + 2047) / 4095 is
// (m + 500) / 1000 when that is not negative, and 0 or below (the byte of 0)
// when it is, so a channel's byte is that of min(max(m + 500, 0) / 1000, 4095).
bool ChromaFitsNarrow(const ChromaTables& t) {
    constexpr int32_t kLuma = 1 << 20, kDifference = 1 << 19;
    for (int32_t v : t.luma)
        if (v < -kLuma || v > kLuma) return false;
    for (int32_t i = 0; i < 4097; i++)
        if (t.cb[i] < -kDifference || t.cb[i] > kDifference || t.cr[i] < -kDifference || t.cr[i] > kDifference)
            return false;
    return true;
}

void ChromaRowsNarrow(const ChromaTables& t, const YccFrame& frame, const ImageRef& out, int32_t width,
                      int32_t height) {
    struct {
        int32_t luma[4096];
        int32_t redCr[4097], greenCr[4097], greenCb[4097], blueCb[4097];
    } share;
    for (int32_t v = 0; v < 4096; v++) share.luma[v] = 1000 * t.luma[v] + 500;
    for (int32_t i = 0; i < 4097; i++) {
        share.redCr[i] = 1403 * t.cr[i];
        share.greenCr[i] = -714 * t.cr[i];
        share.greenCb[i] = -344 * t.cb[i];
        share.blueCb[i] = 1773 * t.cb[i];
    }
    auto toByte = [&t](int32_t m) {
        const uint32_t q = static_cast<uint32_t>(m < 0 ? 0 : m) / 1000u;
        return t.bytes[q > 4095u ? 4095u : q];
    };
    for (int32_t y = 0; y < height; y++) {
        const int16_t* s = frame.Row(y);
        uint8_t* d = out.Row(y);
        for (int32_t x = 0; x < width; x++, s += 3, d += 4) {
            const int32_t luma = share.luma[s[0]];
            const int32_t cb = s[1] + 2048, cr = s[2] + 2048;
            d[0] = toByte(luma + share.blueCb[cb]);
            d[1] = toByte(luma + share.greenCr[cr] + share.greenCb[cb]);
            d[2] = toByte(luma + share.redCr[cr]);
            d[3] = 255;
        }
    }
}

}  // namespace

void CorrectChroma(const YccFrame& frame, const ImageRef& out, const ChromaCorrection& c, ChromaPass pass) {
    using twelve_bit::Truncate;
    ChromaTables t;
    for (int32_t v = 0; v < 4096; v++) t.luma[v] = Truncate((v - c.darkY) * c.factorY + c.offsetY);
    for (int32_t v = -2048; v <= 2048; v++) {
        t.cb[v + 2048] = Truncate((v - c.darkCb) * c.factorCb + c.offsetCb);
        t.cr[v + 2048] = Truncate((v - c.darkCr) * c.factorCr + c.offsetCr);
    }
    for (int32_t v = 0; v < 4096; v++) t.bytes[v] = twelve_bit::ToByte(v);
    const int32_t width = frame.Width() < out.width ? frame.Width() : out.width;
    const int32_t height = frame.Height() < out.height ? frame.Height() : out.height;
    if (pass == ChromaPass::Fastest && ChromaFitsNarrow(t)) ChromaRowsNarrow(t, frame, out, width, height);
    else ChromaRowsWide(t, frame, out, width, height);
}
