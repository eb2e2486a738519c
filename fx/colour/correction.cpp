#include "correction.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

// Gains from 0..200 (100 is unity): a square root below unity, a square above.
double GainFactor(int32_t g) { return std::pow(g / 100.0, g < 100 ? 0.5 : 2.0); }

// Balance colours are picked on the host's scale: studio-range hosts give 16..235.
int32_t BalanceByte(double v, bool studioRangeHost) {
    return studioRangeHost ? static_cast<int32_t>(v * 235 + 0.0627451)
                           : static_cast<int32_t>(v * 255);
}

YccValue BalanceColour(const double rgb[3], bool studioRangeHost, bool invert) {
    YccValue v = RgbToYcc(ByteTo12(BalanceByte(rgb[0], studioRangeHost)),
                          ByteTo12(BalanceByte(rgb[1], studioRangeHost)),
                          ByteTo12(BalanceByte(rgb[2], studioRangeHost)));
    if (invert) {
        v.cb = -v.cb;
        v.cr = -v.cr;
    }
    return v;
}

int32_t Code12(double byteValue) { return static_cast<int32_t>(byteValue) * 4095 / 255; }

}  // namespace

int32_t PowerCurve(int32_t x, double exponent) {
    if (x <= 257) return x;
    return static_cast<int32_t>(3838 * std::pow((x - 257) / 3838.0, exponent) + 257);
}

CorrectionLevels DeriveLevels(const ChromaltParams& p, bool studioRangeHost) {
    CorrectionLevels l;
    l.lumaGain = GainFactor(static_cast<int32_t>(p.lumaGain));
    if (p.legalizeEnable) {
        // IRE to code: 100 IRE is 219 codes above black at 16.
        l.whiteClipLevel =
            std::min(4095, static_cast<int32_t>((p.whiteClip * 2.19 + 16) * 4095) / 255);
        l.blackClipLevel =
            std::max(0, static_cast<int32_t>((p.blackClip * 2.19 + 16) * 4095) / 255);
    }
    l.kneeLevel = Code12(p.lumaShoulder) + l.whiteClipLevel;

    l.white = BalanceColour(p.lightGray, studioRangeHost, p.wbInvert);
    l.black = BalanceColour(p.black, studioRangeHost, p.bbInvert);
    const int32_t s = static_cast<int32_t>(p.sat);
    l.saturation = std::pow((s + 100) / 100.0, s < 0 ? 0.5 : 2.0);
    const int32_t post = static_cast<int32_t>(p.post);
    l.posterStep = post == 0 ? 1 : 4095 / (30 - post);
    l.solarThreshold = (255 - static_cast<int32_t>(p.solar)) * 4095 / 255;
    l.cbFactor = GainFactor(static_cast<int32_t>(p.cbGain));
    l.crFactor = GainFactor(static_cast<int32_t>(p.crGain));
    l.cbOffset = Code12(p.cbOffset);
    l.crOffset = Code12(p.crOffset);
    const int32_t fullWhite = static_cast<int32_t>(p.fullWhite);
    const int32_t fullBlack = static_cast<int32_t>(p.fullBlack);
    l.fullWhiteLevel = fullWhite * 4095 / 255;
    l.softWhiteLevel = (fullWhite + static_cast<int32_t>(p.startWhite)) * 4095 / 255;
    l.fullBlackLevel = fullBlack * 4095 / 255;
    l.softBlackLevel = (fullBlack + static_cast<int32_t>(p.startBlack)) * 4095 / 255;
    l.chromaLimitLevel = static_cast<int32_t>(p.chromaLimit) * 4095 / 200;
    l.darkChromaLevel = static_cast<int32_t>(p.darkChroma) * 4095 / 100 * 219 / 255;
    l.brightChromaLevel = static_cast<int32_t>(p.brightChroma) * 4095 / 100 * 219 / 255;

    const double lifts[4] = {p.liftR, p.liftG, p.liftB, p.liftM};
    const double gammas[4] = {p.gammaR, p.gammaG, p.gammaB, p.gammaM};
    const double gains[4] = {p.gainR, p.gainG, p.gainB, p.gainM};
    for (int c = 0; c < 4; c++) {
        l.lift[c] = Code12(lifts[c]);
        l.gamma[c] = std::pow(3.0, gammas[c] * -0.01);
        const int32_t g = static_cast<int32_t>(gains[c]);
        l.gain[c] = std::pow(g / 100.0, g > 99 ? 2.0 : 0.5);
    }
    return l;
}

