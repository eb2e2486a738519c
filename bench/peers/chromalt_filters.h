// FFmpeg's colour filters on the frames the Chromalt benchmark renders,
// timed in the same run: lutrgb (per-channel tables), colorlevels (levels per
// channel) and colorbalance (lift, gamma and gain by tonal range).
#pragma once

#include <cstdint>
#include <vector>

// Registers "peer/lutrgb", "peer/colorlevels" and "peer/colorbalance"; frames
// are 8-bit blue, green, red, alpha, handed to the filters as they are.
void RegisterChromaltPeers(const std::vector<std::vector<uint8_t>>* frames, int width, int height);
