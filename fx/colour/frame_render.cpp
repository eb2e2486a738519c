/*
 * Renders one frame of the correction along one of four paths: the mask shown as grey, a
 * per-channel byte table, a 33-node colour cube sampled through the full correction and
 * interpolated trilinearly, or the full correction of every pixel. Render limits the parameters,
 * prepares the ColourCorrection, clips the host's rectangle to both pictures, converts the input
 * to YCC and builds the selection mask only when the chosen path reads them, then dispatches. The
 * converted picture is kept across calls by size, frame and field; the cube, blend and
 * recent-correction tables are rebuilt on each call that uses them. Apart from the input view,
 * which copies whole rows, the paths write only inside the rectangle.
 */
#include "frame_render.h"

#include <algorithm>
#include <cstring>

namespace {

// Thirty-three nodes make 32 cells of eight byte steps: byte b falls in cell b >> 3 at fraction b
// & 7, e.g. 100 in cell 12 at 4/8, and the top cell ends on node 32, which is 255 rather than 256.
constexpr int kNodes = 33;  // node n stands for the byte min(8n, 255)

// Blue, green and red go into 21-bit lanes at bits 0, 21 and 42, so one weighted sum of eight
// corners serves all three channels; the weights total 512, and 255 x 512 = 130,560 stays under
// 2^21, so no lane carries into the next.
inline uint64_t PackBgr(const uint8_t* bgr) {
    return static_cast<uint64_t>(bgr[0]) | static_cast<uint64_t>(bgr[1]) << 21 |
           static_cast<uint64_t>(bgr[2]) << 42;
}

// Trilinear weights of the eight cube corners for every fraction triple
// (fr, fg, fb), each axis weighing (8 - f) and f: 512 in all.
struct CornerWeights {
    // Indexed by fr << 6 | fg << 3 | fb; corner bit 4 takes the upper red node, 2 the upper green,
    // 1 the upper blue, matching the neighbour offsets RunCube adds. Each row sums to 512, e.g.
    // fractions (4, 0, 2) give corner 0 the weight 4 x 8 x 6 = 192.
    uint16_t w[512][8];
    CornerWeights() {
        for (int fr = 0; fr < 8; fr++)
            for (int fg = 0; fg < 8; fg++)
                for (int fb = 0; fb < 8; fb++)
                    for (int corner = 0; corner < 8; corner++) {
                        const int wr = corner & 4 ? fr : 8 - fr;
                        const int wg = corner & 2 ? fg : 8 - fg;
                        const int wb = corner & 1 ? fb : 8 - fb;
                        w[fr << 6 | fg << 3 | fb][corner] = static_cast<uint16_t>(wr * wg * wb);
                    }
    }
};

// Built on first use and shared by every renderer; only the small-picture cube path reads it.
const CornerWeights& Weights() {
    static const CornerWeights weights;
    return weights;
}

// Holds a byte to 1..254 before a cube look-up, so 0 renders as 1 and 255 as 254; the cell index
// then stays at most 31 and its upper neighbour at most node 32, inside the cube.
inline uint8_t LimitByte(uint8_t b) { return b < 1 ? 1 : (b > 254 ? 254 : b); }

}  // namespace

// mTo12 keeps ByteTo12 of every byte so that the paths look the 12-bit value up instead of calling
// the conversion per pixel.
ChromaltFrameRenderer::ChromaltFrameRenderer() : mCorrection(mTables) {
    for (int b = 0; b < 256; b++) mTo12[b] = ByteTo12(b);
}

