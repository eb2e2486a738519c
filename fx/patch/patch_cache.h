// The pictures the effect keeps of the last two pictures it processed, from
// which "Frame Cache" and "Field Cache" take their patches.
#pragma once

#include <cstdint>

#include "patch_picture.h"

struct CacheEntry {
    PatchPicturePtr picture;  // none when the picture that a key asks for is not there
    int32_t index = -1;       // the picture index it belongs to
    int32_t field = -1;       // the field it came from; -1 for none
};

// At most two entries, newest first.
class PatchCache {
public:
    int32_t Count() const { return mCount; }
    // Entry 0 is the newest, entry 1 the one before.
    const CacheEntry& Entry(int32_t i) const { return mEntries[i]; }
    // Index of the newest entry, -1 when empty.
    int32_t NewestIndex() const { return mCount > 0 ? mEntries[0].index : -1; }

    // Makes room at the front: with two entries the older one is removed, and
    // its picture returned so that its memory can serve again.
    PatchPicturePtr MakeRoom();
    // Inserts at the front; MakeRoom first.
    void PushFront(CacheEntry entry);
    void Clear();

private:
    CacheEntry mEntries[2];
    int32_t mCount = 0;
};
