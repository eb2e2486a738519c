// The colour model: both matrices, both ranges, clamping, residuals and the
// chroma amplitudes, and the pen colour that keeps RGB and YCbCr forms.
#include <gtest/gtest.h>

#include "sfxcolor.h"
#include "sfxcomponent.h"

namespace {

using Component = sfxComponent<unsigned char>;
using Colour = sfxColor<unsigned char>;

struct MatrixCase {
    sfxComponentType type;
    int r, g, b;
    float y, cb, cr;  // from the matrix rows, worked by hand
};

TEST(GratixComponent, SetRGBWithEitherMatrixClampsChroma) {
    const MatrixCase cases[] = {
        {sfxComponentSD, 255, 255, 255, 1.0f, 0.0f, 0.0f},
        {sfxComponentSD, 255, 0, 0, 0.299f, -0.169f, 0.5f},
        {sfxComponentSD, 0, 0, 255, 0.114f, 0.5f, -0.081f},
        {sfxComponentHD, 255, 0, 0, 0.213f, -0.117f, 0.5f},  // Cr 0.511 clamps
        {sfxComponentHD, 0, 255, 0, 0.715f, -0.394f, -0.046f},
        {sfxComponentHD, 0, 0, 0, 0.0f, 0.0f, 0.0f},
    };
    for (const auto& c : cases) {
        Component comp;
        comp.SetComponentType(c.type);
        comp.SetRGB(static_cast<unsigned char>(c.r), static_cast<unsigned char>(c.g), static_cast<unsigned char>(c.b));
        EXPECT_NEAR(comp.Y(), c.y, 1e-5) << c.type << " " << c.r << "," << c.g << "," << c.b;
        EXPECT_NEAR(comp.Cb(), c.cb, 1e-5);
        EXPECT_NEAR(comp.Cr(), c.cr, 1e-5);
    }
}

TEST(GratixComponent, StudioAndFullRangeBytes) {
    Component comp;
    comp.SetComponentType(sfxComponentSD);
    comp.SetRGB(255, 255, 255);
    unsigned char y, cb, cr;
    comp.GetYCbCr(&y, &cb, &cr);
    EXPECT_NEAR(y, 235, 1);
    // 0.5 x 255 = 127.5, truncated.
    EXPECT_EQ(cb, 127);
    EXPECT_EQ(cr, 127);
    comp.SetStudioRange(false);
    comp.GetYCbCr(&y, &cb, &cr);
    EXPECT_EQ(y, 255);
    EXPECT_EQ(cb, 127);

    // Below studio black: Y clamps to 0 and chroma to -0.5.
    Component low;
    low.SetYCbCr(0, 0, 0);
    EXPECT_EQ(low.Y(), 0.0f);
    EXPECT_EQ(low.Cb(), -0.5f);
    EXPECT_EQ(low.Cr(), -0.5f);

    // Full range: 128 / 255 for each; back to RGB through the SD matrix:
    // R = 0.50196 + 1.403 x 0.00196 -> 128.7, G -> 127.5, B -> 128.9.
    Component mid;
    mid.SetComponentType(sfxComponentSD);
    mid.SetStudioRange(false);
    mid.SetYCbCr(128, 128, 128);
    unsigned char r, g, b;
    mid.GetRGB(&r, &g, &b);
    EXPECT_EQ(r, 128);
    EXPECT_EQ(g, 127);
    EXPECT_EQ(b, 128);
}

TEST(GratixComponent, RedRoundTripsAndOutOfGamutClamps) {
    Component comp;
    comp.SetComponentType(sfxComponentSD);
    comp.SetStudioRange(false);
    comp.SetRGB(255, 0, 0);
    unsigned char r, g, b;
    comp.GetRGB(&r, &g, &b);
    EXPECT_EQ(r, 255);  // 1.0005 clamps to 1
    EXPECT_EQ(g, 0);
    EXPECT_EQ(b, 0);  // slightly below 0 clamps
}

TEST(GratixComponent, ErrorDiffusionCarriesTheResidual) {
    Component comp;
    comp.SetStudioRange(false);
    comp.SetErrorDiffusion(true);
    comp.SetRGB(0, 0, 0);  // Cb = 0: (0 + 0.5) x 255 = 127.5
    unsigned char y, cb, cr;
    comp.GetYCbCr(&y, &cb, &cr);
    EXPECT_EQ(cb, 127);
    comp.GetYCbCr(&y, &cb, &cr);
    EXPECT_EQ(cb, 128);  // 127.5 + 0.5
    comp.GetYCbCr(&y, &cb, &cr);
    EXPECT_EQ(cb, 127);
    Component plain;
    plain.SetStudioRange(false);
    plain.SetRGB(0, 0, 0);
    for (int i = 0; i < 3; i++) {
        plain.GetYCbCr(&y, &cb, &cr);
        EXPECT_EQ(cb, 127);
    }
}

TEST(GratixComponent, ChromaAmplitudes) {
    Component comp;
    comp.SetComponentType(sfxComponentSD);
    comp.SetRGB(255, 0, 0);  // Cb -0.169, Cr 0.5
    // u = -0.299637, v = 0.7015; I = 0.600012, Q = 0.213869.
    EXPECT_NEAR(comp.GetNTSCAmplitude(), 0.636988, 1e-5);
    // U = -0.147721, V = 0.615216.
    EXPECT_NEAR(comp.GetPALAmplitude(), 0.632702, 1e-5);
    comp.SetRGB(128, 128, 128);
    EXPECT_NEAR(comp.GetNTSCAmplitude(), 0.0, 1e-6);
}

TEST(GratixColour, ConstructionLimitsAndUnit) {
    Colour c(200, 100, 50, 150);
    EXPECT_EQ(c.Unit(), 150);
    EXPECT_EQ(c.R(), 150);  // limited to the unit
    EXPECT_EQ(c.G(), 100);
    EXPECT_EQ(c.Low(), 0);
    EXPECT_EQ(c.High(), 150);
    EXPECT_EQ(c.Cb(), 75);
    EXPECT_EQ(c.ColorSpace(), sfxColorspaceRGB);
    EXPECT_EQ(c.ComponentType(), sfxComponentSD);

    Colour d;
    EXPECT_EQ(d.Unit(), 255);
    EXPECT_EQ(d.Cr(), 127);
    d.SetUnit(0);  // keeps 255
    EXPECT_EQ(d.Unit(), 255);
    d.SetUnit(200, 10, 100);
    EXPECT_EQ(d.Unit(), 200);
    EXPECT_EQ(d.Low(), 10);
    EXPECT_EQ(d.High(), 100);
    EXPECT_EQ(d.Cb(), 100);
    d.SetUnit(200, 100, 50);  // lo >= hi: limits stay
    EXPECT_EQ(d.Low(), 10);
    EXPECT_EQ(d.High(), 100);
}

TEST(GratixColour, ConvertsIntoTheOtherSpace) {
    // A YCbCr pen takes RGB through the HD matrix in studio range; its luma
    // row sums to 0.986, so white is 0.986 x 219 + 16 = 231.9.
    Colour pen;
    pen.SetColorSpace(sfxColorspaceYCbCr);
    pen.SetRGB(255, 255, 255);
    EXPECT_EQ(pen.Y(), 231);
    EXPECT_EQ(pen.Cb(), 127);
    pen.SetComponent(100, 90, 80);
    unsigned char y, cb, cr;
    pen.GetComponent(&y, &cb, &cr);
    EXPECT_EQ(y, 100);
    EXPECT_EQ(cb, 90);
    EXPECT_EQ(cr, 80);

    // An RGB pen takes Y, Cb, Cr through its own matrix in full range.
    Colour rgb;
    rgb.SetComponent(128, 128, 128);
    EXPECT_EQ(rgb.R(), 128);
    EXPECT_EQ(rgb.G(), 127);
    EXPECT_EQ(rgb.B(), 128);
    rgb.SetRGB(255, 255, 255);
    rgb.GetComponent(&y, &cb, &cr);
    EXPECT_EQ(y, 255);
    EXPECT_EQ(cb, 127);

    Colour copy;
    copy.SetColor(pen);
    EXPECT_EQ(copy.ColorSpace(), sfxColorspaceYCbCr);
    EXPECT_EQ(copy.Y(), 100);
}

}  // namespace
