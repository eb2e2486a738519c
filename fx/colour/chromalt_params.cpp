#include "chromalt_params.h"

#include <initializer_list>

namespace {

// Not-a-number counts as the low end: no value may leave the range.
void Hold(double& v, double low, double high) {
    if (!(v >= low)) v = low;
    if (v > high) v = high;
}

}  // namespace

ChromaltParams ChromaltParams::Limited() const {
    ChromaltParams p = *this;
    if (p.view < 0 || p.view > 2) p.view = 0;
    for (ChromaltSourceSlot& s : p.source)
        for (double& c : s.color) Hold(c, 0, 1);
    Hold(p.sourceLumaRange, 0, 128);
    Hold(p.sourceChromaRange, 0, 64);
    Hold(p.tolerance, 0, 64);
    Hold(p.maskBlur, 0, 20);
    Hold(p.maskOpacity, 0, 100);
    // A rectangle has no declared range; beyond a thousand frame widths every
    // edge and its feather lie far outside the picture, so nothing changes there.
    for (double& c : p.crop) Hold(c, -1000, 1000);
    Hold(p.cropFeather, 0, 200);
    Hold(p.targetLuma, 0, 200);
    Hold(p.targetHue, -180, 180);
    Hold(p.targetSat, -100, 100);
    for (double* v : {&p.liftR, &p.liftG, &p.liftB, &p.liftM}) Hold(*v, -64, 64);
    for (double* v : {&p.gammaR, &p.gammaG, &p.gammaB, &p.gammaM}) Hold(*v, -100, 100);
    for (double* v : {&p.gainR, &p.gainG, &p.gainB, &p.gainM}) Hold(*v, 0, 200);
    Hold(p.lumaBlack, -64, 64);
    Hold(p.lumaLift, -64, 64);
    Hold(p.lumaStretch, -100, 100);
    Hold(p.lumaStretchRange, 65, 235);
    Hold(p.lumaGamma, -100, 100);
    Hold(p.lumaGain, 0, 200);
    Hold(p.lumaShoulder, -128, 0);
    for (double& c : p.lightGray) Hold(c, 0, 1);
    for (double& c : p.black) Hold(c, 0, 1);
    Hold(p.hue, -180, 180);
    Hold(p.sat, -100, 100);
    Hold(p.post, 0, 28);
    Hold(p.solar, 0, 255);
    Hold(p.cbGain, 0, 200);
    Hold(p.crGain, 0, 200);
    Hold(p.cbOffset, -64, 64);
    Hold(p.crOffset, -64, 64);
    Hold(p.fullWhite, 180, 255);
    Hold(p.startWhite, -30, 0);
    Hold(p.fullBlack, 0, 32);
    Hold(p.startBlack, 0, 30);
    Hold(p.chromaLimit, 100, 130);
    Hold(p.darkChroma, -30, 0);
    Hold(p.brightChroma, 100, 130);
    Hold(p.whiteClip, 0, 110);
    Hold(p.blackClip, -10, 100);
    return p;
}