// False only when the correction cannot be prepared; an empty input or output counts as rendered
// with nothing written.
bool ChromaltFrameRenderer::Render(const ChromaltParams& raw, bool studioRangeHost,
                                   const ImageRef& input, const ImageRef& background,
                                   const ImageRef& output, const avxBounds& bounds, int32_t frame,
                                   int32_t field) {
    if (input.Empty() || output.Empty()) return true;
    const ChromaltParams p = raw.Limited();

    // The input view copies the input unchanged over whole rows, not just the rectangle.
    if (p.viewSpecial && p.view == 0) {
        mLastPath = ChromaltPath::InputView;
        const int32_t rows = std::min(input.height, output.height);
        const size_t bytes = static_cast<size_t>(std::min(input.width, output.width)) * 4;
        // With equal stride and width a single copy covers all rows; it ends after the last row's
        // pixels, so nothing past them is read.
        if (input.rowBytes == output.rowBytes && input.width == output.width && rows > 0)
            std::memcpy(output.pixels, input.pixels,
                        static_cast<size_t>(input.rowBytes) * (rows - 1) + bytes);
        else
            for (int32_t y = 0; y < rows; y++) std::memcpy(output.Row(y), input.Row(y), bytes);
        return true;
    }

    const int32_t w = input.width, h = input.height;
    const bool ntscSized = h == 240 || h == 243 || h == 486;
    const bool isField = field == 0 || field == 1;
    if (!mCorrection.Prepare(p, studioRangeHost, ntscSized, isField, w, h)) return false;

    // The rectangle, inclusive edges, held to both pictures.
    PixelRect area;
    // bounds is inclusive, so right and bottom become one past the last pixel: bounds 0..719
    // across a 720-wide picture gives 0..720. A rectangle outside the pictures collapses to zero
    // width or height and no pixel is visited.
    area.left = std::max(0, bounds.left);
    area.top = std::max(0, bounds.top);
    area.right = std::min<int64_t>(std::min(w, output.width), static_cast<int64_t>(bounds.right) + 1);
    area.bottom = std::min<int64_t>(std::min(h, output.height), static_cast<int64_t>(bounds.bottom) + 1);
    if (area.right < area.left) area.right = area.left;
    if (area.bottom < area.top) area.bottom = area.top;

    const bool anySource = mCorrection.Selection().AnySource();
    const bool maskView = p.viewSpecial && p.view == 1;
    // Pointwise means each output pixel depends only on its own input bytes, which the cube and
    // per-channel paths rely on; cropping, blur, keying, sources, replacement and the mask view
    // all bring in the mask.
    const bool pointwise = !(p.doCrop || p.maskBlur != 0 || p.key || anySource || p.doReplace || maskView);
    // The per-channel path further needs no YCC stage, so that each channel maps by itself, and a
    // view value other than 2.
    const bool rgbOnly = pointwise && !mCorrection.NeedsYcc() && p.view != 2;
    const bool muteView = p.viewSpecial && p.view == 2;
    const bool needMask = anySource || p.doReplace || maskView;

    // The mask view wins over every other choice; the mute view and any non-pointwise setting take
    // the full path.
    if (maskView) mLastPath = ChromaltPath::MaskView;
    else if (muteView || !pointwise) mLastPath = ChromaltPath::Full;
    else if (rgbOnly) mLastPath = ChromaltPath::PerChannel;
    else mLastPath = ChromaltPath::Cube;

    // The cube and per-channel paths never read the converted picture.
    if (needMask || mLastPath == ChromaltPath::Full) ConvertInput(input, frame, field);
    mHasMask = needMask;
    // The mask is built from the converted picture over the rectangle, so the conversion above
    // must come first.
    if (needMask) mCorrection.Selection().BuildMask(mMask, mConverted.data(), w, h, area);

    switch (mLastPath) {
        case ChromaltPath::MaskView: RunMaskView(output, area); break;
        case ChromaltPath::PerChannel: RunPerChannel(input, output, area); break;
        case ChromaltPath::Cube:
            // The cube is sampled again through the correction on every call, as the parameters
            // may differ from the last frame.
            BuildCube();
            RunCube(input, output, area);
            break;
        default: RunFull(input, background, output, area); break;
    }
    return true;
}

// The pixels themselves are not compared: the same size, frame and field reuse the last
// conversion.
void ChromaltFrameRenderer::ConvertInput(const ImageRef& input, int32_t frame, int32_t field) {
    const int32_t w = input.width, h = input.height;
    if (!mConverted.empty() && w == mConvertedWidth && h == mConvertedHeight &&
        frame == mConvertedFrame && field == mConvertedField)
        return;
    // A picture of another size than the last one gets a buffer of its own size.
    mConverted.resize(static_cast<size_t>(w) * h);
    mConvertedWidth = w;
    mConvertedHeight = h;
    for (int32_t y = 0; y < h; y++) {
        const uint8_t* px = input.Row(y);
        YccValue* out = mConverted.data() + static_cast<size_t>(y) * w;
        for (int32_t x = 0; x < w; x++, px += 4)
            out[x] = RgbToYcc(mTo12[px[2]], mTo12[px[1]], mTo12[px[0]]);
    }
    mConvertedFrame = frame;
    mConvertedField = field;
    // Counts only the conversions actually made, not those the cache skipped.
    mConversions++;
}

