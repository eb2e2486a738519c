// The library's entry points: its single model.
#include "avx_entry.h"
#include "specklo_model.h"

AVX_EXPORT int16_t avxNumModels_v1() { return SpeckloModelCount(); }
AVX_EXPORT avxModel_v1* avxNewModel_v1(int32_t n) { return NewSpeckloModel(n); }
