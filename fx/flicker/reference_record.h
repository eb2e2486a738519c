// The reference Steadon keeps with the project: the levels of its zones on
// the frame the user chose, as one line of text with its terminating zero.
#pragma once

#include <cstdint>
#include <string>

struct SteadonReference {
    int32_t light[3] = {0, 0, 0};  // red, green, blue, 12-bit
    int32_t dark[3] = {0, 0, 0};
    int32_t chromaPos[2] = {0, 0};  // mean non-negative Cb, Cr
    int32_t chromaNeg[2] = {0, 0};  // mean negative Cb, Cr (zero or below)
};

// "Light=(r,g,b) Dark=(r,g,b) ChromaPos=(cb,cr) ChromaNeg=(cb,cr)"; the
// stored block is this text and one zero byte.
std::string FormatReferenceRecord(const SteadonReference& reference);

// Reads a stored block of `size` bytes, which may hold anything. True when
// the text up to its first zero byte (or the block's end) carries all ten
// numbers and each is a level the effect can have written: 0..4095 for the
// light and dark levels and the positive means, -4095..0 for the negative
// ones. Text after the tenth number is ignored.
bool ParseReferenceRecord(const void* data, int32_t size, SteadonReference* reference);
