// FFmpeg's scopes (waveform, vectorscope, histogram) on the frames the Gratix
// benchmark renders, timed in the same run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Registers "peer/<name>/<size>" for each FFmpeg scope; frames are 8-bit
// blue, green, red, alpha of width x height.
void RegisterGratixPeers(const std::vector<uint8_t>* frame, int width, int height, const std::string& size);
