// One frame of Chromalt from pictures to pictures: chooses the per-channel
// table, the colour cube or the full per-pixel correction and runs it over
// the rectangle it is given. Holds what lives between frames: the Input
// converted to Y, Cb, Cr for the frame it was made for.
#pragma once

#include <cstdint>
#include <vector>

#include "avx_types.h"
#include "chromalt_params.h"
#include "correction.h"
#include "hue_tables.h"
#include "image_ref.h"

enum class ChromaltPath { InputView, MaskView, PerChannel, Cube, Full };

class ChromaltFrameRenderer {
public:
    ChromaltFrameRenderer();

    // Renders output from input (and background, which may be empty or of
    // another size: it then reads as black where it has no pixel). `bounds`
    // is inclusive; what lies outside the pictures is left alone. False when
    // the luma table cannot be had; the output is then not written.
    bool Render(const ChromaltParams& params, bool studioRangeHost, const ImageRef& input,
                const ImageRef& background, const ImageRef& output, const avxBounds& bounds,
                int32_t frame, int32_t field);

    // What the last render did, for tests and measurements.
    ChromaltPath LastPath() const { return mLastPath; }
    int32_t Conversions() const { return mConversions; }
    const std::vector<uint8_t>& Mask() const { return mMask; }
    const ColourCorrection& Correction() const { return mCorrection; }
    const HueTables& Tables() const { return mTables; }

private:
    void ConvertInput(const ImageRef& input, int32_t frame, int32_t field);
    void BuildCube();
    void RunPerChannel(const ImageRef& in, const ImageRef& out, const PixelRect& area);
    void RunCube(const ImageRef& in, const ImageRef& out, const PixelRect& area);
    void RunMaskView(const ImageRef& out, const PixelRect& area) const;
    void RunFull(const ImageRef& in, const ImageRef& background, const ImageRef& out,
                 const PixelRect& area);

    HueTables mTables;
    ColourCorrection mCorrection;
    int32_t mTo12[256];

    // The converted Input and the frame and field it holds; resized with the picture.
    std::vector<YccValue> mConverted;
    int32_t mConvertedWidth = 0, mConvertedHeight = 0;
    int32_t mConvertedFrame = -1, mConvertedField = -1;
    int32_t mConversions = 0;

    // Full corrections already made this frame, by input colour and mask
    // byte: the same colour under the same mask corrects the same way.
    std::vector<uint64_t> mRecent;

    // The per-channel path's blue and green output bytes by input blue and green.
    std::vector<uint32_t> mBlueGreen;

    std::vector<uint8_t> mMask;
    bool mHasMask = false;
    // 33 x 33 x 33 nodes; each packs blue, green, red in 21-bit lanes so one
    // multiply weighs all three.
    std::vector<uint64_t> mCube;
    // The cube blended along blue, by red node, green node and blue byte.
    std::vector<uint64_t> mBlueBlend;
    ChromaltPath mLastPath = ChromaltPath::InputView;
};