// Each node passes through the full correction with a zero mask, so no replacement applies; red
// runs slowest and blue fastest, giving the index red x 1089 + green x 33 + blue.
void ChromaltFrameRenderer::BuildCube() {
    mCube.resize(static_cast<size_t>(kNodes) * kNodes * kNodes);
    uint8_t bgr[3];
    size_t index = 0;
    for (int a = 0; a < kNodes; a++)
        for (int c = 0; c < kNodes; c++)
            for (int d = 0; d < kNodes; d++) {
                Rgb12 in;
                in.r = mTo12[std::min(8 * a, 255)];
                in.g = mTo12[std::min(8 * c, 255)];
                in.b = mTo12[std::min(8 * d, 255)];
                const YccValue v = RgbToYcc(in.r, in.g, in.b);
                mCorrection.Correct(in, v, 0, v, bgr);
                mCube[index++] = PackBgr(bgr);
            }
}

void ChromaltFrameRenderer::RunPerChannel(const ImageRef& in, const ImageRef& out,
                                          const PixelRect& area) {
    const size_t count = static_cast<size_t>(area.right - area.left);
    // With no RGB stage the bytes are copied over unchanged, alpha included.
    if (!mCorrection.AnyRgbStage()) {
        for (int64_t y = area.top; y < area.bottom; y++)
            std::memcpy(out.Row(static_cast<int32_t>(y)) + area.left * 4,
                        in.Row(static_cast<int32_t>(y)) + area.left * 4, count * 4);
        return;
    }
    // Byte in, byte out: the table and the byte limit folded into 256 entries
    // a channel, each already in its place within a little-endian pixel word.
    static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "pixel words are blue first");
    uint32_t blue[256], green[256], red[256];
    for (int b = 0; b < 256; b++) {
        blue[b] = ToOutputByte(mCorrection.RgbEntry(2, mTo12[b]));
        green[b] = static_cast<uint32_t>(ToOutputByte(mCorrection.RgbEntry(1, mTo12[b]))) << 8;
        red[b] = static_cast<uint32_t>(ToOutputByte(mCorrection.RgbEntry(0, mTo12[b]))) << 16;
    }
    // Blue and green together, indexed by the pixel's low 16 bits: two
    // look-ups a pixel instead of three. Filling it costs about as much as
    // 65,536 pixels, so small rectangles keep to the three tables.
    const bool pairs = count * static_cast<size_t>(area.bottom - area.top) >= (size_t{1} << 18);
    if (pairs) {
        mBlueGreen.resize(size_t{1} << 16);
        for (uint32_t g = 0; g < 256; g++)
            for (uint32_t b = 0; b < 256; b++) mBlueGreen[g << 8 | b] = green[g] | blue[b];
    }
    const uint32_t* blueGreen = mBlueGreen.data();
    for (int64_t y = area.top; y < area.bottom; y++) {
        const uint8_t* s = in.Row(static_cast<int32_t>(y)) + area.left * 4;
        uint8_t* d = out.Row(static_cast<int32_t>(y)) + area.left * 4;
        if (pairs) {
            for (size_t x = 0; x < count; x++) {
                uint32_t p;
                std::memcpy(&p, s + 4 * x, 4);
                // The input's alpha passes through in the top byte.
                const uint32_t q = blueGreen[p & 0xffff] | red[(p >> 16) & 0xff] | (p & 0xff000000u);
                std::memcpy(d + 4 * x, &q, 4);
            }
            continue;
        }
        for (size_t x = 0; x < count; x++) {
            uint32_t p;
            std::memcpy(&p, s + 4 * x, 4);
            const uint32_t q = blue[p & 0xff] | green[(p >> 8) & 0xff] | red[(p >> 16) & 0xff] |
                               (p & 0xff000000u);
            std::memcpy(d + 4 * x, &q, 4);
        }
    }
}

