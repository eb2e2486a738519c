// The library's entry points: its single model, and the speed graph overlay.
#include "avx_entry.h"
#include "tempix_model.h"
#include "tempix_overlay.h"

AVX_EXPORT avxModel_v1* avxNewModel_v1(int32_t n) { return NewTempixModel(n); }
AVX_EXPORT avxOverlay_v1* avxNewOverlay_v1() { return NewTempixOverlay(); }
