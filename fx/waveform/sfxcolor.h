// A pen colour: RGB bytes and Y, Cb, Cr bytes side by side, and the colour
// space of the picture it is drawn into, which decides the form that counts.
#pragma once

#include <cstdint>

#include "sfxcomponent.h"

template <typename T>
class sfxColor;

template <>
class sfxColor<unsigned char> {
public:
    sfxColor() : sfxColor(0, 0, 0, 255) {}
    // A unit of 0 keeps 255.
    sfxColor(unsigned char r, unsigned char g, unsigned char b, unsigned char unit);

    void SetUnit(unsigned char unit) { SetUnit(unit, 0, unit); }
    // The limits change only when lo < unit, 0 < hi <= unit and lo < hi.
    void SetUnit(unsigned char unit, unsigned char lo, unsigned char hi);
    void SetColorSpace(sfxColorspace space) { mSpace = space; }
    void SetComponentType(sfxComponentType type) { mType = type; }

    // In the colour's own space; the other space is converted.
    void SetRGB(unsigned char r, unsigned char g, unsigned char b);
    void SetComponent(unsigned char y, unsigned char cb, unsigned char cr);
    void GetComponent(unsigned char* y, unsigned char* cb, unsigned char* cr) const;
    void SetColor(const sfxColor& other) { *this = other; }

    unsigned char R() const { return mR; }
    unsigned char G() const { return mG; }
    unsigned char B() const { return mB; }
    unsigned char Y() const { return mY; }
    unsigned char Cb() const { return mCb; }
    unsigned char Cr() const { return mCr; }
    unsigned char Unit() const { return mUnit; }
    unsigned char Low() const { return mLow; }
    unsigned char High() const { return mHigh; }
    sfxColorspace ColorSpace() const { return mSpace; }
    sfxComponentType ComponentType() const { return mType; }

    // The three components of the colour's own space (R, G, B or Y, Cb, Cr).
    void GetChannels(int* c0, int* c1, int* c2) const;
    void SetChannels(int c0, int c1, int c2);

private:
    unsigned char Limited(unsigned char v) const { return v > mUnit ? mUnit : v; }

    unsigned char mR = 0, mG = 0, mB = 0, mA = 0;
    unsigned char mUnit = 255;
    unsigned char mLow = 0, mHigh = 255;
    unsigned char mY = 0, mCb = 127, mCr = 127;
    sfxColorspace mSpace = sfxColorspaceRGB;
    sfxComponentType mType = sfxComponentSD;
};
