// The Steadon instance: one use of the flicker remover. It holds the bound
// parameter fields, the reference levels read from the project, and what the
// last measurement found clipped.
#pragma once

#include <cstdint>

#include "avx.h"
#include "image_ref.h"
#include "reference_record.h"
#include "zones.h"

class Steadon : public avxInstance_v1 {
public:
    Steadon();
    ~Steadon() override;

    bool Execute(const avxBounds* bounds) override;
    bool DefineParameters() override;
    // Takes the reference from the current Input frame and shows the result.
    bool ShowUIWindow(const avxBounds* bounds) override;

    const SteadonReference& Reference() const { return mReference; }
    const ClipState& Clipping() const { return mClip; }

private:
    // Reads the record kept with the project; false when there is none or it
    // is corrupt (which is reported).
    bool LoadReference();
    bool CorrectFrame(const ImageRef& in, const ImageRef& out);
    // The clipping text of the reference dialog, empty when nothing clipped.
    void ClippingText(char* text, size_t size) const;

    // Bound parameter fields; their values at construction are the defaults.
    int32_t mMode = 0;  // 0 "Composite", 1 "Component"
    double mLightZone[4] = {-0.401, -0.401, -0.301, -0.301};
    double mDarkZone[4] = {-0.401, 0.301, -0.301, 0.401};
    double mChromaZone[4] = {0.301, -0.051, 0.401, 0.051};
    double mGain = 100;   // percent
    double mBlack = 0;    // 8-bit code value
    double mSat = 100;    // percent

    SteadonReference mReference;

    bool mDoLight = true;
    bool mDoDark = false;
    bool mDoChroma = false;
    ClipState mClip;
    bool mClipReported = false;
    bool mNoReferenceReported = false;
};
