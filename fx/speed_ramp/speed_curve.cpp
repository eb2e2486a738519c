#include "speed_curve.h"

#include "truncate.h"

namespace {

// Output length and acceleration of each segment: hold the first key's speed
// for its hold, then ramp linearly to the next key's speed so that the source
// travels exactly from one key's position to the next.
void SegmentShapes(const std::vector<TempixPathPoint>& path, std::vector<double>& length,
                   std::vector<double>& accel) {
    const size_t k = path.size();
    length.assign(k, 0.0);
    accel.assign(k, 0.0);
    for (size_t i = 0; i + 1 < k; i++) {
        double s0 = path[i].speed, s1 = path[i + 1].speed;
        double h = path[i].hold;
        double distance = path[i + 1].position - path[i].position;
        if (s0 + s1 == 0.0)
            length[i] = 30.0;  // no speed to travel with: sit on the key for a second
        else
            length[i] = h + 2.0 * (distance - s0 * h) / (s0 + s1);
        if (path[i].hold < length[i]) {
            accel[i] = (s1 - s0) / (length[i] - h + 1.0);
        } else {
            length[i] = path[i].hold;
            accel[i] = 0.0;
        }
    }
    length[k - 1] = path[k - 1].hold;
    accel[k - 1] = 0.0;
}

// Where a ping-pong over the first `cycle` units stands at unit u: up from 0
// to cycle - 1, back down to 0, and so on.
int32_t PingPongIndex(int32_t u, int32_t cycle) {
    if (cycle < 2) return 0;
    int32_t period = 2 * cycle - 2;
    int32_t j = u % period;
    if (j > cycle - 1) j = period - j;
    return j;
}

}  // namespace

void ComputeCurve(const std::vector<TempixPathPoint>& path, int32_t units, int32_t afterEnd,
                  TempixCurve& curve) {
    if (path.empty()) return;
    const int32_t k = static_cast<int32_t>(path.size());
    std::vector<double> length, accel;
    SegmentShapes(path, length, accel);

    const size_t n = units > 0 ? static_cast<size_t>(units) : 0;
    curve.sourcePosition.clear();
    curve.speed.clear();
    curve.strobeLength.clear();
    curve.strobeCountdown.clear();
    curve.segmentStart.clear();
    curve.sourcePosition.reserve(n + 2);
    curve.speed.reserve(n + 2);
    curve.strobeLength.reserve(n + 2);
    curve.strobeCountdown.reserve(n + 2);
    curve.segmentStart.reserve(n + 2);

    double position = 0.0, speed = 0.0, acceleration = 0.0, sample = 0.0;
    int32_t seg = -1, remaining = 0, holdLeft = 0, strobe = 0, countdown = 0, cycle = 0;
    bool looping = false;

    for (int32_t u = 0; u < units; u++) {
        int32_t segmentStart = -1;
        if (looping) {
            int32_t j = 0;
            if (afterEnd == kAfterEndLoop) j = u % cycle;
            else if (afterEnd == kAfterEndPingPong) j = PingPongIndex(u, cycle);
            curve.sourcePosition.push_back(curve.sourcePosition[j]);
            curve.speed.push_back(curve.speed[j]);
            curve.strobeLength.push_back(curve.strobeLength[j]);
            curve.strobeCountdown.push_back(curve.strobeCountdown[j]);
            curve.segmentStart.push_back(-1);
            continue;
        }
        if (remaining > 0) {
            if (holdLeft <= 0) speed += acceleration;
            position += speed;
        } else if (seg < k - 1) {
            // A new segment shows its key's position exactly on its first unit.
            seg++;
            segmentStart = seg;
            position = path[seg].position;
            speed = path[seg].speed;
            strobe = path[seg].strobe;
            // Bounded so that counting down can never overflow.
            remaining = TruncateToInt(length[seg] < -1e9 ? -1e9 : (length[seg] > 1e9 ? 1e9 : length[seg]));
            acceleration = accel[seg];
            holdLeft = path[seg].hold;
        } else {
            switch (afterEnd) {
                case kAfterEndBlack:
                    position = -1.0;
                    sample = -1.0;
                    break;
                case kAfterEndFreeze:
                    break;
                case kAfterEndHoldSpeed:
                    remaining = 99999;
                    holdLeft = 99999;
                    position += speed;
                    break;
                case kAfterEndHoldCurve:
                    // The last ramp's acceleration goes on from here.
                    if (k > 1) acceleration = accel[seg - 1];
                    speed += acceleration;
                    remaining = 99999;
                    position += speed;
                    break;
                case kAfterEndLoop:
                    looping = true;
                    cycle = u;
                    position = path[0].position;
                    speed = path[0].speed;
                    strobe = path[0].strobe;
                    sample = position;
                    break;
                case kAfterEndPingPong: {
                    looping = true;
                    cycle = u < 2 ? 2 : u;
                    size_t from = static_cast<size_t>(u >= 2 ? u - 2 : 0);
                    position = curve.sourcePosition[from];
                    speed = curve.speed[from];
                    strobe = curve.strobeLength[from];
                    countdown = curve.strobeCountdown[from];
                    sample = position;
                    break;
                }
                default:
                    break;
            }
        }

        // A strobe value below 1 takes a new sample every unit rather than
        // never again.
        if (countdown <= 0) {
            sample = position;
            if (seg < k - 1 && length[seg] != 0.0) {
                double played = length[seg] - remaining;
                strobe = TruncateToInt(
                    (played * path[seg + 1].strobe + path[seg].strobe * static_cast<double>(remaining)) /
                    length[seg]);
            } else {
                strobe = path[k - 1].strobe;
            }
            countdown = strobe;
        }

        curve.sourcePosition.push_back(sample);
        curve.speed.push_back(speed);
        curve.strobeLength.push_back(strobe);
        curve.strobeCountdown.push_back(countdown);
        curve.segmentStart.push_back(segmentStart);
        remaining--;
        holdLeft--;
        countdown--;
    }
}
