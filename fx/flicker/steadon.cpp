// The instance: construction, parameters, reading the reference and the
// order of work of a correction.
#include "steadon.h"

#include "correction.h"
#include "picture_copy.h"
#include "steadon_lists.h"
#include "twelve_bit.h"
#include "ycc_frame.h"

Steadon::Steadon() = default;
Steadon::~Steadon() = default;

// Puts the mode list in its own group and each zone's enable switch, rectangle and level in
// another, each bound to its field, so CorrectFrame reads the user's current values straight from
// the fields.
bool Steadon::DefineParameters() {
    avxPGroup* mode = avxPGroup::New("Mode", "group", 0);
    AddParameter(mode);
    AddParameter(avxPList::New("Mode", "mode", &mMode, 4, kSteadonModeList, 1), mode);

    avxPGroup* light = avxPGroup::New("Light Zone", "group", 1);
    AddParameter(light);
    AddParameter(avxPGroupEnable::New("DoLight", "doLight", &mDoLight, 1), light);
    AddParameter(avxPRect2D::New("Light Zone", "lightZone", mLightZone, 32), light);
    AddParameter(avxPNumber::New("Gain", "gain", &mGain, 8, 50, 200, 10, 0, 1), light);

    avxPGroup* chroma = avxPGroup::New("Chroma Zone", "group", 1);
    AddParameter(chroma);
    AddParameter(avxPGroupEnable::New("DoChroma", "doChroma", &mDoChroma, 1), chroma);
    AddParameter(avxPRect2D::New("Chroma Zone", "chromaZone", mChromaZone, 32), chroma);
    AddParameter(avxPNumber::New("Saturation", "sat", &mSat, 8, 0, 200, 10, 0, 1), chroma);

    avxPGroup* dark = avxPGroup::New("Dark Zone", "group", 1);
    AddParameter(dark);
    AddParameter(avxPGroupEnable::New("DoDark", "doDark", &mDoDark, 1), dark);
    AddParameter(avxPRect2D::New("Dark Zone", "darkZone", mDarkZone, 32), dark);
    AddParameter(avxPNumber::New("Black", "black", &mBlack, 8, -64, 64, 10, 0, 1), dark);
    return true;
}

// The reference is parsed again from the instance data on every frame; a missing record fails
// without a message, a corrupt one prints its message each time.
bool Steadon::LoadReference() {
    int32_t size = 0;
    const void* data = GetInstanceData(&size);
    if (data == nullptr) return false;
    if (!ParseReferenceRecord(data, size, &mReference)) {
        ConsolePrintf("CORRUPT INSTANCE DATA!\n");
        return false;
    }
    return true;
}

// Without a reference the frame passes through unchanged and still counts as done; the
// no-reference and clipping messages are each guarded by a flag so they print once.
bool Steadon::Execute(const avxBounds*) {
    const ImageRef in(GetInput(0));
    const ImageRef out(GetOutput(0));
    if (in.Empty() || out.Empty()) return false;

    if (!LoadReference()) {
        CopyPicture(in, out);
        if (!mNoReferenceReported) {
            ConsolePrintf("Steadon: No reference set.\nPress the 'Effect Options' button in top left "
                          "corner of Effect Editor\nto set the reference values for all zones.\n");
            mNoReferenceReported = true;
        }
        return true;
    }
    // CorrectFrame fails only when the chroma working frame cannot be allocated.
    if (!CorrectFrame(in, out)) {
        SetError(7);
        return false;
    }
    if (mClip.clipped && !mClipReported) {
        ConsolePrintf("Steadon: Clipping error in %s channel in %s Zone.\nPlease select another area of "
                      "the image which is not clipped.",
                      ChannelName(mClip.clipChannel), ZoneName(mClip.clipZone));
        mClipReported = true;
    }
    return !Aborted();
}

namespace {

twelve_bit::YCbCr YccOf(const int32_t rgb[3]) { return twelve_bit::ToYCbCr(rgb[0], rgb[1], rgb[2]); }
twelve_bit::YCbCr YccOf(const Rgb12& c) { return twelve_bit::ToYCbCr(c.r, c.g, c.b); }

// One colour-difference factor from the positive and negative means of the
// reference and the current frame; a side whose means are too small to
// trust is left out, with its message.
double ChromaFactor(avxInstance_v1& fx, int32_t refPos, int32_t refNeg, int32_t curPos, int32_t curNeg,
                    double sat, const char* negLow, const char* posLow) {
    // Reference over current, e.g. refPos 400 and curPos 320 give 1.25; a zero current mean gives
    // 0 instead of dividing.
    const double pos = curPos != 0 ? static_cast<double>(refPos) / curPos : 0.0;
    const double neg = curNeg != 0 ? static_cast<double>(refNeg) / curNeg : 0.0;
    // A side counts only when both its means reach 64 in size; with refNeg -300 over curNeg -250 =
    // 1.2 as well, the factor is (1.25 + 1.2) * sat / 2 = 1.225 at sat 1.
    const bool posUsable = curPos >= 64 && refPos >= 64;
    const bool negUsable = -curNeg >= 64 && -refNeg >= 64;
    if (posUsable && negUsable) return (pos + neg) * sat * 0.5;
    if (posUsable) {
        fx.ConsolePrintf("%s", negLow);
        return pos * sat;
    }
    if (negUsable) {
        fx.ConsolePrintf("%s", posLow);
        return neg * sat;
    }
    fx.ConsolePrintf("%s", negLow);
    return sat;
}

}  // namespace

