// A colour as normalised Y, Cb, Cr: the conversions between 8-bit RGB and
// the two luma matrices, in studio or full range, with optional error
// diffusion so that a run of conversions does not drift toward black.
#pragma once

#include <cstdint>

// How a picture's pixels are coded.
enum sfxColorspace : int32_t {
    sfxColorspaceRGB = 0,
    sfxColorspaceYCbCr = 1,
};

// The luma matrix: 0 weights 0.213, 0.715, 0.058 (HD); 1 weights 0.299, 0.587, 0.114 (SD).
enum sfxComponentType : int32_t {
    sfxComponentHD = 0,
    sfxComponentSD = 1,
};

template <typename T>
class sfxComponent;

template <>
class sfxComponent<unsigned char> {
public:
    sfxComponent() = default;

    void SetUnit(float unit) { mUnit = unit; }
    void SetComponentType(sfxComponentType type) { mType = type; }
    void SetErrorDiffusion(bool on) { mErrorDiffusion = on; }
    void SetStudioRange(bool on) { mStudioRange = on; }

    void SetRGB(unsigned char r, unsigned char g, unsigned char b) {
        mY = Normalise(Row(0, r, g, b));
        mCb = Normalise(Row(1, r, g, b));
        mCr = Normalise(Row(2, r, g, b));
        Clamp();
    }
    // What SetRGB would give for Y alone, or for Cb and Cr alone, without
    // changing the component: the scopes' per-sample paths need no more.
    float LumaOfRGB(unsigned char r, unsigned char g, unsigned char b) const {
        return Limit(Normalise(Row(0, r, g, b)), 0.0f, 1.0f);
    }
    void ChromaOfRGB(unsigned char r, unsigned char g, unsigned char b, float* cb, float* cr) const {
        *cb = Limit(Normalise(Row(1, r, g, b)), -0.5f, 0.5f);
        *cr = Limit(Normalise(Row(2, r, g, b)), -0.5f, 0.5f);
    }
    void SetYCbCr(unsigned char y, unsigned char cb, unsigned char cr);
    void GetYCbCr(unsigned char* y, unsigned char* cb, unsigned char* cr);
    void GetRGB(unsigned char* r, unsigned char* g, unsigned char* b);

    // The chroma amplitude as a 525-line (I, Q) or 625-line (U, V) monitor reads it.
    float GetNTSCAmplitude() const;
    float GetPALAmplitude() const;

    float Y() const { return mY; }
    float Cb() const { return mCb; }
    float Cr() const { return mCr; }

private:
    static float Limit(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
    // One row of the matrix (0 Y, 1 Cb, 2 Cr) over 8-bit R, G, B, in thousandths.
    int Row(int which, int r, int g, int b) const {
        static const int kRows[2][3][3] = {{{213, 715, 58}, {-117, -394, 511}, {511, -46, -47}},
                                           {{299, 587, 114}, {-169, -331, 500}, {500, -419, -81}}};
        const int(&m)[3] = kRows[mType == sfxComponentHD ? 0 : 1][which];
        return m[0] * r + m[1] * g + m[2] * b;
    }
    float Normalise(int sum) const { return static_cast<float>(sum) / mUnit / 1000.0f; }
    void Clamp() {
        mY = Limit(mY, 0.0f, 1.0f);
        mCb = Limit(mCb, -0.5f, 0.5f);
        mCr = Limit(mCr, -0.5f, 0.5f);
    }
    // value + residual (with error diffusion), truncated to a byte; keeps the new residual.
    unsigned char ToByte(float value, float* residual);

    float mY = 0.0f;
    float mCb = 0.0f;
    float mCr = 0.0f;
    float mUnit = 255.0f;
    sfxComponentType mType = sfxComponentHD;
    uint8_t mErrorDiffusion = 0;
    uint8_t mStudioRange = 1;
    float mResidualRGB[3] = {0, 0, 0};
    float mResidualYCbCr[3] = {0, 0, 0};
};
