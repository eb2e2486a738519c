// The library's entry point: its single model.
#include "avx_entry.h"
#include "chromalt_model.h"

AVX_EXPORT avxModel_v1* avxNewModel_v1(int32_t n) { return NewChromaltModel(n); }
