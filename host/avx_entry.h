// The entry points a plug-in library exports, with C linkage.
#pragma once

#include "avx_model.h"
#include "avx_overlay.h"

// cdecl with plain C names: what a Windows host looks up with GetProcAddress.
#if defined(_WIN32)
#define AVX_EXPORT extern "C" __declspec(dllexport)
#else
#define AVX_EXPORT extern "C" __attribute__((visibility("default")))
#endif

// How many models the library holds; a library without it holds one.
AVX_EXPORT int16_t avxNumModels_v1();
// A new model for index n, or null.
AVX_EXPORT avxModel_v1* avxNewModel_v1(int32_t n);
// A new overlay, for libraries that draw over the viewer.
AVX_EXPORT avxOverlay_v1* avxNewOverlay_v1();

typedef int16_t (*avxNumModelsFn)();
typedef avxModel_v1* (*avxNewModelFn)(int32_t);
typedef avxOverlay_v1* (*avxNewOverlayFn)();
