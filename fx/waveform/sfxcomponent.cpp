/*
 * Converts the normalised Y, Cb and Cr held by the component to and from bytes, and measures
 * chroma amplitude. The setters divide by the unit, giving Y in 0..1 and Cb and Cr in -0.5..0.5;
 * the getters multiply back. ToByte rounds each result down, and when error diffusion is on it
 * carries each channel's fraction into that channel's next call.
 */
#include "sfxcomponent.h"

#include <cmath>

void sfxComponent<unsigned char>::SetYCbCr(unsigned char y, unsigned char cb, unsigned char cr) {
    mY = y / mUnit;
    mCb = cb / mUnit - 0.5f;
    mCr = cr / mUnit - 0.5f;
    if (mStudioRange) {
        // In studio range, Y from 16..235 of 255 widens to 0..1, and chroma is multiplied by
        // 255/224, the inverse of the 224/255 used in GetYCbCr.
        mY = (mY - 16.0f / 255.0f) * 255.0f / 219.0f;
        mCb = static_cast<float>(mCb * 1.1383928571428572);
        mCr = static_cast<float>(mCr * 1.1383928571428572);
    }
    Clamp();
}

unsigned char sfxComponent<unsigned char>::ToByte(float value, float* residual) {
    // Example with diffusion: 100.7 gives 100 and leaves about 0.7; a following 100.7 becomes
    // 101.4, gives 101 and leaves about 0.4.
    if (mErrorDiffusion) value += *residual;
    // A unit above 255 could carry a value past the byte; the byte saturates.
    float v = Limit(value, 0.0f, 255.0f);
    auto byte = static_cast<unsigned char>(v);
    if (mErrorDiffusion) *residual = v - byte;
    return byte;
}

void sfxComponent<unsigned char>::GetYCbCr(unsigned char* y, unsigned char* cb, unsigned char* cr) {
    float fy, fcb, fcr;
    if (mStudioRange) {
        fy = (mY * 219.0f / 255.0f + 16.0f / 255.0f) * mUnit;
        fcb = (mCb * 224.0f / 255.0f + 0.5f) * mUnit;
        fcr = (mCr * 224.0f / 255.0f + 0.5f) * mUnit;
    } else {
        fy = mY * mUnit;
        fcb = (mCb + 0.5f) * mUnit;
        fcr = (mCr + 0.5f) * mUnit;
    }
    *y = ToByte(fy, &mResidualYCbCr[0]);
    *cb = ToByte(fcb, &mResidualYCbCr[1]);
    *cr = ToByte(fcr, &mResidualYCbCr[2]);
}

void sfxComponent<unsigned char>::GetRGB(unsigned char* r, unsigned char* g, unsigned char* b) {
    float fr, fg, fb;
    if (mType == sfxComponentHD) {
        fr = mY + 1.54f * mCr;
        fg = mY - 0.183f * mCb - 0.459f * mCr;
        fb = mY + 1.816f * mCb;
    } else {
        fr = mY + 1.403f * mCr;
        fg = mY - 0.344f * mCb - 0.714f * mCr;
        fb = mY + 1.773f * mCb;
    }
    *r = ToByte(Limit(fr, 0.0f, 1.0f) * mUnit, &mResidualRGB[0]);
    *g = ToByte(Limit(fg, 0.0f, 1.0f) * mUnit, &mResidualRGB[1]);
    *b = ToByte(Limit(fb, 0.0f, 1.0f) * mUnit, &mResidualRGB[2]);
}

float sfxComponent<unsigned char>::GetNTSCAmplitude() const {
    float u = 1.773f * mCb, v = 1.403f * mCr;
    float i = -0.27f * u + 0.74f * v;
    float q = 0.41f * u + 0.48f * v;
    return std::sqrt(i * i + q * q);
}

float sfxComponent<unsigned char>::GetPALAmplitude() const {
    float u = static_cast<float>(0.874089 * mCb), v = static_cast<float>(1.230431 * mCr);
    return std::sqrt(u * u + v * v);
}
