// Services of the host that belong to no effect.
#pragma once

#include "avx_types.h"

class AVX_API avxGlobal {
public:
    // Four strings describing the host (product, version, model, options);
    // each buffer holds 256 bytes and receives a zero-terminated text.
    static bool GetHostDescription(char* first, char* second, char* third, char* fourth);
};