bool ColourCorrection::Prepare(const ChromaltParams& p, bool studioRangeHost, bool ntscSized,
                               bool isField, int32_t width, int32_t height) {
    mParams = p;
    mLevels = DeriveLevels(p, studioRangeHost);
    mSelection.Prepare(p, studioRangeHost, isField, width, height);
    mNtsc = ntscSized;
    mMute = p.viewSpecial && p.view == 2;
    mAnyRgb = p.rgbLiftEnable || p.rgbGammaEnable || p.rgbGainEnable;
    mNeedsYcc = p.lumaEnable || p.whiteBalanceEnable || p.blackBalanceEnable || p.chromaEnable ||
                p.styleEnable || p.colorDiffEnable || p.desaturateEnable || p.legalizeEnable ||
                (mSelection.AnySource() && p.doReplace) || mLevels.whiteClipLevel < 4095 ||
                mLevels.blackClipLevel > 0;
    mWhiteY = 4095;
    if (p.legalizeEnable) BuildLegalThresholds();
    if (mAnyRgb) BuildRgbTable();
    if (p.lumaEnable) {
        try {
            BuildLumaTable();
        } catch (const std::bad_alloc&) {
            mLumaTable.clear();
            return false;
        }
    }
    return true;
}

void ColourCorrection::BuildRgbTable() {
    const CorrectionLevels& l = mLevels;
    for (auto& t : mRgbTable) t.resize(4096);
    auto pass = [&](int32_t v, int32_t out[3]) {
        for (int c = 0; c < 3; c++) {
            int32_t x = v;
            if (mParams.rgbLiftEnable) x += l.lift[c] + l.lift[3];
            if (mParams.rgbGammaEnable) x = PowerCurve(x, l.gamma[c] * l.gamma[3]);
            if (mParams.rgbGainEnable)
                x = static_cast<int32_t>((x - 257) * l.gain[c] * l.gain[3] + 257);
            out[c] = x;
        }
    };
    // Every path indexes the table with the 12-bit value of an input byte,
    // so only those 256 entries are ever read: only they are worked out.
    int32_t out[3];
    for (int32_t b = 0; b < 256; b++) {
        const int32_t v = ByteTo12(b);
        pass(v, out);
        for (int c = 0; c < 3; c++) mRgbTable[c][v] = out[c];
    }
    if (mParams.lumaEnable) mWhiteY = RgbToYcc(mRgbTable[0][4095], mRgbTable[1][4095], mRgbTable[2][4095]).y;
}

void ColourCorrection::BuildLumaTable() {
    const ChromaltParams& p = mParams;
    const int64_t knee = mLevels.kneeLevel;
    const int64_t whiteY = mWhiteY;
    const int32_t lift = Code12(p.lumaLift);
    const int32_t black = Code12(p.lumaBlack);
    const int32_t stretchRange = Code12(p.lumaStretchRange);
    const double stretch = std::pow(3.0, p.lumaStretch * -0.01);
    const double gamma = std::pow(3.0, p.lumaGamma * -0.01);
    const double gain = mLevels.lumaGain;
    const int64_t whiteAfterGain = static_cast<int64_t>(3838 * gain + 257);
    const int64_t clip = mLevels.whiteClipLevel;

    const int64_t last = std::max<int64_t>(4095, whiteY);
    mLumaTable.assign(static_cast<size_t>(last) + 1, 0);
    for (int64_t i = 0; i <= last; i++) {
        // Over-white input from the RGB stages is folded back under white.
        int64_t n = i;
        if (i > knee && whiteY > 4095) n = knee + (i - knee) * (4095 - knee) / (whiteY - knee);
        n = n + (4095 - n) * lift / 4095 + black;
        double e = 1;
        if (n <= stretchRange) {
            const double h = 1 - static_cast<double>(n - 257) / (stretchRange - 257);
            e = h * stretch + 1 - h;
        }
        n = PowerCurve(static_cast<int32_t>(n), e);
        n = PowerCurve(static_cast<int32_t>(n), gamma);
        int64_t m = static_cast<int64_t>((n - 257) * gain + 257);
        // The white knee bends values above the knee down to the white clip,
        // over the range from the knee up to the gained white. When the gained
        // white sits on the knee or below it there is no such range (the bend
        // would give 0, or run backwards and turn the brightest values
        // darkest): the value is left alone and the luma clip holds it.
        if (m > knee && whiteAfterGain > knee)
            m = std::min(m, knee + (clip - knee) * (m - knee) / (whiteAfterGain - knee));
        mLumaTable[static_cast<size_t>(i)] = static_cast<int32_t>(p.lumaInvert ? 4095 - m : m);
    }
}

