// The plan zoom_resample makes for whole pictures, for tests that drive the
// two pass orders directly.
#pragma once

#include "pictures.h"
#include "zoom_engine.h"

// Builds the plan that zoom_resample makes for whole pictures whose outer
// edges meet (nothing is clipped then, and ux = uy = 0.5).
inline ZoomPlan whole_plan(const PicRef* src, const PicRef* dst, const Picture& s, const Picture& d, const char* kernel) {
    ZoomPlan p;
    p.src = src;
    p.dst = dst;
    p.a = window_make(0, 0, s.width - 1, s.height - 1);
    p.b = window_make(0, 0, d.width - 1, d.height - 1);
    p.sx = double(d.width) / s.width;
    p.sy = double(d.height) / s.height;
    p.ux = 0.5;
    p.uy = 0.5;
    p.xkernel = p.ykernel = filter_lookup(kernel);
    p.xscale = filter_scale_for(p.xkernel, p.sx);
    p.yscale = filter_scale_for(p.ykernel, p.sy);
    p.form = s.channels == 1 ? SCAN_BYTE : SCAN_RGBA_BYTE;
    return p;
}
