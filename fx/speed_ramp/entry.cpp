// The library's entry point: its single model.
#include "avx_entry.h"
#include "tempix_model.h"

AVX_EXPORT avxModel_v1* avxNewModel_v1(int32_t n) { return NewTempixModel(n); }
