/*
 * Holds up to mCapacity pictures keyed by frame number under one mutex, stamping each use with a
 * rising counter. Put moves the entry with the oldest stamp into a short spares list. Spare hands
 * a spare back only once the cache holds its last reference.
 */
#include "frame_cache.h"

#include <algorithm>

namespace avxhost {

FrameCache::FrameCache(size_t frameBytes) {
    // The spares count against the byte budget as well.
    size_t fit = frameBytes > 0 ? kMostBytes / frameBytes : kMostFrames;
    fit = fit > kMostSpares ? fit - kMostSpares : 0;
    // At least 2 entries even for huge frames, and never more than kMostFrames.
    mCapacity = static_cast<int>(std::clamp<size_t>(fit, 2, kMostFrames));
}

bool FrameCache::Holds(int n) const {
    std::lock_guard<std::mutex> lock(mMutex);
    for (const Entry& e : mEntries)
        if (e.n == n)
            return true;
    return false;
}

std::shared_ptr<const Picture> FrameCache::Find(int n) {
    std::lock_guard<std::mutex> lock(mMutex);
    for (Entry& e : mEntries) {
        if (e.n == n) {
            e.lastUse = ++mClock;
            return e.picture;
        }
    }
    return nullptr;
}

void FrameCache::Put(int n, std::shared_ptr<Picture> picture) {
    std::lock_guard<std::mutex> lock(mMutex);
    for (Entry& e : mEntries) {
        if (e.n == n) {
            // Storing frame n again replaces its picture, so each frame number has at most one
            // entry.
            e.picture = std::move(picture);
            e.lastUse = ++mClock;
            return;
        }
    }
    if (static_cast<int>(mEntries.size()) >= mCapacity) {
        auto oldest = std::min_element(mEntries.begin(), mEntries.end(),
                                       [](const Entry& a, const Entry& b) { return a.lastUse < b.lastUse; });
        // With kMostSpares already kept, the earliest evicted spare is dropped.
        if (mSpares.size() >= kMostSpares)
            mSpares.erase(mSpares.begin());
        mSpares.push_back(std::move(oldest->picture));
        mEntries.erase(oldest);
    }
    mEntries.push_back({n, std::move(picture), ++mClock});
}

std::shared_ptr<Picture> FrameCache::Spare() {
    std::lock_guard<std::mutex> lock(mMutex);
    for (auto it = mSpares.begin(); it != mSpares.end(); ++it) {
        // A count of one means only this list holds the picture, so no caller can still be reading
        // it.
        if (it->use_count() == 1) {
            std::shared_ptr<Picture> spare = std::move(*it);
            mSpares.erase(it);
            return spare;
        }
    }
    return nullptr;
}

}  // namespace avxhost
