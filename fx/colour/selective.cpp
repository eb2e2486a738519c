/*
 * Builds the selective-colour mask and the colour a selected pixel takes. Prepare turns the
 * parameters into included and excluded colour windows on the 12-bit Y, Cb, Cr scale, plus crop
 * bounds, blur radii and gain factors; the other calls read only what it stored, so it must run
 * first. Value scores one converted pixel against those windows. BuildMask writes that score,
 * scaled by opacity, as a byte per pixel of the area, then box-blurs and crops the whole mask in
 * that order. Replacement turns and saturates a colour or, when colorizing, makes a new tone at
 * the target hue.
 */
#include "selective.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// A picked colour channel as a byte; a studio-range host hands 16..235 colours.
int32_t PickedByte(double v, bool studioRangeHost) {
    // Truncates, so 1.0 gives 255 and 0.999 gives 254; the studio map then takes 0..255 to
    // 16..235, with 255 giving 16 + 219.
    int32_t b = static_cast<int32_t>(v * 255);
    if (studioRangeHost) b = 16 + b * 219 / 255;
    return b;
}

YccValue PickedYcc(const double rgb[3], bool studioRangeHost) {
    // The channels are read as red, green, blue; each byte goes to the 12-bit scale before the
    // conversion.
    return RgbToYcc(ByteTo12(PickedByte(rgb[0], studioRangeHost)),
                    ByteTo12(PickedByte(rgb[1], studioRangeHost)),
                    ByteTo12(PickedByte(rgb[2], studioRangeHost)));
}

// Full inside centre +- range, falling to 0 over tol beyond it.
int32_t LumaMatch(int32_t y, int32_t centre, int32_t range, int32_t tol) {
    if (y < centre - range - tol) return 0;
    // A linear ramp across the tolerance band: centre 2000, range 100, tol 200 and y 1850 give -50
    // x 4095 / 200 = -1023, truncated towards zero, plus 4095, which is 3072.
    if (y < centre - range) return (y + range - centre) * 4095 / tol + 4095;
    if (y > centre + range + tol) return 0;
    if (y > centre + range) return (centre + range - y) * 4095 / tol + 4095;
    return 4095;
}

// Full inside low .. high, falling to 0 over tol beyond either end.
int32_t Window(int32_t x, int32_t low, int32_t high, int32_t tol) {
    // Has the same shape as LumaMatch but takes explicit ends, so a window can be lopsided.
    // Prepare's (tolerance + 1) scaling makes tol at least 16 for a non-negative parameter.
    if (x < low - tol) return 0;
    if (x < low) return (x - low) * 4095 / tol + 4095;
    if (x > high + tol) return 0;
    if (x > high) return (high - x) * 4095 / tol + 4095;
    return 4095;
}

// An included colour's window on one colour-difference axis: a saturated
// colour's window reaches l further on the side away from grey.
void IncludeWindow(int32_t g, int32_t h, int32_t l, int32_t& low, int32_t& high) {
    // Near grey the extra reach l is shared between the ends: m runs from about 0 at g = -h to l
    // at g = h, low gets l - m of it and high gets m. Every branch keeps the width at 2h + l, up
    // to rounding; g = 0 gives -h - l/2 .. h + l/2.
    if (std::abs(g) < h) {
        int32_t m = g * l / h / 2 + l / 2;
        low = m + g - l - h;
        high = h + m + g;
    } else if (g <= -h) {
        low = g - l - h;
        high = g + h;
    } else {
        low = g - h;
        high = g + h + l;
    }
}

void ExcludeWindow(int32_t g, int32_t h, int32_t& low, int32_t& high) {
    // Exclusion reaches a further 2h past centre +- h, so every branch is 3h wide; at g = 0, o =
    // h/2 and the window is -1.5h .. 1.5h.
    const int32_t l = 2 * h;
    if (std::abs(g) < h) {
        int32_t o = h / 2 + g / 2;
        low = g + o - l;
        high = h + o + g;
    } else if (g <= -h) {
        low = g - l;
        high = g + h;
    } else {
        low = g - h;
        high = g + l;
    }
}

