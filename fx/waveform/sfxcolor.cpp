/*
 * Implements the byte pen colour, which keeps RGB and YCbCr copies of one colour; the picture's
 * colour space decides which copy the setters write and the getters read. Each conversion between
 * the two goes through a temporary sfxComponent that is set up for that call.
 */
#include "sfxcolor.h"

sfxColor<unsigned char>::sfxColor(unsigned char r, unsigned char g, unsigned char b,
                                  unsigned char unit) {
    // A unit of 0 leaves the default unit 255 and the limits 0..255. Chroma starts at half the
    // unit, which is 127 for 255.
    if (unit != 0) {
        mUnit = unit;
        mLow = 0;
        mHigh = unit;
    }
    mCb = mCr = static_cast<unsigned char>(mUnit / 2);
    mR = Limited(r);
    mG = Limited(g);
    mB = Limited(b);
}

void sfxColor<unsigned char>::SetUnit(unsigned char unit, unsigned char lo, unsigned char hi) {
    if (unit != 0) mUnit = unit;
    if (lo < mUnit && hi != 0 && hi <= mUnit && lo < hi) {
        mLow = lo;
        mHigh = hi;
    }
    // Cb and Cr are reset to half the unit even when the new limits were rejected.
    mCb = mCr = static_cast<unsigned char>(mUnit >> 1);
}

void sfxColor<unsigned char>::SetRGB(unsigned char r, unsigned char g, unsigned char b) {
    if (mSpace == sfxColorspaceYCbCr) {
        // Pens for YCbCr pictures are coded in studio range with the HD matrix.
        sfxComponent<unsigned char> c;
        c.SetUnit(mUnit);
        c.SetComponentType(sfxComponentHD);
        c.SetStudioRange(true);
        c.SetRGB(r, g, b);
        c.GetYCbCr(&mY, &mCb, &mCr);
        return;
    }
    mR = Limited(r);
    mG = Limited(g);
    mB = Limited(b);
}

void sfxColor<unsigned char>::SetComponent(unsigned char y, unsigned char cb, unsigned char cr) {
    if (mSpace == sfxColorspaceYCbCr) {
        mY = Limited(y);
        mCb = Limited(cb);
        mCr = Limited(cr);
        return;
    }
    // The RGB copy comes from a full-range conversion with the colour's own matrix.
    sfxComponent<unsigned char> c;
    c.SetUnit(mUnit);
    c.SetComponentType(mType);
    c.SetErrorDiffusion(false);
    c.SetStudioRange(false);
    c.SetYCbCr(y, cb, cr);
    c.GetRGB(&mR, &mG, &mB);
}

void sfxColor<unsigned char>::GetComponent(unsigned char* y, unsigned char* cb, unsigned char* cr) const {
    if (mSpace == sfxColorspaceYCbCr) {
        *y = mY;
        *cb = mCb;
        *cr = mCr;
        return;
    }
    sfxComponent<unsigned char> c;
    c.SetUnit(mUnit);
    c.SetComponentType(mType);
    c.SetErrorDiffusion(false);
    c.SetStudioRange(false);
    c.SetRGB(mR, mG, mB);
    c.GetYCbCr(y, cb, cr);
}

void sfxColor<unsigned char>::GetChannels(int* c0, int* c1, int* c2) const {
    if (mSpace == sfxColorspaceYCbCr) {
        *c0 = mY;
        *c1 = mCb;
        *c2 = mCr;
    } else {
        *c0 = mR;
        *c1 = mG;
        *c2 = mB;
    }
}

void sfxColor<unsigned char>::SetChannels(int c0, int c1, int c2) {
    // Limited caps values at the unit, but this clamps to 0..255 whatever the unit, so 300 stores
    // 255 and -5 stores 0.
    auto byte = [](int v) { return static_cast<unsigned char>(v < 0 ? 0 : (v > 255 ? 255 : v)); };
    if (mSpace == sfxColorspaceYCbCr) {
        mY = byte(c0);
        mCb = byte(c1);
        mCr = byte(c2);
    } else {
        mR = byte(c0);
        mG = byte(c1);
        mB = byte(c2);
    }
}
