// The decoded frames a clip keeps at hand for requests out of order: a few
// dozen at most and a bounded number of bytes, the least recently used going
// first. Pictures it lets go of are reused for later frames once no one else
// holds them, which spares an allocation and a clear of a whole frame. Safe
// to use from the clip's caller and its reading-ahead thread at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "picture.h"

namespace avxhost {

class FrameCache {
public:
    static constexpr int kMostFrames = 32;
    static constexpr size_t kMostBytes = size_t(128) << 20;

    explicit FrameCache(size_t frameBytes);

    int Capacity() const { return mCapacity; }
    // Frame n if held (and now the most recently used), else null.
    std::shared_ptr<const Picture> Find(int n);
    // Whether frame n is held, without counting as a use.
    bool Holds(int n) const;
    void Put(int n, std::shared_ptr<Picture> picture);
    // A picture to decode into that no one else holds; null when there is none.
    std::shared_ptr<Picture> Spare();

private:
    struct Entry {
        int n;
        std::shared_ptr<Picture> picture;
        uint64_t lastUse;
    };
    static constexpr size_t kMostSpares = 2;

    mutable std::mutex mMutex;
    int mCapacity;
    uint64_t mClock = 0;
    std::vector<Entry> mEntries;  // a few dozen: a linear search is quick enough
    std::vector<std::shared_ptr<Picture>> mSpares;
};

}  // namespace avxhost
