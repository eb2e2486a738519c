/*
 * Keeps the newest two entries: PushFront shifts the front one back, discarding the oldest through
 * MakeRoom; MakeRoom can also hand back the older picture.
 */
#include "patch_cache.h"

#include <utility>

PatchPicturePtr PatchCache::MakeRoom() {
    if (mCount < 2) return nullptr;
    PatchPicturePtr older = std::move(mEntries[1].picture);
    mEntries[1] = CacheEntry();
    mCount = 1;
    return older;
}

void PatchCache::PushFront(CacheEntry entry) {
    if (mCount == 2) MakeRoom();
    mEntries[1] = std::move(mEntries[0]);
    mEntries[0] = std::move(entry);
    mCount++;
}

void PatchCache::Clear() {
    mEntries[0] = CacheEntry();
    mEntries[1] = CacheEntry();
    mCount = 0;
}
