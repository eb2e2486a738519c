// The library's entry points: one model.
#include "avx_entry.h"
#include "wavefx.h"

AVX_EXPORT int16_t avxNumModels_v1() { return 1; }
AVX_EXPORT avxModel_v1* avxNewModel_v1(int32_t n) { return NewWaveFXModel(n); }