// Takes the square root below 100 and the square from 100 up: 25 gives 0.5, 100 gives 1, 200 gives
// 4.
double GainFactor(int32_t g) { return std::pow(g / 100.0, g < 100 ? 0.5 : 2.0); }

// Shifted so that 0 changes nothing: -75 gives the root of 0.25, 0.5; -100 gives 0; 100 gives 4.
double SatFactor(int32_t s) { return std::pow((s + 100) / 100.0, s < 0 ? 0.5 : 2.0); }

}  // namespace

void ColourSelection::Prepare(const ChromaltParams& p, bool studioRangeHost, bool isField,
                              int32_t width, int32_t height) {
    // Both lists are rebuilt on each call, so colours from an earlier frame never linger.
    mInclude.clear();
    mExclude.clear();
    // The byte parameters go to the 12-bit scale with one added first, so 0 gives 16 and 254 gives
    // 4095.
    mLumaRange = (static_cast<int32_t>(p.sourceLumaRange) + 1) * 4095 / 255;
    mChromaRange = (static_cast<int32_t>(p.sourceChromaRange) + 1) * 4095 / 255;
    mTolerance = (static_cast<int32_t>(p.tolerance) + 1) * 4095 / 255;

    std::vector<YccValue> include;
    for (const ChromaltSourceSlot& slot : p.source) {
        if (!slot.enable) continue;
        PickedColour c;
        c.centre = PickedYcc(slot.color, studioRangeHost);
        // Excluded colours keep the unwidened ranges and are never joined.
        if (slot.exclude) {
            c.lumaRange = mLumaRange;
            ExcludeWindow(c.centre.cr, mChromaRange, c.crLow, c.crHigh);
            ExcludeWindow(c.centre.cb, mChromaRange, c.cbLow, c.cbHigh);
            mExclude.push_back(c);
        } else {
            include.push_back(c.centre);
        }
    }

    int32_t lumaRange = mLumaRange, crRange = mChromaRange, cbRange = mChromaRange;
    if (p.joinOld && !include.empty()) {
        // One colour at the centre of the box the picked colours span, its
        // ranges widened to reach them all.
        YccValue lo = include[0], hi = include[0];
        for (const YccValue& v : include) {
            lo.y = std::min(lo.y, v.y), hi.y = std::max(hi.y, v.y);
            lo.cb = std::min(lo.cb, v.cb), hi.cb = std::max(hi.cb, v.cb);
            lo.cr = std::min(lo.cr, v.cr), hi.cr = std::max(hi.cr, v.cr);
        }
        YccValue centre;
        centre.y = (lo.y + hi.y) / 2;
        centre.cb = (lo.cb + hi.cb) / 2;
        centre.cr = (lo.cr + hi.cr) / 2;
        // Each range grows by half the box's span on its axis: picked lumas 1000 and 2000 give
        // centre 1500 and lumaRange + 500.
        lumaRange += hi.y - centre.y;
        crRange += hi.cr - centre.cr;
        cbRange += hi.cb - centre.cb;
        include = {centre};
    }
    for (const YccValue& v : include) {
        PickedColour c;
        c.centre = v;
        c.lumaRange = lumaRange;
        IncludeWindow(v.cr, crRange, mChromaRange, c.crLow, c.crHigh);
        IncludeWindow(v.cb, cbRange, mChromaRange, c.cbLow, c.cbHigh);
        mInclude.push_back(c);
    }

    mInvert = p.maskInvert;
    mOpacity = static_cast<int32_t>(p.maskOpacity);
    mBlur = p.maskBlur;
    mBlurH = static_cast<int32_t>(p.maskBlur);
    // A field has half the lines, so the vertical radius is halved, but it stays at least 1
    // whenever the blur runs.
    mBlurV = std::max(1, isField ? mBlurH / 2 : mBlurH);

    const int32_t targetLuma = static_cast<int32_t>(p.targetLuma);
    mLumaFactor = GainFactor(targetLuma);
    mSatFactor = SatFactor(static_cast<int32_t>(p.targetSat));
    mHueShift = static_cast<int32_t>(p.targetHue);
    mTargetHue = p.targetHue;
    mTargetSat = p.targetSat;
    mKey = p.key;
    mColorize = p.colorize;

    mCrop_ = p.doCrop;
    mCropInvert = p.cropInvert;
    const double x1 = p.crop[0], y1 = p.crop[1], x2 = p.crop[2], y2 = p.crop[3];
    // Crop coordinates are offset by 0.5 and then scaled by the picture size: on a 1920-wide
    // picture, -0.25 .. 0.25 gives columns 480 .. 1440. Through min and max, either corner order
    // works.
    mCrop.left = static_cast<int64_t>(width * (std::min(x1, x2) + 0.5));
    mCrop.right = static_cast<int64_t>(width * (std::max(x1, x2) + 0.5));
    mCrop.top = static_cast<int64_t>(height * (std::min(y1, y2) + 0.5));
    mCrop.bottom = static_cast<int64_t>(height * (std::max(y1, y2) + 0.5));
    mFeatherH = static_cast<int32_t>(p.cropFeather);
    mFeatherV = isField ? mFeatherH / 2 : mFeatherH;
    // A horizontal feather of 1 halves to 0 on fields; at least one row is kept so the top and
    // bottom edges stay soft.
    if (mFeatherH > 0 && mFeatherV == 0) mFeatherV = 1;
}

