/*
 * Finds where the 3:2 pulldown repeat falls near the current frame. CompareFields reports the
 * first pixel that differs beyond the threshold in all three colours. DetectPhase fetches pairs of
 * same-parity fields through one frame cache and runs five pair tests. Each test stands for one
 * phase, and the result is taken only when exactly one test matches. Progress and failures are
 * queued as text messages, and the two Detect methods store the result as 1 to 5, or 0 when none
 * is found.
 */
#include "phase_detector.h"

#include <algorithm>
#include <cstdio>
#include <cstdarg>
#include <cstdlib>
#include <string>

#include "fetch.h"
#include "frame_cache.h"
#include "tempix.h"

TempixFieldComparison CompareFields(const TempixImage& a, const TempixImage& b, int32_t threshold) {
    TempixFieldComparison result;
    const int32_t width = std::min(a.width, b.width);
    const int32_t height = std::min(a.height, b.height);
    // Pictures under 13 lines or 25 pixels leave nothing to scan and so count as a match.
    for (int32_t y = 6; y <= height - 7; y++) {
        const uint8_t* pa = a.Row(y);
        const uint8_t* pb = b.Row(y);
        for (int32_t x = 12; x <= width - 13; x++) {
            int32_t dB = std::abs(pa[4 * x] - pb[4 * x]);
            int32_t dG = std::abs(pa[4 * x + 1] - pb[4 * x + 1]);
            int32_t dR = std::abs(pa[4 * x + 2] - pb[4 * x + 2]);
            // A pixel that differs in only one or two colours does not break the match.
            if (dR > threshold && dG > threshold && dB > threshold) {
                result.match = false;
                result.x = x;
                result.y = y;
                result.dR = dR;
                result.dG = dG;
                result.dB = dB;
                return result;
            }
        }
    }
    return result;
}

namespace {

const char* FieldName(int32_t field) {
    switch (field) {
        case 0: return "Odd";
        case 1: return "Even";
        default: return "Both";
    }
}

// The format attribute lets GCC or Clang check the arguments; text over 255 characters is cut
// short.
std::string Printed(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Printed(const char* format, ...) {
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

}  // namespace

bool Tempix::DetectPhase(int32_t input, int32_t* phaseOut) {
    int32_t phase = -1;
    if (phaseOut) *phaseOut = phase;
    const int32_t total = GetTotalFrames();
    const int32_t current = GetCurrentFrame();
    if (GetInput(input) == nullptr || total < 3) return false;

    // Moves the reference back near the end so that c + 2 stays in the clip, and off frame 0 so
    // that c - 1 exists. With 10 frames and current 8, c is 7.
    int32_t c = total - current < 3 ? current - 1 : current;
    if (current == 0) c += 1;
    const int32_t u = 2 * c;
    const int32_t dominant = GetFieldDominance();
    const int32_t other = dominant == 1 ? 0 : 1;
    QueueMessage(Printed("Dominant Field: %s   Non-Dominant Field: %s\n", FieldName(dominant),
                         FieldName(other)));

    struct Test {
        int32_t shown, a, b, field, phase;
    };
    // Each test looks for a repeat between frame a and frame b in one field. For c = 3 (u = 6),
    // the phases are 1, 3, 2, 4 and 0.
    const Test tests[5] = {
        {u, c, c - 1, dominant, u % 5},
        {u, c, c + 1, dominant, (u + 2) % 5},
        {u + 1, c, c - 1, other, (u + 1) % 5},
        {u + 1, c, c + 1, other, (u + 3) % 5},
        {u, c + 1, c + 2, dominant, (u + 4) % 5},
    };
    const int32_t threshold = mThreshold;
    TempixFrameCache cache;
    for (const Test& t : tests) {
        QueueMessage(Printed("Comparing detfield=%d, frame %d, %d, %s field: ", t.shown, t.a, t.b,
                             FieldName(t.field)));
        // The reference frame keeps two frames after it only when the clip
        // has them; near its end a compared frame can lie past the last one.
        TempixImagePtr first, second;
        if (t.a >= 0 && t.a < total) first = FetchField(*this, cache, input, t.a, t.field);
        if (t.b >= 0 && t.b < total) second = FetchField(*this, cache, input, t.b, t.field);
        if (!first || !second) {
            QueueMessage(Printed("FAILED: frame %d is not in the clip\n", !first ? t.a : t.b));
            continue;
        }
        TempixFieldComparison cmp = CompareFields(*first, *second, threshold);
        if (!cmp.match) {
            QueueMessage(Printed("FAILED at (%d,%d) diff=(%d,%d,%d)\n", cmp.x, cmp.y, cmp.dR, cmp.dG,
                                 cmp.dB));
            continue;
        }
        // A second match makes the phase ambiguous. The first phase is reported, but the detection
        // fails.
        if (phase >= 0) {
            QueueMessage("SUCCEEDED but phase already set\n");
            if (phaseOut) *phaseOut = phase;
            return false;
        }
        phase = t.phase;
        QueueMessage(Printed("phase = %d\n", phase));
    }
    if (phaseOut) *phaseOut = phase;
    return phase >= 0;
}

void Tempix::DetectInputPhase() {
    int32_t phase = -1;
    bool found = DetectPhase(1, &phase);
    // The stored phase is 1 to 5, and 0 means unknown.
    mInputPhase = found && phase >= 0 ? phase + 1 : 0;
}

void Tempix::DetectOutputPhase() {
    int32_t phase = -1;
    bool found = DetectPhase(0, &phase);
    mOutputPhase = found && phase >= 0 ? phase + 1 : 0;
}
