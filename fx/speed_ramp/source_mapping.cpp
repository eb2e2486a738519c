#include "source_mapping.h"

#include <cmath>

#include "conversion.h"
#include "truncate.h"

int32_t PhaseIndex(int32_t phase) {
    if (phase < 0 || phase > 5) phase = 0;  // a stored phase that cannot be: unknown
    int32_t index = (phase == 0 ? 0 : phase - 1) + 3;
    if (index > 4) index -= 5;
    return index;
}

namespace {

// Film frame (first field, second field) of video frame k of a group of five.
const int32_t kCadence[5][5][2] = {
    {{0, 0}, {0, 1}, {1, 2}, {2, 2}, {3, 3}},
    {{0, 1}, {1, 1}, {2, 2}, {3, 3}, {3, 4}},
    {{0, 0}, {1, 1}, {1, 2}, {2, 3}, {3, 3}},
    {{0, 1}, {1, 2}, {2, 2}, {3, 3}, {4, 4}},
    {{0, 0}, {1, 1}, {2, 2}, {2, 3}, {3, 4}},
};

}  // namespace

int32_t FilmFrameOf(int32_t u, int32_t phaseIndex, int32_t selector) {
    if (phaseIndex < 0 || phaseIndex > 4) phaseIndex = 0;
    int32_t q = FloorDiv(u, 10);
    int32_t k = FloorMod(u, 10) / 2;
    return 4 * q + kCadence[phaseIndex][k][selector == kSelectOther ? 1 : 0];
}

bool ApplyOverLimits(double& position, int32_t units, int32_t rule) {
    if (std::isnan(position)) return false;
    const double last = units - 1;
    if (position >= 0.0 && position <= last) return true;
    // A clip of one unit has nowhere to loop or bounce to.
    if (units <= 1 && rule != kOverLimitsBlack) {
        position = 0.0;
        return true;
    }
    switch (rule) {
        case kOverLimitsBlack:
            return false;
        case kOverLimitsFreeze:
            position = position < 0.0 ? 0.0 : last;
            return true;
        case kOverLimitsLoop:
            // Adding units - 1 until the position is not negative, then
            // wrapping at units, written as remainders so that a far-off
            // position costs no more than a near one.
            if (position < 0.0) {
                position = std::fmod(position, last);
                if (position < 0.0) position += last;
            }
            position = std::fmod(position, static_cast<double>(units));
            return true;
        case kOverLimitsPingPong: {
            // Bouncing between 0 and units - 1: a period of 2 units - 2.
            double period = 2.0 * units - 2.0;
            position = std::fmod(std::fabs(position), period);
            if (position > last) position = period - position;
            return true;
        }
        default:
            return false;
    }
}

TempixSourcePosition SourcePositionAt(const TempixCurve& curve, const TempixMappingSetup& setup,
                                      int32_t frame, int32_t selector) {
    TempixSourcePosition out;
    const TempixConversion conversion =
        ChooseConversion(setup.inputMode, setup.outputMode, setup.deinterlace);
    const int32_t pOut = PhaseIndex(setup.outputPhase);
    const int32_t n = setup.units;
    const int32_t tableSize = static_cast<int32_t>(curve.Size());

    // Progressive units are frames; the frame-output rounding pairs the two
    // fields of an interlaced frame and has no meaning there.
    int32_t u = frame;
    if (!setup.progressive) {
        u = 2 * frame;
        if (selector == kSelectOther && conversion.number != 8) u += 1;
        if (conversion.frameOutput) u -= FloorMod(u, 2);
    }
    if (u < 0 || u >= tableSize || n <= 0) return out;

    double position;
    if (setup.outputMode == kOutput32) {
        // The cadence counts fields: ten fields carry four film frames.
        const int32_t fieldsPerUnit = setup.progressive ? 2 : 1;
        int32_t film = FilmFrameOf(u * fieldsPerUnit, pOut, selector);
        double x = film * 2.5 / fieldsPerUnit;
        int32_t last = tableSize < n ? tableSize - 1 : n - 1;
        int32_t i = TruncateToInt(x);
        if (i < 0) i = 0;
        if (i > last) i = last;
        int32_t j = i + 1 > last ? last : i + 1;
        double f = x - std::floor(x);
        position = (1.0 - f) * curve.sourcePosition[i] + f * curve.sourcePosition[j];
    } else {
        position = curve.sourcePosition[u];
    }

    out.unit = u;
    out.speed = curve.speed[u];
    out.strobeLength = curve.strobeLength[u];
    out.strobeCountdown = curve.strobeCountdown[u];
    int64_t next = static_cast<int64_t>(u) + out.strobeCountdown;
    if (next < 0) out.nextSample = 0.0;
    else if (next >= n - 1 || next >= tableSize) out.nextSample = position;
    else out.nextSample = curve.sourcePosition[static_cast<size_t>(next)];

    if (!ApplyOverLimits(position, n, setup.overLimits)) return out;
    if (position < 0.0) return out;
    out.position = position;
    out.picture = true;
    return out;
}