int32_t ColourSelection::Value(const YccValue& v) const {
    int32_t a = 0;
    for (const PickedColour& p : mInclude) {
        const int32_t f = LumaMatch(v.y, p.centre.y, p.lumaRange, mTolerance);
        const int32_t o = Window(v.cr, p.crLow, p.crHigh, mTolerance);
        int32_t w = Window(v.cb, p.cbLow, p.cbHigh, mTolerance);
        // The weight is the product of the three axis scores, divided by 4095 after each multiply
        // so it stays on the 0..4095 scale.
        w = w * (f * o / 4095);
        // Included colours combine by maximum, so the best match wins.
        a = std::max(a, w / 4095);
    }
    for (const PickedColour& p : mExclude) {
        const int32_t f = LumaMatch(v.y, p.centre.y, p.lumaRange, mTolerance);
        const int32_t r = Window(v.cr, p.crLow, p.crHigh, mTolerance);
        int32_t w = Window(v.cb, p.cbLow, p.cbHigh, mTolerance);
        w = w * (f * r / 4095);
        // Excluded colours combine by minimum against 4095 - weight, so a full exclude match
        // forces 0 whatever the includes gave. With no includes, a starts at 0 and stays there.
        a = std::min(a, 4095 - w / 4095);
    }
    if (mInvert) a = 4095 - a;
    return a;
}

void ColourSelection::BuildMask(std::vector<uint8_t>& mask, const YccValue* converted,
                                int32_t width, int32_t height, const PixelRect& area) const {
    // The whole mask is zeroed first, so pixels outside area read as 0. With no source the mask
    // stays all 0, and neither blur nor crop runs.
    mask.assign(static_cast<size_t>(width) * height, 0);
    if (!AnySource()) return;
    // The score goes to 0..255 and is then scaled by the opacity percent: 4095 at 50 gives 255 x
    // 50 / 100 = 127. Rows step by the full width.
    for (int64_t y = area.top; y < area.bottom; y++) {
        const YccValue* in = converted + y * width;
        uint8_t* out = mask.data() + y * width;
        for (int64_t x = area.left; x < area.right; x++)
            out[x] = static_cast<uint8_t>(Value(in[x]) * 255 / 4095 * mOpacity / 100);
    }
    // The blur runs before the crop, so the crop's edge is shaped only by its feather.
    if (mBlur > 0) BlurMask(mask, width, height);
    if (mCrop_) CropMask(mask, width, height);
}

