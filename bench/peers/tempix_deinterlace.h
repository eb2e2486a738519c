// FFmpeg's deinterlacers on the frames the Tempix benchmark renders, timed in
// the same run.
#pragma once

#include <cstdint>
#include <vector>

// Registers one benchmark per filter ("peer/w3fdif", "peer/bwdif"); frames are
// 8-bit blue, green, red, alpha, `bottomFirst` gives the field order.
void RegisterTempixPeers(const std::vector<std::vector<uint8_t>>* frames, int width, int height,
                         bool bottomFirst);
