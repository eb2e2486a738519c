// The library's entry points: two models, Steadon and Quiverel.
#include "avx_entry.h"
#include "flicker_models.h"

AVX_EXPORT int16_t avxNumModels_v1() { return FlickerModelCount(); }
AVX_EXPORT avxModel_v1* avxNewModel_v1(int32_t n) { return NewFlickerModel(n); }