void ChromaltFrameRenderer::RunCube(const ImageRef& in, const ImageRef& out,
                                    const PixelRect& area) {
    constexpr uint32_t kR = kNodes * kNodes, kG = kNodes;
    // kLane masks one 21-bit lane of a packed sum.
    constexpr uint64_t kLane = (1u << 21) - 1;
    const size_t count = static_cast<size_t>(area.right - area.left);
    const uint64_t* cube = mCube.data();
    const size_t pixels = count * static_cast<size_t>(area.bottom - area.top);

    // On large pictures the blend along blue is made once per frame for every
    // (red node, green node, blue byte): (8 - fb) x n[cb] + fb x n[cb + 1].
    // A pixel then weighs four of those by red and green, (8 - f) and f per
    // axis: the same integer sum of the eight corners, in half the work.
    // Making them costs about as much as 300,000 pixels.
    if (pixels >= (size_t{1} << 20)) {
        mBlueBlend.resize(static_cast<size_t>(kR) * 256);
        for (uint32_t rg = 0; rg < kR; rg++)
            for (int v = 0; v < 256; v++) {
                const uint32_t b = LimitByte(static_cast<uint8_t>(v));
                const uint64_t* n = cube + rg * kG + (b >> 3);
                // The two blue weights sum to 8, applied to all three lanes at once.
                mBlueBlend[rg * 256 + v] = (8 - (b & 7)) * n[0] + (b & 7) * n[1];
            }
        uint32_t rowR[256], rowG[256], frac[256];
        for (int v = 0; v < 256; v++) {
            const uint32_t b = LimitByte(static_cast<uint8_t>(v));
            // rowR and rowG point at the blend row of the pixel's red and green node; the raw blue
            // byte then selects its entry, where the limit to 1..254 has already been applied.
            rowR[v] = (b >> 3) * kG * 256, rowG[v] = (b >> 3) * 256, frac[v] = b & 7;
        }
        // Red and green weights by fraction pair: (r0 g0, r0 g1, r1 g0, r1 g1).
        uint32_t weight[64][4];
        for (uint32_t fr = 0; fr < 8; fr++)
            for (uint32_t fg = 0; fg < 8; fg++) {
                weight[fr << 3 | fg][0] = (8 - fr) * (8 - fg);
                weight[fr << 3 | fg][1] = (8 - fr) * fg;
                weight[fr << 3 | fg][2] = fr * (8 - fg);
                weight[fr << 3 | fg][3] = fr * fg;
            }
        const uint64_t* blend = mBlueBlend.data();
        constexpr uint32_t kNextG = 256, kNextR = kG * 256;
        for (int64_t y = area.top; y < area.bottom; y++) {
            const uint8_t* s = in.Row(static_cast<int32_t>(y)) + area.left * 4;
            uint8_t* d = out.Row(static_cast<int32_t>(y)) + area.left * 4;
            for (size_t x = 0; x < count; x++, s += 4, d += 4) {
                const uint64_t* n = blend + rowR[s[2]] + rowG[s[1]] + s[0];
                const uint32_t* w = weight[frac[s[2]] << 3 | frac[s[1]]];
                // The red and green weights sum to 64 and each blue blend to 8, so the total is
                // 512, the same integer sum as the eight-corner path.
                const uint64_t sum = w[0] * n[0] + w[1] * n[kNextG] + w[2] * n[kNextR] +
                                     w[3] * n[kNextR + kNextG];
                // Adding 256 before the shift by 9 rounds the division by 512 to nearest: a lane
                // of 102,656 (200.5 x 512) gives 201.
                d[0] = static_cast<uint8_t>(((sum & kLane) + 256) >> 9);
                d[1] = static_cast<uint8_t>((((sum >> 21) & kLane) + 256) >> 9);
                d[2] = static_cast<uint8_t>((((sum >> 42) & kLane) + 256) >> 9);
                d[3] = s[3];
            }
        }
        return;
    }

    const CornerWeights& weights = Weights();
    // Per byte, after the limit to 1..254: the offset of its cell along each
    // axis and its fraction in place within the weight index.
    uint32_t cellR[256], cellG[256], cellB[256], fracR[256], fracG[256], fracB[256];
    for (int v = 0; v < 256; v++) {
        const uint32_t b = LimitByte(static_cast<uint8_t>(v));
        cellR[v] = (b >> 3) * kR, cellG[v] = (b >> 3) * kG, cellB[v] = b >> 3;
        fracR[v] = (b & 7) << 6, fracG[v] = (b & 7) << 3, fracB[v] = b & 7;
    }
    for (int64_t y = area.top; y < area.bottom; y++) {
        const uint8_t* s = in.Row(static_cast<int32_t>(y)) + area.left * 4;
        uint8_t* d = out.Row(static_cast<int32_t>(y)) + area.left * 4;
        for (size_t x = 0; x < count; x++, s += 4, d += 4) {
            // n is the cell's lowest corner; the other seven lie one step along blue (1), green
            // (kG) and red (kR).
            const uint64_t* n = cube + cellR[s[2]] + cellG[s[1]] + cellB[s[0]];
            const uint16_t* w = weights.w[fracR[s[2]] | fracG[s[1]] | fracB[s[0]]];
            const uint64_t sum = w[0] * n[0] + w[1] * n[1] + w[2] * n[kG] + w[3] * n[kG + 1] +
                                 w[4] * n[kR] + w[5] * n[kR + 1] + w[6] * n[kR + kG] +
                                 w[7] * n[kR + kG + 1];
            d[0] = static_cast<uint8_t>(((sum & kLane) + 256) >> 9);
            d[1] = static_cast<uint8_t>((((sum >> 21) & kLane) + 256) >> 9);
            d[2] = static_cast<uint8_t>((((sum >> 42) & kLane) + 256) >> 9);
            d[3] = s[3];
        }
    }
}