namespace {

// A running box average over one line of `count` bytes `step` apart, its
// ends extended by repeating the first and last byte.
void BoxLine(uint8_t* line, int32_t count, int64_t step, int32_t radius,
             std::vector<int32_t>& scratch) {
    // Padding each end with radius copies of the end byte lets every output average exactly span
    // values. The whole line is copied to scratch before any byte is written, so the line can be
    // overwritten in place.
    const int32_t span = 2 * radius + 1;
    scratch.resize(static_cast<size_t>(count) + 2 * radius);
    for (int32_t i = 0; i < radius; i++) {
        scratch[i] = line[0];
        scratch[static_cast<size_t>(radius) + count + i] = line[(count - 1) * step];
    }
    for (int32_t i = 0; i < count; i++) scratch[static_cast<size_t>(radius) + i] = line[i * step];
    int32_t sum = 0;
    // This first sum covers line[-radius .. radius], clamped to the ends, which is the window of
    // output 0.
    for (int32_t i = 0; i < span; i++) sum += scratch[i];
    for (int32_t i = 0; i < count; i++) {
        line[i * step] = static_cast<uint8_t>(sum / span);
        // The guard stops the slide after the last output, where scratch[i + span] would be one
        // past the end.
        if (i + 1 < count) sum += scratch[static_cast<size_t>(i) + span] - scratch[i];
    }
}

}  // namespace

void ColourSelection::BlurMask(std::vector<uint8_t>& mask, int32_t width, int32_t height) const {
    std::vector<int32_t> scratch;
    // Rows are blurred first with step 1, then columns with step width over the blurred rows; the
    // two passes make a rectangular box average.
    for (int32_t y = 0; y < height; y++)
        BoxLine(mask.data() + static_cast<size_t>(y) * width, width, 1, mBlurH, scratch);
    for (int32_t x = 0; x < width; x++) BoxLine(mask.data() + x, height, width, mBlurV, scratch);
}

namespace {

// How far outside the inner part of a feathered window position p lies, as
// the square of a fraction of the feather: 0 inside, (i / feather)^2 in the
// band, where i counts outwards from the inner edge (0 next to it).
float FeatherTerm(int64_t p, int64_t innerLow, int64_t innerHigh, int32_t feather) {
    int64_t i;
    // i starts at 0 next to the inner edge, so the first feathered pixel adds 0 and the outermost,
    // feather - 1, adds ((feather - 1) / feather)^2.
    if (p < innerLow) i = innerLow - 1 - p;
    else if (p >= innerHigh) i = p - innerHigh;
    else return 0.0f;
    // For example, feather 10 and i 5 give 0.5 squared, 0.25.
    const float q = static_cast<float>(i) / static_cast<float>(feather);
    return q * q;
}

}  // namespace

