// One picture: copy the input to the output, keep the cache, and cover the
// target of every key on this picture with its source.
#include "specklo.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include "image_ref.h"
#include "outline.h"

namespace {

// The input copied to the output, in one block when the rows lie alike.
void copy_input(const ImageRef& input, const ImageRef& output) {
    const size_t rowBytes = static_cast<size_t>(output.width) * 4;
    if (input.rowBytes == output.rowBytes && static_cast<size_t>(output.rowBytes) == rowBytes) {
        std::memcpy(output.pixels, input.pixels, rowBytes * output.height);
        return;
    }
    for (int32_t y = 0; y < output.height; y++) std::memcpy(output.Row(y), input.Row(y), rowBytes);
}

}  // namespace

int32_t Specklo::PictureIndex() {
    const int32_t frame = GetCurrentFrame();
    if (!mFields) return frame;
    return 2 * frame + (GetField() != GetFieldDominance() ? 1 : 0);
}

CacheEntry Specklo::CachedPicture(int32_t slot, int32_t wanted, const PatchPicture& like) const {
    if (slot < mCache.Count()) {
        const CacheEntry& entry = mCache.Entry(slot);
        // The two fields of a frame with an odd number of lines differ by a
        // line; any other difference is a picture of another size.
        const PatchPicture* p = entry.picture.get();
        const bool sameSize = p != nullptr && p->width == like.width &&
                              (p->height == like.height || (mFields && std::abs(p->height - like.height) == 1));
        if (entry.index == wanted && sameSize) return entry;
    }
    return CacheEntry();
}

bool Specklo::Execute(const avxBounds*) {
    // 1. Pictures.
    const ImageRef input1(GetInput(0));
    const ImageRef input2(GetInput(1));
    const ImageRef output(GetOutput(0));
    if (output.Empty()) {
        ConsolePrintf("Specklo: the host gave no output picture\n");
        return false;
    }

    // 2. Field work.
    mFields = GetVideoType() != avxVideoProgressive && GetFieldMode() == avxFieldModeFields;

    // 3. The target in pixels.
    ZoomRect target = target_in_pixels(mTarget, output.width, output.height);

    // 4. Scale and offsets.
    float scale = 1.0f;
    double dx = 0.0, dy = 0.0;
    if (mMatch) {
        scale = static_cast<float>(mSize * 0.01);
        if (mSource == kSourceCurrent) {
            dx = mHShift * 0.01 * output.width;
            dy = mVShift * 0.01 * output.height;
        } else {
            dx = mHShift;
            dy = mFields ? mVShift / 2 : mVShift;
        }
    }

    // 5. Where this picture is.
    const int32_t index = PictureIndex();
    const int32_t length = mFields ? 2 * GetTotalFrames() : GetTotalFrames();
    const int32_t step = mFields ? 2 : 1;
    const int32_t half = (length / (2 * step)) * step;

    // 6. The input used, copied to the output.
    const bool second = GetInstanceType() == 0 || index >= half;
    const ImageRef& input = second ? input2 : input1;
    const char* inputName = second ? "Input 2" : "Input 1";
    if (input.Empty()) {
        ConsolePrintf("Specklo: the host gave no picture for \"%s\"\n", inputName);
        return false;
    }
    if (input.width != output.width || input.height != output.height) {
        ConsolePrintf("Specklo: \"%s\" is %dx%d but the output is %dx%d\n", inputName, input.width,
                      input.height, output.width, output.height);
        return false;
    }
    copy_input(input, output);
    PatchPicturePtr inputPicture = picture_of(input);
    PatchPicturePtr outputPicture = picture_of(output);

    // 7. The source area.
    SizeChange change = size_change(target, scale);
    SourceArea source = source_area(target, change, dx, dy);
    ZoomRect sourcePixels = source_pixels(source);

    // 8. Cache upkeep: going back empties it; the next picture in sequence
    // takes the held copy of the last patched one.
    if (index < mLastIndex) {
        mCache.Clear();
        mLastIndex = -1;
    }
    if (index == mLastIndex + 1 && mHeld) {
        // Under the index it was patched at: after a jump forward the held
        // copy is not the picture just before this one.
        mCache.MakeRoom();
        CacheEntry entry;
        entry.picture = std::move(mHeld);
        entry.index = mHeldIndex;
        entry.field = mHeldField;
        mCache.PushFront(std::move(entry));
        ReleaseHeld();
    }
    const bool inSequence = index == mLastIndex + 1;

    // 9. The keys on this picture.
    bool done = false, ok = false;
    const bool bound = mSizeParam != nullptr && mSourceParam != nullptr && mBypassParam != nullptr;
    const int32_t keys = bound ? mSizeParam->GetNumKeys() : 0;
    for (int32_t i = 0; i < keys; i++) {
        const double t = mSourceParam->GetKeyTime(i);
        if (static_cast<int32_t>((length - 1) * t + 0.5) != index) continue;

        int32_t src = mSourceParam->GetValue(t);
        if (!mFields && src == kSourceFrameCache) src = kSourceFieldCache;
        const bool bypassed = mBypassParam->GetValue(t);
        if (!(index > 0 || src == kSourceCurrent)) continue;
        // A bypassed key patches only while the pictures come in sequence.
        if (bypassed && !(index > 0 && index < length - 1 && inSequence)) {
            done = ok = true;
            continue;
        }

        CacheEntry entry;
        if (src == kSourceCurrent) {
            const double cdx = mHShift * 0.01 * output.width;
            const double cdy = mVShift * 0.01 * output.height;
            if (cdx != dx || cdy != dy) {
                ConsolePrintf("Course offsets rewritten! xoffset=%g yoffset=%g\n", cdx, cdy);
                source = source_area(target, change, cdx, cdy);
                sourcePixels = source_pixels(source);
            }
            entry.picture = inputPicture;
            entry.index = index;
            entry.field = GetField();
        } else if (src == kSourceFieldCache) {
            if (index == 0) {
                done = ok = true;
                continue;
            }
            entry = CachedPicture(0, index - 1, *inputPicture);
        } else if (src == kSourceFrameCache) {
            if (index < 2) {
                done = ok = true;
                continue;
            }
            entry = CachedPicture(1, index - 2, *inputPicture);
        }

        PatchRequest request;
        request.output = outputPicture.get();
        request.source = source;
        request.sourcePixels = sourcePixels;
        request.target = target;
        request.scaleX = request.scaleY = scale;
        request.entry = std::move(entry);
        ok = DoPatch(index, std::move(request));
        done = true;
    }

    // 10. Without a good patch no held copy stands for this picture.
    if (!ok) mLastPatched = -1;

    // 11. An unpatched picture is cached at once; a patched one waits as the
    // held copy. A failed key leaves nothing to trust but its neighbours.
    if (!done || ok) {
        const int32_t newest = mCache.NewestIndex();
        if ((!mHeld || newest >= index) && newest != index) {
            PushImage(*inputPicture, index, GetField());
            ReleaseHeld();
        }
    } else if (index != mLastIndex && index != mLastIndex + 1) {
        mCache.Clear();
    }

    // 12. The guide outline of the source area, while the user works on a
    // picture by itself.
    if (index != 0 && mMatch && mSource == kSourceCurrent && !inSequence)
        draw_outline(*outputPicture, sourcePixels);

    // 13. What comes next is judged against this picture.
    mLastIndex = index;
    return !Aborted();
}
