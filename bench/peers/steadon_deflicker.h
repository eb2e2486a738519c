// FFmpeg's deflicker on the frames the Steadon benchmark corrects, timed in
// the same run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Registers "NAME" timing deflicker over frames (8-bit blue, green, red,
// alpha), one output frame per input frame once its window is full.
void RegisterSteadonPeer(const std::string& name, const std::vector<std::vector<uint8_t>>* frames, int width,
                         int height);
