// The per-pixel correction of a frame, in its three forms. The composite and
// component forms scale each of red, green and blue on its own; the chroma
// form scales luma and the colour differences.
#pragma once

#include <cstdint>

#include "image_ref.h"
#include "ycc_frame.h"

// How the composite and component forms look their tables up: one pixel at
// a time, or with the vector instructions the processor has. Every way gives
// the same bytes; the fastest is used unless a caller (a test) names one.
enum class TablePass { Portable, Gather, Permute };
TablePass FastestTablePass();
bool CanRun(TablePass pass);

// out_c = trunc((in_c - dark[c]) x factor[c] + offset[c]) on the 12-bit
// scale, then the output byte, for c red, green, blue; alpha 255. The
// composite form passes the luma factor and offset for all three channels.
void CorrectChannels(const ImageRef& in, const ImageRef& out, const int32_t dark[3],
                     const double factor[3], const double offset[3],
                     TablePass pass = FastestTablePass());

// Luma and colour difference of one frame, each as (value - dark) x factor + offset.
struct ChromaCorrection {
    int32_t darkY = 0, darkCb = 0, darkCr = 0;
    double factorY = 1, factorCb = 1, factorCr = 1;
    double offsetY = 0, offsetCb = 0, offsetCr = 0;
};

// Corrects the converted frame into out (of at least its size); alpha 255.
// The usual factors run in 32-bit arithmetic, wild ones in 64; both give the
// same bytes, and a test may ask for the 64-bit way.
enum class ChromaPass { Fastest, Wide };
void CorrectChroma(const YccFrame& frame, const ImageRef& out, const ChromaCorrection& c,
                   ChromaPass pass = ChromaPass::Fastest);
