// The entry points and the set-up of a zoom: clipping, the source's reach,
// the kernels' stretch and the choice of path.
#include "zoom.h"

#include <cmath>
#include <cstddef>
#include <cstring>

#include "zoom_engine.h"

// A null result makes zoom_rect and zoom_image return ZOOM_DONE without touching either picture;
// the same-size copy in zoom_image never asks for a kernel.
const FilterKernel* filter_for_mode(int mode) {
    switch (mode) {
        case 0: return filter_lookup("point");
        case 1: return filter_lookup("catrom");
        case 2: return filter_lookup("triangle");
        case 3: return filter_lookup("catrom");
        case 4: return filter_lookup("point");
        case 5: return filter_lookup("catrom");
        default: return nullptr;
    }
}

// cost_xy counts taps for filtering a->ny rows horizontally and then b->ny output rows vertically,
// and cost_yx the reverse. For example, a of 100 by 200 and b of 50 by 50 with both widths 4 give
// 50*(200+800)=50000 against 50*(400+200)=30000, so columns go first.
bool zoom_x_first_cheaper(const PixelWindow* a, const PixelWindow* b, const FilterScale* xscale,
                          const FilterScale* yscale) {
    // Taps computed per call; in reals, as large windows overflow 32 bits.
    const double cost_xy = double(b->nx) * (double(yscale->width) * b->ny + double(xscale->width) * a->ny);
    const double cost_yx = double(b->ny) * (double(a->nx) * yscale->width + double(b->nx) * xscale->width);
    return cost_xy < cost_yx;
}

// Steps run in a fixed order: validate, size, stretch kernels, clip to the pictures, clip to the
// reach, publish b, derive ux and uy, then pick a path. The kernels' support must be known before
// the reach is computed.
ZoomStatus zoom_resample(const PicRef* src, PixelWindow a, const PicRef* dst, PixelWindow b,
                         ZoomMapping* m, const FilterKernel* xkernel, const FilterKernel* ykernel) {
    const int src_channels = src->ops->channel_count(src->data);
    const int dst_channels = dst->ops->channel_count(dst->data);
    // A one-channel picture paired with a four-channel one returns ZOOM_DONE with nothing written.
    if ((src_channels == 1) != (dst_channels == 1)) return ZOOM_DONE;
    // Written so that NaN fails too; infinite offsets have no place to land.
    if (!(m->sx > 0) || !(m->sy > 0)) return ZOOM_DONE;
    if (!std::isfinite(m->sx) || !std::isfinite(m->sy) || !std::isfinite(m->tx) || !std::isfinite(m->ty))
        return ZOOM_DONE;
    if (xkernel == nullptr || ykernel == nullptr) return ZOOM_DONE;

    // The caller's nx and ny are not trusted; they are rebuilt from the corners.
    window_size(&a);
    window_size(&b);
    FilterScale xscale = filter_scale_for(xkernel, m->sx);
    FilterScale yscale = filter_scale_for(ykernel, m->sy);

    const PixelWindow src_bounds = pic_bounds(src);
    const PixelWindow dst_bounds = pic_bounds(dst);
    a = window_intersect(&a, &src_bounds);
    b = window_intersect(&b, &dst_bounds);

    // Destination pixels the source window can reach at all; the margins keep
    // every weight run non-empty.
    PixelWindow reach;
    // The 1e-7 nudges exact integers inward. A left reach of exactly 16.0 becomes
    // ceil(16.0000001)=17, so a centre on the support's very edge is left out.
    reach.x0 = window_coord(std::ceil((a.x0 - xscale.support) * m->sx + m->tx + 1e-7));
    reach.y0 = window_coord(std::ceil((a.y0 - yscale.support) * m->sy + m->ty + 1e-7));
    reach.x1 = window_coord(std::floor((a.x1 + xscale.support) * m->sx + m->tx - 1e-7));
    reach.y1 = window_coord(std::floor((a.y1 + yscale.support) * m->sy + m->ty - 1e-7));
    window_size(&reach);
    b = window_intersect(&b, &reach);
    // The destination sees the clipped window even when the checks below then return without
    // writing.
    dst->ops->set_window(dst->data, &b);

    // With a.x0=b.x0=0, sx=2 and tx=0.5, ux=0-(-0.5)*2-0.5=0.5. Destination column 0 then centres
    // at 0.5/2=0.25, inside source sample 0.
    m->ux = b.x0 - (a.x0 - 0.5) * m->sx - m->tx;
    m->uy = b.y0 - (a.y0 - 0.5) * m->sy - m->ty;
    if (a.nx < 1 || a.ny < 1 || b.nx < 1 || b.ny < 1) return ZOOM_DONE;
    // Scales and offsets near the ends of the reals can still overflow here.
    if (!std::isfinite(m->ux) || !std::isfinite(m->uy)) return ZOOM_DONE;

    // This follows the ux and uy computation because the cardinal test needs them to see whether
    // outputs fall on input samples.
    filter_simplify(&xkernel, &xscale, m->sx, m->ux);
    filter_simplify(&ykernel, &yscale, m->sy, m->uy);

    ZoomPlan plan;
    plan.src = src;
    plan.dst = dst;
    plan.a = a;
    plan.b = b;
    plan.sx = m->sx;
    plan.sy = m->sy;
    plan.ux = m->ux;
    plan.uy = m->uy;
    plan.xkernel = xkernel;
    plan.ykernel = ykernel;
    plan.xscale = xscale;
    plan.yscale = yscale;
    plan.form = src_channels == 1 ? SCAN_BYTE : SCAN_RGBA_BYTE;

    const FilterKernel* point = filter_lookup("point");
    // Nearest sampling is used only when both axes were reduced to "point".
    if (xkernel == point && ykernel == point) return zoom_nearest(&plan);
    if (zoom_x_first_cheaper(&a, &b, &xscale, &yscale)) return zoom_x_first(&plan);
    return zoom_y_first(&plan);
}

