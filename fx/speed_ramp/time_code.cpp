/*
 * Converts between time-code text, packed HHMMSSFF numbers and frame counts at the rate the object
 * holds. Parse sets the drop flag, as SetDropFrame can, and FramesOf, PackedOf and Format read it.
 * FramesOf and PackedOf count in drop frame only when the rate is drop-frame capable and the flag
 * is on. Sums run in 64 bits, and Clamped saturates them to the int32 range.
 */
#include "time_code.h"

#include <cctype>
#include <cstdio>
#include <limits>

#include "truncate.h"

namespace {
int32_t Clamped(int64_t v) {
    if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}
}  // namespace

int32_t TimeCode::FramesPerSecond() const {
    // Drop-frame capable rates count at 30; any other rate is truncated toward zero, so 25.0 gives
    // 25 and 23.976 gives 23.
    if (DropFrameCapable()) return 30;
    // A host that reports no usable rate must not make us divide by zero.
    int32_t r = TruncateToInt(mRate);
    return r < 1 ? 1 : r;
}

int32_t TimeCode::Parse(const char* text) {
    mDropFrame = false;
    std::string digits;
    for (const char* c = text ? text : ""; *c != 0; c++) {
        if (*c == ':') continue;
        if (*c == ';') {
            mDropFrame = mRate > 29.96;
            continue;
        }
        if (*c == '.') {
            // Each '.' adds two zero digits, so "01.02" reads as 10002.
            digits += "00";
            continue;
        }
        digits += *c;
    }
    // Leading blanks and a sign, then the leading digits; a number too long
    // for 32 bits saturates instead of overflowing.
    size_t i = 0;
    while (i < digits.size() && std::isspace(static_cast<unsigned char>(digits[i]))) i++;
    bool negative = false;
    if (i < digits.size() && (digits[i] == '+' || digits[i] == '-')) negative = digits[i++] == '-';
    int64_t value = 0;
    for (; i < digits.size() && std::isdigit(static_cast<unsigned char>(digits[i])); i++) {
        value = value * 10 + (digits[i] - '0');
        if (value > std::numeric_limits<int32_t>::max()) value = std::numeric_limits<int32_t>::max();
    }
    return static_cast<int32_t>(negative ? -value : value);
}

int32_t TimeCode::FramesOf(int32_t packed) const {
    // Hours wrap at 24, and minutes and seconds are taken as they stand. Drop-frame example:
    // 00:01:00;02 packs as 10002 and counts nominally as 60 * 30 + 2 = 1802, which DropFromNominal
    // turns into 1800.
    int64_t hh = packed / 1000000 % 24;
    int64_t mm = packed / 10000 % 100;
    int64_t ss = packed / 100 % 100;
    int64_t ff = packed % 100;
    int64_t count = ((hh * 60 + mm) * 60 + ss) * FramesPerSecond() + ff;
    if (DropFrameCapable() && mDropFrame) return DropFromNominal(Clamped(count));
    return Clamped(count);
}

int32_t TimeCode::PackedOf(int32_t frames) const {
    int64_t r = FramesPerSecond();
    int64_t n = frames;
    // This is the reverse: actual 1800 becomes nominal 1802, which splits into ff 2, ss 0 and mm
    // 1, giving 10002.
    if (DropFrameCapable() && mDropFrame) n = NominalFromDrop(frames);
    int64_t ff = n % r;
    int64_t ss = n / r % 60;
    int64_t mm = n / (60 * r) % 60;
    int64_t hh = n / (3600 * r) % 24;
    return static_cast<int32_t>(((hh * 100 + mm) * 100 + ss) * 100 + ff);
}

bool TimeCode::Format(int32_t packed, std::string& text) const {
    text.clear();
    if (packed < 0 || packed >= 24000001) return false;
    char buf[32];
    std::snprintf(buf, sizeof buf, mDropFrame ? "%02d:%02d:%02d;%02d" : "%02d:%02d:%02d:%02d",
                  packed / 1000000 % 24, packed / 10000 % 100, packed / 100 % 100, packed % 100);
    text = buf;
    return true;
}

// Drop-frame counting skips the labels ;00 and ;01 at the start of every
// minute except each tenth: 17982 actual frames in ten nominal minutes
// (18000), 1798 in each dropping minute (1800).
int32_t TimeCode::DropFromNominal(int32_t nominal) {
    // Frame r of nominal minute m (1..9) of a block lands at 1798 m + r, because the block's first
    // minute keeps its two labels and so makes up for the two skipped here. Example: 18000 is
    // block 1, minute 0, and gives 17982.
    int64_t n = nominal;
    int64_t tens = n / 18000;
    int64_t minutes = (n - 18000 * tens) / 1800;
    int64_t extra = (n % 1800 == 0 && n % 18000 > 0) ? 1 : 0;
    return Clamped(17982 * tens + 1798 * minutes + extra + (n - 1800 * (10 * tens + minutes)));
}

int32_t TimeCode::NominalFromDrop(int32_t actual) {
    int64_t f = actual;
    // When the remainder within a 1798 step is 0 or 1 past a block start, minutes has counted one
    // minute too many. Actual 1798 would give 1800, a skipped ;00 label, and the -2 makes it 1798,
    // which is 00:00:59;28.
    int64_t tens = f / 17982;
    int64_t minutes = (f - 17982 * tens) / 1798;
    int64_t s = f - 1798 * minutes - 17982 * tens;
    int64_t k = f % 17982;
    int64_t adjust = (k % 1798 < 2 && k > 1) ? -2 : 0;
    return Clamped(1800 * (10 * tens + minutes) + s + adjust);
}
