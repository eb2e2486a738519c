// From source positions (in fields) to source field indices: field F is the
// first field of frame F div 2 when F is even, its second field when odd.
#pragma once

#include <cstdint>

// mode 0: the field at the position; 1: the first field of its frame;
// 2: the second field of its frame.
int32_t FieldIndexOf(double position, int32_t mode);
// As FieldIndexOf, rounding to the nearest field instead of down.
int32_t NearestFieldOf(double position, int32_t mode);

// The field that carries a film frame in 3:2 material of the given phase
// index (0 .. 4); selector 2 asks for the second field, anything else the first.
int32_t SourceFieldOfFilm(double film, int32_t phase, int32_t selector);
// The field of 3:2 material to show at an interlaced position.
int32_t InterlacedFieldOf32(double position, int32_t phase, int32_t selector);
