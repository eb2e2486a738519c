// The Specklo instance: one use of the dirt patcher. It holds the bound
// parameter fields, the cache of the last pictures processed, the copy of
// the last patched picture held until the next picture comes, and the
// work pictures of a patch.
#pragma once

#include <cstdint>

#include "avx.h"
#include "patch_cache.h"
#include "patch_geometry.h"
#include "patch_picture.h"

// What Execute hands to DoPatch for one key.
struct PatchRequest {
    PatchPicture* output = nullptr;
    SourceArea source;       // where the patch comes from, in pixels
    ZoomRect sourcePixels;   // the whole pixels of `source`
    ZoomRect target;         // where it goes (bottom and right exclusive)
    float scaleX = 1.0f, scaleY = 1.0f;
    CacheEntry entry;        // the picture it comes from
};

// "Source" list entries.
enum SpeckloSource : int32_t {
    kSourceFrameCache = 0,
    kSourceFieldCache = 1,
    kSourceCurrent = 2,
};

class Specklo : public avxInstance_v1 {
public:
    Specklo();
    ~Specklo() override;

    bool Execute(const avxBounds* bounds) override;
    bool DefineParameters() override;
    bool ShowUIWindow(const avxBounds* bounds) override;

    // Adds a copy of `picture` to the front of the cache.
    void PushImage(const PatchPicture& picture, int32_t index, int32_t field);
    // Prepares one patch and applies it; true on success.
    bool DoPatch(int32_t index, PatchRequest request);
    // Builds the matte, scales the source into the target and blends it in;
    // true when it blended from a source picture.
    bool ApplyPatch(PatchPicture& output, const SourceArea& source, const ZoomRect& sourcePixels,
                    const ZoomRect& target, Feathers feathers, const CacheEntry& entry);

    // What tests look at.
    const PatchCache& Cache() const { return mCache; }
    bool HoldsCopy() const { return mHeld != nullptr; }
    int32_t HeldIndex() const { return mHeldIndex; }
    int32_t LastPatched() const { return mLastPatched; }
    int32_t LastIndex() const { return mLastIndex; }

private:
    // Bound parameter fields; their values at construction are the defaults.
    double mHShift = 0.0;
    double mVShift = 0.0;
    double mSize = 100.0;
    double mTarget[4] = {-0.101, -0.121, 0.101, 0.121};
    int32_t mFeather = 0;
    int32_t mSource = kSourceFrameCache;
    bool mBypass = true;
    bool mMatch = false;
    bool mFieldComp = true;
    bool mEllipse = true;

    // The picture index: the frame, or on fields twice the frame plus one
    // for the second field, so that consecutive fields count on by one.
    int32_t PictureIndex();
    // Cache entry `slot` (0 the newest) when it holds picture `wanted` at
    // the size of `like`; else an entry without a picture.
    CacheEntry CachedPicture(int32_t slot, int32_t wanted, const PatchPicture& like) const;
    void ReleaseHeld();
    // Copies of the source and the output for one patch, kept from one
    // patch to the next.
    bool PrepareWorkPictures(const PatchPicture& source, const PatchPicture& output);
    void DrawGuide(PatchPicture& output, const ZoomRect& sourcePixels);

    // The copy of the last patched picture, pushed into the cache when the
    // next picture in sequence comes.
    PatchPicturePtr mHeld;
    int32_t mLastPatched = -1;
    int32_t mLastIndex = -1;
    avxPNumber* mSizeParam = nullptr;
    avxPList* mSourceParam = nullptr;
    avxPBoolean* mBypassParam = nullptr;
    bool mFields = false;
    int32_t mHeldField = -1;
    // The picture index the held copy was patched at.
    int32_t mHeldIndex = -1;
    PatchCache mCache;

    PatchPicturePtr mWorkSource;  // C: the source with the matte in its alpha
    PatchPicturePtr mWorkTarget;  // D: the output with the scaled patch in the target
};
