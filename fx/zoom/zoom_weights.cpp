// Sampling a stretched kernel into 14-bit weights, and recognising when a
// kernel is no more than point sampling.
#include <cmath>
#include <cstdint>

#include "zoom_engine.h"

namespace {

// With |weights| adding up to at most this, no sum of weight * sample can
// leave 32 bits: the widest samples are 16-bit (|s| <= 32768) and the largest
// rounding term added is 2^19.
const int32_t WEIGHT_MAGNITUDE_MAX = (INT32_MAX - (1 << 19)) / 32768;

// (int)v truncated toward zero, for a run edge: kept within -1 .. length so
// that a far-off centre cannot overflow the conversion.
int32_t run_edge(double v, int32_t length) {
    if (!(v > -1.0)) return -1;
    if (v >= length) return length;
    return static_cast<int32_t>(v);
}

void single_sample(int32_t j, WeightRun* run) {
    run->first = j;
    run->end = j + 1;
    run->weights[0] = WEIGHT_ONE;
}

bool near_integer(double v) { return std::fabs(v - std::floor(v + 0.5)) < 1e-7; }

// floor(v) for v well within the 32-bit range, as the conversion truncates
// toward zero and then steps down for a negative fraction: the same value
// as std::floor, in fewer steps than its general form.
int32_t floor_small(double v) {
    const int32_t truncated = static_cast<int32_t>(v);
    return truncated > v ? truncated - 1 : truncated;
}

// The kernel's argument for sample j: its centre's distance from `centre`
// over the stretch. Dividing by a stretch of 1 (every enlargement) gives the
// distance itself, so the division, slow beside the rest, is left out there.
double kernel_argument(int32_t j, double centre, double stretch) {
    const double distance = j + 0.5 - centre;
    return stretch == 1.0 ? distance : distance / stretch;
}

}  // namespace

FilterScale filter_scale_for(const FilterKernel* kernel, double s) {
    FilterScale f;
    f.scale = kernel->blur * (1.0 / s > 1.0 ? 1.0 / s : 1.0);
    f.support = f.scale * kernel->support;
    if (f.support < 0.5) f.support = 0.5;
    const double width = std::ceil(2 * f.support);
    f.width = width < INT32_MAX ? static_cast<int32_t>(width) : INT32_MAX;
    return f;
}

void weight_run_build(double centre, const FilterKernel* kernel, const FilterScale* scale,
                      int32_t length, bool trim, int32_t room, WeightRun* run) {
    // The range the kernel reaches, clamped to the window.
    int32_t first = run_edge(centre - scale->support + 0.5, length);
    int32_t end = run_edge(centre + scale->support + 0.5, length);
    if (first < 0) first = 0;
    if (end - first > room) end = first + room;  // never more weights than there is room for
    if (first >= end) {
        // Clipping the destination to the source's reach keeps ranges
        // non-empty; should rounding ever defeat that, take the nearest sample.
        const double c = std::floor(centre);
        single_sample(c < 0 ? 0 : (c >= length ? length - 1 : static_cast<int32_t>(c)), run);
        return;
    }
    const int32_t middle = (first + end) / 2;

    // The kernel is evaluated once per sample for both passes below when
    // the range is short enough to keep its values (every range but those
    // of the strongest reductions).
    const int32_t KEPT = 64;
    double kept[KEPT];
    const bool keep = end - first <= KEPT;
    double den = 0;
    for (int32_t j = first; j < end; j++) {
        const double v = kernel->func(kernel_argument(j, centre, scale->scale), kernel->client_data);
        if (keep) kept[j - first] = v;
        den += v;
    }
    const double factor = den != 0 ? WEIGHT_ONE / den : WEIGHT_ONE;

    run->first = first;
    int32_t count = 0;
    int32_t sum = 0;
    int32_t last = -1;  // last sample with a non-zero weight
    bool trimming = trim;
    for (int32_t j = first; j < end; j++) {
        const double v = keep ? kept[j - first] : kernel->func(kernel_argument(j, centre, scale->scale), kernel->client_data);
        const double t = factor * v;
        // A kernel summing to almost nothing over a clipped range blows its
        // weights up; such a range has no meaningful weighting, so it takes
        // the middle sample as an empty one does (this also catches NaN).
        if (!(t >= -32768 && t <= 32767)) {
            single_sample(middle, run);
            return;
        }
        const int32_t w = floor_small(t + 0.5);
        if (trimming && w == 0) {
            run->first++;
            continue;
        }
        run->weights[count++] = static_cast<int16_t>(w);
        sum += w;
        trimming = false;
        if (w != 0) last = j;
    }
    if (sum == 0) {
        single_sample(middle, run);
        return;
    }
    run->end = trim ? last + 1 : end;

    if (sum != WEIGHT_ONE) {
        // The rounding error goes to the sample under the centre.
        const double cr = centre + 0.5;
        int32_t c = cr < run->first ? run->first : (cr >= run->end - 1 ? run->end - 1 : static_cast<int32_t>(cr));
        const int32_t w = run->weights[c - run->first] + (WEIGHT_ONE - sum);
        if (w < -32768 || w > 32767) {
            single_sample(middle, run);
            return;
        }
        run->weights[c - run->first] = static_cast<int16_t>(w);
    }

    int32_t magnitude = 0;
    for (int32_t k = 0; k < run->end - run->first; k++) {
        magnitude += run->weights[k] < 0 ? -run->weights[k] : run->weights[k];
        if (magnitude > WEIGHT_MAGNITUDE_MAX) {
            single_sample(middle, run);
            return;
        }
    }
}

void filter_simplify(const FilterKernel** kernel, FilterScale* scale, double s, double u) {
    const bool on_samples = (*kernel)->cardinal && near_integer(1 / scale->scale) &&
                            near_integer(1 / (s * scale->scale)) &&
                            near_integer((u / s - 0.5) / scale->scale);
    if (scale->support <= 0.5 || on_samples) {
        *kernel = filter_lookup("point");
        scale->scale = 1;
        scale->support = 0.5;
        scale->width = 1;
    }
}
