// A clip held in memory.
#include "clip.h"

#include "error.h"

namespace avxhost {

// The read counts are sized from frames before its elements are moved out below, so each frame
// starts with a count of zero.
MemoryClip::MemoryClip(std::vector<Picture> frames, Rational rate, int fieldOrder)
    : mRate(rate), mFieldOrder(fieldOrder), mReads(frames.size(), 0) {
    for (auto& f : frames) mFrames.push_back(std::make_shared<const Picture>(std::move(f)));
}

// The size comes from the first frame, and an empty clip reports 0 by 0.
int MemoryClip::Width() const { return mFrames.empty() ? 0 : mFrames[0]->width; }
int MemoryClip::Height() const { return mFrames.empty() ? 0 : mFrames[0]->height; }
int MemoryClip::FrameCount() const { return static_cast<int>(mFrames.size()); }

std::shared_ptr<const Picture> MemoryClip::Frame(int n) {
    if (n < 0 || n >= FrameCount())
        throw Error("frame " + std::to_string(n) + " is outside the clip (0 to " +
                    std::to_string(FrameCount() - 1) + ")");
    // Only requests in range are counted, because an index outside the clip throws first.
    mReads[static_cast<size_t>(n)]++;
    return mFrames[static_cast<size_t>(n)];
}

}  // namespace avxhost
