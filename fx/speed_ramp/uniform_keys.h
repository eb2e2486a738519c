// Parameters that are one value for the whole effect even though the host
// keeps a value per keyframe: after an edit every key is given one value.
#pragma once

#include "avx.h"

// The key the user is editing wins when the host says which one it is;
// otherwise the value that fewer keys hold is the one just entered (a tie
// keeps the first key's). `now` is the effect time, used when there are no keys.
void MakeKeysUniform(avxParameter* parameter, double now);