void ColourSelection::CropMask(std::vector<uint8_t>& mask, int32_t width, int32_t height) const {
    // The outer rectangle is the window grown by the feather on every side;
    // the matte is 255 inside the window and falls off over the feather as
    // 1 - c with c the sum of the squared fractions outwards (0 when c > 1).
    const int64_t outerLeft = mCrop.left - mFeatherH, outerRight = mCrop.right + mFeatherH;
    const int64_t outerTop = mCrop.top - mFeatherV, outerBottom = mCrop.bottom + mFeatherV;
    // The inner part is measured from the outer rectangle, as a tile drawn
    // at the outer rectangle's size would place it.
    const int64_t innerLeft = outerLeft + mFeatherH, innerRight = outerRight - mFeatherH;
    // Adding the feather back to the outer rectangle makes the inner rectangle mCrop itself.
    const int64_t innerTop = outerTop + mFeatherV, innerBottom = outerBottom - mFeatherV;
    // False when the outer rectangle misses the picture or is empty; each column term then stays
    // 2.0 and each matte 0.
    const bool touches = outerBottom >= 0 && outerRight >= 0 && outerLeft < width &&
                         outerTop < height && outerLeft < outerRight && outerTop < outerBottom;

    std::vector<float> columnTerm(static_cast<size_t>(width), 2.0f);
    // 2.0 marks a column outside the outer rectangle, and any term above 1 gives matte 0.
    if (touches)
        for (int64_t x = std::max<int64_t>(0, outerLeft); x < std::min<int64_t>(width, outerRight); x++)
            columnTerm[x] = FeatherTerm(x, innerLeft, innerRight, mFeatherH);

    for (int32_t y = 0; y < height; y++) {
        uint8_t* row = mask.data() + static_cast<size_t>(y) * width;
        const bool rowIn = touches && y >= outerTop && y < outerBottom;
        const float rowTerm = rowIn ? FeatherTerm(y, innerTop, innerBottom, mFeatherV) : 2.0f;
        for (int32_t x = 0; x < width; x++) {
            int32_t matte = 0;
            if (rowIn && columnTerm[x] <= 1.0f) {
                // The squared terms add, so corners round off: 5 of 10 into one band gives 0.75 x
                // 255 = 191, while 5 into both gives c = 0.5 and 127.
                const float c = rowTerm + columnTerm[x];
                if (c <= 1.0f) matte = static_cast<int32_t>((1.0f - c) * 255.0f);
            }
            // An inverted crop keeps the mask outside the window and removes it inside; either way
            // the matte scales what the blur left.
            if (mCropInvert) row[x] = static_cast<uint8_t>((255 - matte) * row[x] / 255);
            else row[x] = static_cast<uint8_t>(row[x] * matte / 255);
        }
    }
}

YccValue ColourSelection::Replacement(YccValue v, const HueTables& tables) const {
    // Luma is scaled by the gain first, and colorize then works from this new luma.
    v.y = static_cast<int32_t>(v.y * mLumaFactor);
    if (mColorize) {
        // A tone of the new luma at the target hue: strongest in the mid-tones.
        const double d = std::fmod(mTargetHue + 450, 360);
        const int32_t n = static_cast<int32_t>(d);
        // (4095 - y) x y is 0 at black and white and peaks near y = 2047 at about 4.19 million, so
        // the tone is strongest in the mid-tones.
        const double ramp = static_cast<double>(static_cast<int64_t>(4095 - v.y) * v.y);
        int64_t cb = static_cast<int64_t>(ramp * tables.cosine[n] * mTargetSat * 1.507208199304414e-9);
        int64_t cr = static_cast<int64_t>(ramp * mTargetSat * tables.sine[n] * 1.192675185349178e-9);
        // When either component passes 2047 in magnitude, both are scaled by the same 1024 / o, so
        // their ratio and hue are kept: cb 4095 gives o 2048 and halves both.
        const int64_t o = std::max<int64_t>({1024, std::llabs(cb) * 2048 / 4095, std::llabs(cr) * 2048 / 4095});
        if (o > 1024) {
            cb = cb * 1024 / o;
            cr = cr * 1024 / o;
        }
        v.cb = static_cast<int32_t>(cb);
        v.cr = static_cast<int32_t>(cr);
    } else {
        // The turn uses the truncated whole-degree mHueShift, while colorize uses the fractional
        // hue; saturation scales after the turn.
        if (mHueShift != 0) tables.Rotate(v.cb, v.cr, mHueShift);
        v.cb = static_cast<int32_t>(mSatFactor * v.cb);
        v.cr = static_cast<int32_t>(mSatFactor * v.cr);
    }
    return v;
}
