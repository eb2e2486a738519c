// The twitter remover: each field of interlaced material is mixed with the
// field before it in time, when the host hands fields one at a time.
#include "quiverel.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "picture_copy.h"
#include "twelve_bit.h"

Quiverel::Quiverel() = default;
Quiverel::~Quiverel() = default;

bool Quiverel::DefineParameters() {
    AddParameter(avxPNumber::New("Blend", "blend", &mBlend, 8, 0, 50, 5, 0, 1));
    return true;
}

bool Quiverel::ShowUIWindow(const avxBounds*) { return false; }

int32_t BlendWeight(double blend) {
    return std::clamp(twelve_bit::Truncate(blend * 0.01 * 255), 0, 255);
}

namespace {

// A copy of the input as the new history: the old one is written over when
// no one else holds it and its size fits, else a new one is made.
void StoreField(std::shared_ptr<StoredField>& stored, const ImageRef& in) {
    if (!stored || stored.use_count() > 1 || stored->width != in.width || stored->height != in.height) {
        auto field = std::make_shared<StoredField>();
        field->width = in.width;
        field->height = in.height;
        field->rowBytes = in.width * 4;
        field->pixels.resize(static_cast<size_t>(field->rowBytes) * in.height);
        stored = std::move(field);
    }
    for (int32_t y = 0; y < in.height; y++)
        std::memcpy(stored->Row(y), in.Row(y), static_cast<size_t>(in.width) * 4);
}

}  // namespace

// The blend works on whole pixels as 32-bit little-endian words (blue,
// green, red, alpha from the lowest byte). The bytes are split into the even
// ones (blue, red) and the odd ones (green, alpha), each in a 16-bit lane of
// its own, so that one multiply serves two channels without carries between
// them: a p + (255 - a) q is at most 65025.
namespace {

constexpr uint32_t kLanes = 0x00ff00ffu;
constexpr uint32_t kAlpha = 0xff000000u;

// x / 255 in both lanes, exactly, for x up to 65025: (x + 1 + (x >> 8)) >> 8.
inline uint32_t DivideLanesBy255(uint32_t x) { return ((x + 0x00010001u + ((x >> 8) & kLanes)) >> 8) & kLanes; }

inline uint32_t Mix(uint32_t p, uint32_t q, uint32_t a) {
    const uint32_t even = DivideLanesBy255(a * (p & kLanes) + (255 - a) * (q & kLanes));
    const uint32_t odd = DivideLanesBy255(a * ((p >> 8) & kLanes) + (255 - a) * ((q >> 8) & kLanes));
    return even | odd << 8;
}

// (p + q) >> 1 in every byte: the common bits, and half the differing ones.
inline uint32_t Average(uint32_t p, uint32_t q) { return (p & q) + (((p ^ q) & 0xfefefefeu) >> 1); }

// One row: `pixels` pixels of p and q into d, and p into q when `keep`.
template <bool kAverage>
inline __attribute__((always_inline)) void BlendPixels(const uint8_t* p, uint8_t* q, uint8_t* d, int32_t pixels,
                                                       uint32_t a, bool keep) {
    for (int32_t x = 0; x < pixels; x++) {
        uint32_t pw, qw;
        std::memcpy(&pw, p + 4 * x, 4);
        std::memcpy(&qw, q + 4 * x, 4);
        const uint32_t mixed = (kAverage ? Average(pw, qw) : Mix(pw, qw, a)) | kAlpha;
        std::memcpy(d + 4 * x, &mixed, 4);
        if (keep) std::memcpy(q + 4 * x, &pw, 4);
    }
}

// The same loop built for AVX2, which runs eight pixels at a time, and for
// any processor.
template <bool kAverage>
__attribute__((target("avx2"))) void BlendRowAvx2(const uint8_t* p, uint8_t* q, uint8_t* d, int32_t pixels,
                                                  uint32_t a, bool keep) {
    BlendPixels<kAverage>(p, q, d, pixels, a, keep);
}
template <bool kAverage>
void BlendRowPortable(const uint8_t* p, uint8_t* q, uint8_t* d, int32_t pixels, uint32_t a, bool keep) {
    BlendPixels<kAverage>(p, q, d, pixels, a, keep);
}

template <bool kAverage>
void BlendRows(const ImageRef& in, const ImageRef& previous, const ImageRef& out, int32_t width, int32_t rows,
               uint32_t a, bool keep) {
    static const bool avx2 = __builtin_cpu_supports("avx2");
    for (int32_t y = 0; y < rows; y++) {
        if (avx2) BlendRowAvx2<kAverage>(in.Row(y), previous.Row(y), out.Row(y), width, a, keep);
        else BlendRowPortable<kAverage>(in.Row(y), previous.Row(y), out.Row(y), width, a, keep);
    }
}

}  // namespace

void BlendFields(const ImageRef& in, const ImageRef& previous, const ImageRef& out, int32_t width,
                 int32_t rows, int32_t a, bool keepInput) {
    const uint32_t weight = static_cast<uint32_t>(a);
    if (a == 127) BlendRows<true>(in, previous, out, width, rows, weight, keepInput);
    else BlendRows<false>(in, previous, out, width, rows, weight, keepInput);
}

bool Quiverel::Execute(const avxBounds*) {
    const ImageRef in(GetInput(0));
    const ImageRef out(GetOutput(0));
    if (in.Empty() || out.Empty()) return false;
    const int32_t a = BlendWeight(mBlend);

    if (GetFieldMode() != avxFieldModeFields) {
        CopyPicture(in, out);
        return true;
    }

    const int32_t field = 2 * GetCurrentFrame() + (GetField() != GetFieldDominance() ? 1 : 0);
    if (field < mLastField) {
        mStored.reset();
        mLastField = -1;
    }
    // The two fields of a frame differ in height by a row at most; any other
    // change of size (a new clip, frames handed between fields) starts a new
    // history, as a jump does, rather than blend pictures that do not match.
    const bool sameSize = mStored && mStored->width == in.width && std::abs(mStored->height - in.height) <= 1;
    if (field == mLastField + 1 && mStored && sameSize) {
        StoredField& stored = *mStored;
        const int32_t width = std::min(in.width, out.width);
        const int32_t rows = std::min({stored.height, in.height, out.height});
        // When the blend reads every byte of the input and no one else holds
        // the history, it becomes the new history in the same pass.
        const bool inPlace = mStored.use_count() == 1 && stored.height == in.height && rows == in.height &&
                             width == in.width;
        BlendFields(in, ImageRef(stored.pixels.data(), stored.width, stored.height, stored.rowBytes), out,
                    width, rows, a, inPlace);
        // A field one row taller than the one before has a last row with
        // nothing to blend with: it passes through.
        for (int32_t y = rows; y < std::min(in.height, out.height); y++)
            std::memcpy(out.Row(y), in.Row(y), static_cast<size_t>(width) * 4);
        if (!inPlace) StoreField(mStored, in);
    } else {
        CopyPicture(in, out);
        StoreField(mStored, in);
    }
    mLastField = field;
    return !Aborted();
}
