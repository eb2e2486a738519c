// The separable zoom engine behind zoom_rect and zoom_image: the mapping,
// the stretched kernels, the weight runs and the three ways through a zoom.
#pragma once

#include <cstdint>

#include "filt.h"
#include "pic.h"
#include "scanline.h"
#include "window.h"
#include "zoom.h"

// Source pixel (X, Y) lands at destination (sx*X + tx, sy*Y + ty). The engine
// writes ux, uy back: the centre of destination column b.x0 + i, in source
// window coordinates (sample j spans j .. j + 1), is (ux + i) / sx; of row
// b.y0 + k, (uy + k) / sy.
struct ZoomMapping {
    double sx, sy, tx, ty;
    double ux, uy;
};

// A kernel stretched for one axis.
struct FilterScale {
    double scale;    // the kernel's stretch: 1 when enlarging, 1/s when reducing
    double support;  // radius in source samples, at least 0.5
    int32_t width;   // most taps of one output sample
};

// Everything a path needs once the windows are clipped and the kernels chosen.
struct ZoomPlan {
    const PicRef* src;
    const PicRef* dst;
    PixelWindow a;  // source window
    PixelWindow b;  // destination window
    double sx, sy, ux, uy;
    const FilterKernel* xkernel;
    const FilterKernel* ykernel;
    FilterScale xscale, yscale;
    int form;  // SCAN_BYTE or SCAN_RGBA_BYTE, the sample of both pictures
};

// Stretches `kernel` for the scale s of one axis.
FilterScale filter_scale_for(const FilterKernel* kernel, double s);

// The weights of the output sample centred at `centre` (source window
// coordinates) over a source window `length` samples long, into `run`, whose
// weights have room for `room` values. With `trim`, zero weights at both ends
// are dropped. The weights sum to exactly WEIGHT_ONE; a range that the
// kernel cannot weight within 16 bits, or whose weights could overflow the
// 32-bit accumulators, falls back to a single sample of weight WEIGHT_ONE.
void weight_run_build(double centre, const FilterKernel* kernel, const FilterScale* scale,
                      int32_t length, bool trim, int32_t room, WeightRun* run);

// Replaces the kernel by "point" (scale 1, support 0.5, width 1) when it is no
// wider than a sample, or when it is cardinal and every output sample falls
// exactly on an input sample (s is the axis' scale, u its ux or uy).
void filter_simplify(const FilterKernel** kernel, FilterScale* scale, double s, double u);

// True when filtering rows first is cheaper than filtering columns first; a tie goes columns first.
bool zoom_x_first_cheaper(const PixelWindow* a, const PixelWindow* b, const FilterScale* xscale,
                          const FilterScale* yscale);

// Resamples window a of src into window b of dst (both windows are clipped
// here) and writes ux, uy back into the mapping.
ZoomStatus zoom_resample(const PicRef* src, PixelWindow a, const PicRef* dst, PixelWindow b,
                         ZoomMapping* mapping, const FilterKernel* xkernel,
                         const FilterKernel* ykernel);
// Resamples window a onto window b with their outer pixel edges meeting.
ZoomStatus zoom_windows(const PicRef* src, PixelWindow a, const PicRef* dst, PixelWindow b,
                        const FilterKernel* xkernel, const FilterKernel* ykernel);

// The three paths; zoom_resample picks one.
ZoomStatus zoom_nearest(const ZoomPlan* plan);
ZoomStatus zoom_x_first(const ZoomPlan* plan);
ZoomStatus zoom_y_first(const ZoomPlan* plan);
