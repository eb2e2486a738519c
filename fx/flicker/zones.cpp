/*
 * Turns the frame-centred zone rectangles into pixel bounds and measures them: ZoneAverage gives
 * mean red, green and blue on the 12-bit scale and counts clipped pixels into a shared ClipState,
 * and ZoneChroma gives the split Cb and Cr means, optionally flagging the first clipped pixel. The
 * ClipState is shared across calls, so once one zone sets clipped, later zones stop counting.
 */
#include "zones.h"

#include <algorithm>

#include "chroma_sums.h"
#include "twelve_bit.h"

const char* ZoneName(int32_t zone) {
    switch (zone) {
        case kZoneLight: return "Light";
        case kZoneDark: return "Dark";
        case kZoneChroma: return "Chroma";
        default: return "";
    }
}

const char* ChannelName(int32_t channel) {
    switch (channel) {
        case kChannelRed: return "red";
        case kChannelGreen: return "green";
        case kChannelBlue: return "blue";
        default: return "";
    }
}

// The min/max pairs accept corners in either order. E.g. the light zone's -0.401 and -0.301 on
// 1920 columns give 1920 * 0.099 = 190.08 and 1920 * 0.199 = 382.08, so columns 190 to 381.
ZonePixels ZoneInPixels(const double rect[4], int32_t width, int32_t height) {
    using twelve_bit::Truncate;
    ZonePixels z;
    z.left = std::max(0, Truncate(width * (std::min(rect[0], rect[2]) + 0.5)));
    z.right = std::min(width, Truncate(width * (std::max(rect[0], rect[2]) + 0.5)));
    z.top = std::max(0, Truncate(height * (std::min(rect[1], rect[3]) + 0.5)));
    z.bottom = std::min(height, Truncate(height * (std::max(rect[1], rect[3]) + 0.5)));
    return z;
}

Rgb12 ZoneAverage(const ImageRef& picture, const ZonePixels& zone, ClipState& clip) {
    Rgb12 mean;
    if (zone.Empty()) return mean;
    // n is positive here, as the empty zone has returned.
    const int64_t n = static_cast<int64_t>(zone.bottom - zone.top) * (zone.right - zone.left);
    int64_t red = 0, green = 0, blue = 0, clippedCount = 0;
    for (int32_t y = zone.top; y < zone.bottom; y++) {
        const uint8_t* p = picture.Pixel(zone.left, y);
        for (int32_t x = zone.left; x < zone.right; x++, p += 4) {
            blue += twelve_bit::FromByte(p[0]);
            green += twelve_bit::FromByte(p[1]);
            red += twelve_bit::FromByte(p[2]);
            if (clip.clipped) continue;
            const int32_t channel = ClippedChannel(p);
            if (channel == kChannelNone) continue;
            clippedCount++;
            clip.clipChannel = channel;
            // Integer percent must exceed 20: of 1000 pixels, 210 clipped give 21 and set it, 209
            // give 20 and do not; clipChannel keeps the last clipped pixel's channel.
            if (100 * clippedCount / n > 20) clip.clipped = true;
        }
    }
    // Means truncate toward zero.
    mean.r = static_cast<int32_t>(red / n);
    mean.g = static_cast<int32_t>(green / n);
    mean.b = static_cast<int32_t>(blue / n);
    return mean;
}

// Converts each pixel through the full 12-bit conversion rather than a prepared frame.
ChromaStatistics ZoneChroma(const ImageRef& picture, const ZonePixels& zone, bool checkClipping,
                            ClipState& clip) {
    ChromaSums sums;
    if (zone.Empty()) return sums.Means();
    for (int32_t y = zone.top; y < zone.bottom; y++) {
        const uint8_t* p = picture.Pixel(zone.left, y);
        for (int32_t x = zone.left; x < zone.right; x++, p += 4) {
            const twelve_bit::YCbCr c = twelve_bit::ToYCbCr(
                twelve_bit::FromByte(p[2]), twelve_bit::FromByte(p[1]), twelve_bit::FromByte(p[0]));
            sums.Add(c.cb, c.cr);
            if (checkClipping && !clip.clipped) {
                const int32_t channel = ClippedChannel(p);
                if (channel != kChannelNone) {
                    clip.clipped = true;
                    clip.clipZone = kZoneChroma;
                    clip.clipChannel = channel;
                }
            }
        }
    }
    return sums.Means();
}