bool Steadon::CorrectFrame(const ImageRef& in, const ImageRef& out) {
    // With the dark zone on, the ranges span light minus dark; with it off, they run from zero to
    // the light level, matching curRangeY below.
    const SteadonReference& ref = mReference;
    const twelve_bit::YCbCr refL = YccOf(ref.light), refD = YccOf(ref.dark);
    const int32_t refRangeY = mDoDark ? refL.y - refD.y : refL.y;
    int32_t refRange[3];
    for (int c = 0; c < 3; c++) refRange[c] = mDoDark ? ref.light[c] - ref.dark[c] : ref.light[c];

    // Cleared per frame; light is measured first, so a clipped light zone is the one named and the
    // dark zone's clip counting is skipped.
    mClip = ClipState();
    Rgb12 curLight, curDark;
    // With the light zone off, full scale stands in; the factors are then 1, so this value only
    // reaches Component mode's flat test.
    curLight.r = curLight.g = curLight.b = 4095;
    if (mDoLight) {
        curLight = ZoneAverage(in, ZoneInPixels(mLightZone, in.width, in.height), mClip);
        if (mClip.clipped) mClip.clipZone = kZoneLight;
    }
    if (mDoDark) {
        curDark = ZoneAverage(in, ZoneInPixels(mDarkZone, in.width, in.height), mClip);
        if (mClip.clipped && mClip.clipZone == kZoneNone) mClip.clipZone = kZoneDark;
    }

    const twelve_bit::YCbCr curL = YccOf(curLight), curD = YccOf(curDark);
    double g = mGain * 0.01;
    const int32_t darkY = mDoDark ? curD.y : 0;
    const int32_t curRangeY = curL.y - darkY;
    // 8-bit black to 12 bits, truncated: 10 gives 160.6, so 160; -64 gives -1027.
    const int32_t black12 = twelve_bit::Truncate(mBlack * 0.00392156862745098 * 4095);
    const double sat = mSat * 0.01;

    double fy;
    if (!mDoLight) {
        fy = 1;
        g = 1;
    } else if (curRangeY == 0) {
        fy = g;
    } else {
        // E.g. gain 100, reference range 2000, current 1600: fy = 1.25; above 32 it falls back to
        // 1 with a message.
        fy = g * refRangeY / curRangeY;
        if (fy > 32) {
            fy = 1;
            ConsolePrintf("Steadon: light zone F limit exceeded.");
        }
    }
    const double oy = mDoDark ? g * refD.y + black12 : 0;
    const int32_t curDarkRgb[3] = {curDark.r, curDark.g, curDark.b};

    // Chroma converts the whole frame to Y, Cb, Cr, measures the chroma zone without clip checks,
    // and writes the output itself, skipping the channel path.
    if (mDoChroma) {
        YccFrame frame;
        if (!frame.Allocate(in.width, in.height)) return false;
        frame.Convert(in);
        const ChromaStatistics cur = frame.ZoneChroma(ZoneInPixels(mChromaZone, in.width, in.height));
        double fcb = ChromaFactor(*this, ref.chromaPos[0], ref.chromaNeg[0], cur.cbPos, cur.cbNeg, sat,
                                  "Steadon: CbNeg sample too low.\n", "Steadon: CbPos sample too low.\n");
        double fcr = ChromaFactor(*this, ref.chromaPos[1], ref.chromaNeg[1], cur.crPos, cur.crNeg, sat,
                                  "Steadon: CrNeg sample too low.\n", "Steadon: CrPos sample too low.\n");
        // Composite uses the mean of the Cb and Cr factors for both.
        if (mMode == 0) fcb = fcr = (fcb + fcr) / 2;
        ChromaCorrection c;
        c.darkY = darkY;
        c.factorY = fy;
        c.offsetY = oy;
        c.darkCb = curD.cb;
        c.factorCb = fcb;
        c.offsetCb = mDoDark ? sat * refD.cb : 0;
        c.darkCr = curD.cr;
        c.factorCr = fcr;
        c.offsetCr = mDoDark ? sat * refD.cr : 0;
        CorrectChroma(frame, out, c);
        return true;
    }

    double factor[3], offset[3];
    if (mMode == 1) {
        // One channel with equal light and dark means makes every channel use the gain alone.
        const bool flat = curLight.r == curDark.r || curLight.g == curDark.g || curLight.b == curDark.b;
        const int32_t curLightRgb[3] = {curLight.r, curLight.g, curLight.b};
        for (int c = 0; c < 3; c++) {
            if (!mDoLight) factor[c] = 1;
            else if (flat) factor[c] = g;
            else factor[c] = static_cast<double>(refRange[c]) / (curLightRgb[c] - curDarkRgb[c]) * g;
            offset[c] = mDoDark ? black12 + g * ref.dark[c] : 0;
        }
    } else {
        for (int c = 0; c < 3; c++) {
            factor[c] = fy;
            offset[c] = oy;
        }
    }
    CorrectChannels(in, out, curDarkRgb, factor, offset);
    return true;
}