void ColourCorrection::BuildLegalThresholds() {
    // The reduction v exceeds 1024 as soon as one of u x 1024 / d (d: the
    // headroom to bright chroma, to dark chroma, or the chroma limit) reaches
    // 1025, that is u >= ceil(1025 d / 1024); a negative headroom makes any
    // chroma illegal. u is the whole square root of S, so u >= k is S >= k^2.
    mLegalBelow.resize(4096);
    const int64_t limit = mLevels.chromaLimitLevel;
    auto firstIllegal = [](int64_t d) { return (1025 * d + 1023) / 1024; };
    for (int64_t y = 0; y < 4096; y++) {
        const int64_t hb = mLevels.brightChromaLevel - y + 256;
        const int64_t hd = y - (static_cast<int64_t>(mLevels.darkChromaLevel) + 256);
        int64_t k = firstIllegal(limit);
        if (hb < 0 || hd < 0) k = 1;
        if (hb > 0) k = std::min(k, firstIllegal(hb));
        if (hd > 0) k = std::min(k, firstIllegal(hd));
        mLegalBelow[static_cast<size_t>(y)] = k * k;
    }
}

void ColourCorrection::Legalize(int32_t y, int32_t& cb, int32_t& cr) const {
    // The chroma amplitude as the composite signal carries it: I and Q for
    // 525-line pictures, U and V otherwise. S is its square.
    int64_t s;
    if (mNtsc) {
        const int64_t a = static_cast<int64_t>(cr) * 1403 / 1000;
        const int64_t b = static_cast<int64_t>(cb) * 1773 / 1000;
        const int64_t i = (a * 740 - b * 270) / 1000;
        const int64_t q = (a * 480 + b * 410) / 1000;
        s = i * i + q * q;
    } else {
        const int64_t uu = (static_cast<int64_t>(cb) * 1773 / 1000) * 493 / 1000;
        const int64_t vv = (static_cast<int64_t>(cr) * 1403 / 1000) * 877 / 1000;
        s = uu * uu + vv * vv;
    }
    // Luma has been clipped to 0..4095 by now.
    if (s < mLegalBelow[static_cast<size_t>(y)]) {
        if (mMute) cb = cr = 0;  // legal pixels go grey; what keeps colour needs attention
        return;
    }
    // v / 1024 is how far the chroma must shrink to stay legal.
    const int64_t u = static_cast<int64_t>(std::sqrt(static_cast<double>(s)));
    int64_t v = 1024;
    if (u > 0) {
        const int64_t hb = mLevels.brightChromaLevel - static_cast<int64_t>(y) + 256;
        if (hb < 0) v = 4095 * 1024;
        else v = hb != 0 ? std::max<int64_t>(1024, u * 1024 / hb) : 1024;
        const int64_t hd = y - (static_cast<int64_t>(mLevels.darkChromaLevel) + 256);
        if (hd < 0) v = 4095 * 1024;
        else if (hd != 0) v = std::max(v, u * 1024 / hd);
        v = std::max(v, u * 1024 / mLevels.chromaLimitLevel);
    }
    if (mMute) {
        if (v <= 1024) cb = cr = 0;
    } else if (v > 1024) {
        cb = static_cast<int32_t>(cb * 1024 / v);
        cr = static_cast<int32_t>(cr * 1024 / v);
    }
}

