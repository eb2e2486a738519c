// One patch: the feathers, the field compensation, the matte, the zoom of
// the source into the target and the blend through the matte.
#include "specklo.h"

#include <cmath>
#include <new>
#include <utility>

#include "blend.h"
#include "matte.h"

bool Specklo::DoPatch(int32_t index, PatchRequest request) {
    try {
        ZoomRect& t = request.target;
        SourceArea& s = request.source;
        // A target or source of no area has nothing to cover; tested before
        // the feathers, which divide by the target's extents.
        if (area_of(t) == 0 || area_of(request.sourcePixels) == 0) {
            mLastPatched = index;
            return true;
        }
        const int32_t feather = mFeather < 0 ? 0 : (mFeather > 128 ? 128 : mFeather);
        const Feathers f = patch_feathers(feather, mEllipse, mFields, t);

        // The source widens with the target, by the feathers at the source's scale.
        s.x0 -= f.h / request.scaleX;
        s.x1 += f.h / request.scaleX;
        s.y0 -= f.v / request.scaleY;
        s.y1 += f.v / request.scaleY;

        // A field taken from the other field lies half a line up or down.
        const CacheEntry& entry = request.entry;
        if (mFields && mFieldComp && entry.field != -1 && entry.field != GetField() &&
            mSource == kSourceFieldCache) {
            const double shift = GetField() == GetFieldTopness() ? -0.5 : 0.5;
            s.y0 += shift;
            s.y1 += shift;
        }

        request.sourcePixels = source_pixels(s);
        t.left -= f.h;
        t.right += f.h;
        t.top -= f.v;
        t.bottom += f.v;

        if (!ApplyPatch(*request.output, s, request.sourcePixels, t, f, entry)) {
            mLastPatched = -1;
            return false;
        }
        if (mLastPatched != index) {
            // The picture as patched waits here for the next picture in
            // sequence, which takes it into the cache.
            PatchPicturePtr earlier = std::move(mHeld);
            ReleaseHeld();
            mLastPatched = index;
            mHeld = copy_picture(*request.output, std::move(earlier));
            mHeldField = GetField();
            mHeldIndex = index;
        }
        return true;
    } catch (const std::bad_alloc&) {
        ConsolePrintf("OUT OF MEMORY IN DoPatch()\n");
        mLastPatched = index;
        return true;
    }
}

bool Specklo::PrepareWorkPictures(const PatchPicture& source, const PatchPicture& output) {
    try {
        mWorkSource = blank_picture(source.width, source.height, std::move(mWorkSource));
        mWorkTarget = blank_picture(output.width, output.height, std::move(mWorkTarget));
        return true;
    } catch (const std::bad_alloc&) {
        mWorkSource.reset();
        mWorkTarget.reset();
        return false;
    }
}

bool Specklo::ApplyPatch(PatchPicture& output, const SourceArea& source, const ZoomRect& sourcePixels,
                         const ZoomRect& target, Feathers feathers, const CacheEntry& entry) {
    // Without the cached picture the key asks for, the output stands in as
    // the source and the target shows inverted.
    const PatchPicture& from = entry.picture ? *entry.picture : output;
    if (!PrepareWorkPictures(from, output)) {
        ConsolePrintf("OUT OF MEMORY IN ApplyPatch()\n");
        return false;
    }
    // C and D: only what the zoom reads of the source (the source pixels)
    // and what the blend reads of the output (the target) are copied.
    PatchPicture& c = *mWorkSource;
    PatchPicture& d = *mWorkTarget;
    copy_area(from, c, sourcePixels);
    copy_area(output, d, target);
    build_matte(c, sourcePixels, feathers.h, feathers.v, mEllipse);

    // The outer edges of the source land on the outer edges of the target.
    const double sx = std::abs(target.right - target.left) / (source.x1 - source.x0);
    const double sy = std::abs(target.bottom - target.top) / (source.y1 - source.y0);
    const double tx = target.left - 0.5 - (source.x0 - 0.5) * sx;
    const double ty = target.top - 0.5 - (source.y0 - 0.5) * sy;
    if (zoom_rect(&c, &sourcePixels, &d, &target, sx, sy, tx, ty, 2) == ZOOM_NO_MEMORY) {
        ConsolePrintf("OUT OF MEMORY IN ApplyPatch()\n");
        return false;
    }

    const bool fromPicture = entry.picture != nullptr;
    if (fromPicture) blend_patch(output, d, target);
    else invert_target(output, d, target);
    return fromPicture;
}