ZoomStatus zoom_windows(const PicRef* src, PixelWindow a, const PicRef* dst, PixelWindow b,
                        const FilterKernel* xkernel, const FilterKernel* ykernel) {
    window_size(&a);
    window_size(&b);
    // An empty b is not rejected here. It gives a scale of 0 or less, which zoom_resample rejects.
    if (a.nx <= 0 || a.ny <= 0) return ZOOM_DONE;
    ZoomMapping m;
    // For a.nx=100, b.nx=50 at x0=0, sx=0.5 and tx=-0.25. The source edge -0.5 maps to -0.5, and
    // 99.5 maps to 49.5.
    m.sx = double(b.nx) / a.nx;
    m.sy = double(b.ny) / a.ny;
    // The outer pixel edges of the two windows meet.
    m.tx = (b.x0 - 0.5) - (a.x0 - 0.5) * m.sx;
    m.ty = (b.y0 - 0.5) - (a.y0 - 0.5) * m.sy;
    // zoom_resample overwrites ux and uy.
    m.ux = 0;
    m.uy = 0;
    return zoom_resample(src, a, dst, b, &m, xkernel, ykernel);
}

ZoomStatus zoom_rect(const ZoomImage* src, const ZoomRect* src_rect, ZoomImage* dst,
                     const ZoomRect* dst_rect, double sx, double sy, double tx, double ty,
                     int mode) {
    const FilterKernel* kernel = filter_for_mode(mode);
    if (kernel == nullptr || src == nullptr || dst == nullptr || src_rect == nullptr || dst_rect == nullptr)
        return ZOOM_DONE;
    const PicRef src_pic = pic_ref_4(src);
    const PicRef dst_pic = pic_ref_4(dst);
    // Bottom and right are exclusive; the windows' corners are inclusive.
    const PixelWindow a = window_make(src_rect->left, src_rect->top, int64_t(src_rect->right) - 1,
                                      int64_t(src_rect->bottom) - 1);
    const PixelWindow b = window_make(dst_rect->left, dst_rect->top, int64_t(dst_rect->right) - 1,
                                      int64_t(dst_rect->bottom) - 1);
    ZoomMapping m = {sx, sy, tx, ty, 0, 0};
    return zoom_resample(&src_pic, a, &dst_pic, b, &m, kernel, kernel);
}

ZoomStatus zoom_image(const ZoomImage* src, ZoomImage* dst, int mode) {
    if (src == nullptr || dst == nullptr) return ZOOM_DONE;
    // Equal sizes copy bytes without filtering, so mode is not checked on this path.
    if (src->width == dst->width && src->height == dst->height) {
        if (src == dst) return ZOOM_DONE;
        if (src->width <= 0 || src->height <= 0 || src->pixels == nullptr || dst->pixels == nullptr)
            return ZOOM_DONE;
        const size_t width = size_t(src->width);
        // A row_bytes of at least width implies a forward stride. For height 3, row_bytes 16 and
        // width 10, the copy is 2*16+10=42 bytes, and memmove tolerates overlap.
        if (src->row_bytes == dst->row_bytes && src->row_bytes >= src->width) {
            // One block, ending at the last pixel rather than the last row's
            // padding, which the caller's memory need not have.
            const size_t bytes = size_t(src->height - 1) * size_t(src->row_bytes) + width;
            std::memmove(dst->pixels, src->pixels, bytes);
        } else {
            // Differing or negative strides are copied row by row, width bytes each.
            for (int32_t y = 0; y < src->height; y++) {
                std::memmove(dst->pixels + ptrdiff_t(y) * dst->row_bytes,
                             src->pixels + ptrdiff_t(y) * src->row_bytes, width);
            }
        }
        return ZOOM_DONE;
    }
    const FilterKernel* kernel = filter_for_mode(mode);
    if (kernel == nullptr) return ZOOM_DONE;
    const PicRef src_pic = pic_ref_1(src);
    const PicRef dst_pic = pic_ref_1(dst);
    // A width of 0 gives x1=-1 and nx=0, which zoom_windows rejects.
    return zoom_windows(&src_pic, window_make(0, 0, int64_t(src->width) - 1, int64_t(src->height) - 1),
                        &dst_pic, window_make(0, 0, int64_t(dst->width) - 1, int64_t(dst->height) - 1),
                        kernel, kernel);
}
