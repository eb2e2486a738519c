// SMPTE time codes: text, the packed decimal HHMMSSFF number and frame counts,
// with 29.97 drop-frame counting.
#pragma once

#include <cstdint>
#include <string>

class TimeCode {
public:
    explicit TimeCode(double rate) : mRate(rate) {}

    double Rate() const { return mRate; }
    bool DropFrame() const { return mDropFrame; }
    void SetDropFrame(bool drop) { mDropFrame = drop; }
    // 29.97 material is counted at a nominal 30 frames a second.
    bool DropFrameCapable() const { return mRate > 29.96 && mRate < 29.98; }

    // Text to packed HHMMSSFF; ':' is skipped, ';' marks drop frame (at rates
    // above 29.96), '.' stands for "00". Sets or clears the drop flag.
    int32_t Parse(const char* text);
    // Packed value to a frame count from 00:00:00:00.
    int32_t FramesOf(int32_t packed) const;
    // Frame count to packed value.
    int32_t PackedOf(int32_t frames) const;
    // "HH:MM:SS:FF" ("HH:MM:SS;FF" with the drop flag); false and an empty
    // text for a packed value outside 0 .. 24000000.
    bool Format(int32_t packed, std::string& text) const;

    // Between nominal 30-a-second counts and actual drop-frame counts.
    static int32_t DropFromNominal(int32_t nominal);
    static int32_t NominalFromDrop(int32_t actual);

private:
    // Whole frames a second used for the arithmetic; never below 1.
    int32_t FramesPerSecond() const;

    double mRate;
    bool mDropFrame = false;
};
