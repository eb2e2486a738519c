// A 5 x 7 pixel font for printable ASCII (32 to 126): five column bytes per
// character, bit 0 the top row.
#pragma once

#include <cstdint>

namespace avxhost {

extern const uint8_t kFont5x7[95][5];

}  // namespace avxhost