// Shows the mask as grey inside the rectangle; mask rows are laid out at the converted picture's
// width, and alpha keeps whatever the output held.
void ChromaltFrameRenderer::RunMaskView(const ImageRef& out, const PixelRect& area) const {
    const int32_t w = mConvertedWidth;
    for (int64_t y = area.top; y < area.bottom; y++) {
        const uint8_t* m = mMask.data() + y * w;
        uint8_t* d = out.Row(static_cast<int32_t>(y));
        for (int64_t x = area.left; x < area.right; x++) {
            d[x * 4 + 0] = m[x];
            d[x * 4 + 1] = m[x];
            d[x * 4 + 2] = m[x];
        }
    }
}

void ChromaltFrameRenderer::RunFull(const ImageRef& in, const ImageRef& background,
                                    const ImageRef& out, const PixelRect& area) {
    const int32_t w = mConvertedWidth;
    const ChromaltParams& p = mCorrection.Params();
    const bool keyFill = p.doReplace && p.key;
    // The replacement start for key-filled pixels where the background has no such row or column.
    const YccValue black;  // where there is no background
    // A small direct-mapped table of recent corrections: an entry holds the
    // key (blue, green, red, mask byte) in its upper half and the corrected
    // blue, green, red with a valid bit in its lower half. The correction of
    // a pixel depends on nothing else, unless key fill brings in the background.
    constexpr int kRecentBits = 16;
    // The valid bit tells a filled entry from a zeroed one, which would otherwise match a black
    // pixel with mask 0, whose key is 0.
    constexpr uint64_t kValid = 1u << 31;
    // Cleared on each call, since its results belong to this frame's parameters.
    mRecent.assign(size_t{1} << kRecentBits, 0);
    for (int64_t y = area.top; y < area.bottom; y++) {
        const uint8_t* s = in.Row(static_cast<int32_t>(y));
        uint8_t* d = out.Row(static_cast<int32_t>(y));
        const YccValue* conv = mConverted.data() + y * w;
        const uint8_t* mask = mHasMask ? mMask.data() + y * w : nullptr;
        const bool bgRow = !background.Empty() && y < background.height;
        const uint8_t* bg = bgRow ? background.Row(static_cast<int32_t>(y)) : nullptr;
        for (int64_t x = area.left; x < area.right; x++) {
            const uint8_t* px = s + x * 4;
            uint8_t* o = d + x * 4;
            const int32_t m = mask ? mask[x] : 0;
            const bool fromBackground = keyFill && m > 0;
            const uint32_t key = static_cast<uint32_t>(px[0]) | static_cast<uint32_t>(px[1]) << 8 |
                                 static_cast<uint32_t>(px[2]) << 16 | static_cast<uint32_t>(m) << 24;
            // The multiply-and-shift takes the top 16 bits of the product as the slot; a key
            // meeting another's slot overwrites it.
            uint64_t& recent = mRecent[(key * 0x9E3779B1u) >> (32 - kRecentBits)];
            // Background-filled pixels are neither looked up nor stored, since their result also
            // depends on the background.
            if (!fromBackground && (recent & kValid) && (recent >> 32) == key) {
                o[0] = static_cast<uint8_t>(recent);
                o[1] = static_cast<uint8_t>(recent >> 8);
                o[2] = static_cast<uint8_t>(recent >> 16);
                o[3] = px[3];
                continue;
            }
            Rgb12 rgb;
            rgb.r = mTo12[px[2]];
            rgb.g = mTo12[px[1]];
            rgb.b = mTo12[px[0]];
            YccValue start = conv[x];
            if (fromBackground) {
                start = black;
                if (bg != nullptr && x < background.width) {
                    const uint8_t* q = bg + x * 4;
                    start = RgbToYcc(mTo12[q[2]], mTo12[q[1]], mTo12[q[0]]);
                }
            }
            // The converted value still comes from the input pixel; only the replacement start may
            // come from the background.
            mCorrection.Correct(rgb, conv[x], m, start, o);
            o[3] = px[3];
            if (!fromBackground)
                recent = static_cast<uint64_t>(key) << 32 | kValid | o[0] | static_cast<uint64_t>(o[1]) << 8 |
                         static_cast<uint64_t>(o[2]) << 16;
        }
    }
}
