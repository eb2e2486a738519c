// FFmpeg's delogo over the same area of the same frames as the Specklo
// benchmark, timed in the same run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Registers "NAME" timing delogo over columns x .. x + w - 1, rows y .. y + h - 1
// of frames (8-bit blue, green, red, alpha), one output frame per input frame.
void RegisterSpeckloPeer(const std::string& name, const std::vector<std::vector<uint8_t>>* frames, int width,
                         int height, int x, int y, int w, int h);
