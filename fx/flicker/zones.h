// The zones Steadon measures: where they lie in the picture, their mean
// levels, how much of them is clipped, and the means of their colour
// difference on either side of grey.
#pragma once

#include <cstdint>

#include "image_ref.h"

enum SteadonZone : int32_t { kZoneNone = -1, kZoneLight = 0, kZoneDark = 1, kZoneChroma = 2 };
enum SteadonChannel : int32_t { kChannelNone = -1, kChannelRed = 0, kChannelGreen = 1, kChannelBlue = 2 };

// "Light", "Dark", "Chroma"; "red", "green", "blue"; an empty text for none.
const char* ZoneName(int32_t zone);
const char* ChannelName(int32_t channel);

// A zone in pixels: columns left .. right - 1, rows top .. bottom - 1.
struct ZonePixels {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    bool Empty() const { return right <= left || bottom <= top; }
};

// A frame-centred rectangle (x1, y1, x2, y2; -0.5 the left or top edge) on a
// picture of width x height pixels, kept within the picture.
ZonePixels ZoneInPixels(const double rect[4], int32_t width, int32_t height);

// What the measurements found clipped; reset for each Execute and each reference.
struct ClipState {
    bool clipped = false;
    int32_t clipZone = kZoneNone;
    int32_t clipChannel = kChannelNone;
};

// The first of red, green, blue that is below 2 or above 253, or none.
inline int32_t ClippedChannel(const uint8_t* bgra) {
    if (bgra[2] < 2 || bgra[2] > 253) return kChannelRed;
    if (bgra[1] < 2 || bgra[1] > 253) return kChannelGreen;
    if (bgra[0] < 2 || bgra[0] > 253) return kChannelBlue;
    return kChannelNone;
}

struct Rgb12 {
    int32_t r = 0, g = 0, b = 0;
};

// The mean red, green and blue of the zone on the 12-bit scale; (0, 0, 0)
// for an empty zone. While `clip.clipped` is off, clipped pixels are counted
// (each sets clipChannel) and more than 20 % of the zone turns it on.
Rgb12 ZoneAverage(const ImageRef& picture, const ZonePixels& zone, ClipState& clip);

// Means of the non-negative and the negative Cb and Cr of a zone; 0 for a
// class with no pixel.
struct ChromaStatistics {
    int32_t cbPos = 0, crPos = 0, cbNeg = 0, crNeg = 0;
};

// Read from the picture's bytes. With `checkClipping`, the first clipped
// pixel turns `clip.clipped` on and names the chroma zone at once.
ChromaStatistics ZoneChroma(const ImageRef& picture, const ZonePixels& zone, bool checkClipping,
                            ClipState& clip);
