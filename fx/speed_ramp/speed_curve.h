// The speed curve: for every output unit (field, or frame for progressive
// video) the source position to show, the speed there and the strobe state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// "After End" list positions.
enum TempixAfterEnd : int32_t {
    kAfterEndBlack = 0,
    kAfterEndFreeze = 1,
    kAfterEndHoldSpeed = 2,
    kAfterEndHoldCurve = 3,
    kAfterEndLoop = 4,
    kAfterEndPingPong = 5,
};

// One key on the play path, in path order.
struct TempixPathPoint {
    int32_t position = 0;  // source unit the key stands for
    double speed = 0.0;    // source units per output unit
    int32_t strobe = 1;    // units each sample is held
    int32_t hold = 0;      // units the key's speed is held before the ramp
};

struct TempixCurve {
    std::vector<double> sourcePosition;  // -1.0: black
    std::vector<double> speed;
    std::vector<int32_t> strobeLength;
    std::vector<int32_t> strobeCountdown;  // units before the next sample
    std::vector<int32_t> segmentStart;     // path segment starting at the unit, else -1

    size_t Size() const { return sourcePosition.size(); }
};

// Fills the curve for units 0 .. units - 1. Without any point on the path the
// curve keeps what it had.
void ComputeCurve(const std::vector<TempixPathPoint>& path, int32_t units, int32_t afterEnd,
                  TempixCurve& curve);
