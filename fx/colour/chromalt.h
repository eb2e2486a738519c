// The Chromalt instance: one use of the colour corrector. It holds the bound
// parameter fields, whether the host hands studio-range colours, and the
// frame renderer with what it keeps between frames.
#pragma once

#include "avx.h"
#include "chromalt_params.h"
#include "frame_render.h"

class Chromalt : public avxInstance_v1 {
public:
    Chromalt();
    ~Chromalt() override;

    bool Execute(const avxBounds* bounds) override;
    bool DefineParameters() override;
    bool PreProcess() override;
    void PostProcess() override;

    bool StudioRangeHost() const { return mStudioRangeHost; }
    const ChromaltParams& Params() const { return mParams; }
    const ChromaltFrameRenderer& Renderer() const { return mRenderer; }

private:
    ChromaltParams mParams;
    bool mStudioRangeHost = false;
    ChromaltFrameRenderer mRenderer;
};

// True for hosts that hand picked colours in studio range: a third host
// description string naming "DV", or both "Xpress" and "Pro".
bool IsStudioRangeHost(const char* third);