void ColourCorrection::Correct(const Rgb12& in, const YccValue& converted, int32_t maskByte,
                               const YccValue& replacementStart, uint8_t* bgr) const {
    const ChromaltParams& p = mParams;
    const CorrectionLevels& l = mLevels;

    int32_t m = 0;
    YccValue replacement = converted;
    if (p.doReplace) {
        m = maskByte * 4095 / 255;
        if (m > 0) replacement = mSelection.Replacement(replacementStart, mTables);
    }

    int32_t y = converted.y, cb = converted.cb, cr = converted.cr;
    if (mAnyRgb) {
        const int32_t r = mRgbTable[0][in.r], g = mRgbTable[1][in.g], b = mRgbTable[2][in.b];
        if (!mNeedsYcc) {
            bgr[0] = ToOutputByte(b);
            bgr[1] = ToOutputByte(g);
            bgr[2] = ToOutputByte(r);
            return;
        }
        const YccValue v = RgbToYcc(r, g, b);
        y = v.y, cb = v.cb, cr = v.cr;
    } else if (!mNeedsYcc) {
        bgr[0] = ToOutputByte(in.b);
        bgr[1] = ToOutputByte(in.g);
        bgr[2] = ToOutputByte(in.r);
        return;
    }

    if (p.lumaEnable) {
        const int32_t last = static_cast<int32_t>(mLumaTable.size()) - 1;
        y = mLumaTable[static_cast<size_t>(std::clamp(y, 0, last))];
    }

    if (p.blackBalanceEnable) {
        cb -= l.black.cb;
        cr -= l.black.cr;
    }
    if (p.whiteBalanceEnable) {
        // The light grey's cast is taken out in proportion to brightness; a
        // black "grey" has no brightness to scale by and is taken out whole.
        const double x = l.white.y > 0 ? std::min(1.0, static_cast<double>(y) / l.white.y) : 1.0;
        cb = static_cast<int32_t>(cb - x * l.white.cb);
        cr = static_cast<int32_t>(cr - x * l.white.cr);
    }

    if (p.chromaEnable) {
        if (p.hue != 0) mTables.Rotate(cb, cr, static_cast<int32_t>(p.hue));
        cb = static_cast<int32_t>(l.saturation * cb);
        cr = static_cast<int32_t>(l.saturation * cr);
        if (p.chromaInvert) {
            cb = -cb;
            cr = -cr;
        }
    }

    if (p.styleEnable) {
        const int32_t step = l.posterStep;
        if (step >= 2) y = step * ((y + step / 2) / step);
        const int32_t t = l.solarThreshold;
        if (y > t) {
            y = 2 * t - y;
            if (y < 257) y = 257;
        }
    }

    if (p.colorDiffEnable) {
        cr = static_cast<int32_t>((l.crOffset + cr) * l.crFactor);
        cb = static_cast<int32_t>((l.cbOffset + cb) * l.cbFactor);
    }

    if (p.desaturateEnable) {
        const int32_t fb = l.fullBlackLevel, sb = l.softBlackLevel;
        const int32_t sw = l.softWhiteLevel, fw = l.fullWhiteLevel;
        double scale;
        if (y < fb || y >= fw) scale = 0;
        else if (y < sb) scale = static_cast<double>(y - fb) / (sb - fb);
        else if (y <= sw) scale = 1;
        else scale = 1 - static_cast<double>(y - sw) / (fw - sw);
        if (scale != 1) {
            cb = static_cast<int32_t>(cb * scale);
            cr = static_cast<int32_t>(cr * scale);
        }
    }

    if (p.doReplace) {
        const int64_t keep = 4095 - m;
        y = static_cast<int32_t>((m * static_cast<int64_t>(replacement.y) + keep * y) / 4095);
        cb = static_cast<int32_t>((keep * cb + m * static_cast<int64_t>(replacement.cb)) / 4095);
        cr = static_cast<int32_t>((keep * cr + m * static_cast<int64_t>(replacement.cr)) / 4095);
    }

    y = std::min(y, l.whiteClipLevel);
    y = std::max(y, l.blackClipLevel);

    if (p.legalizeEnable) Legalize(y, cb, cr);

    YccValue out;
    out.y = y, out.cb = cb, out.cr = cr;
    const Rgb12 rgb = YccToRgb(out);
    bgr[0] = ToOutputByte(rgb.b);
    bgr[1] = ToOutputByte(rgb.g);
    bgr[2] = ToOutputByte(rgb.r);
}
