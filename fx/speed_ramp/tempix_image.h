// A picture the effect owns: fetched fields, interpolated pictures and the
// motion mask. Shared by its holders (the plan, a frame cache, the instance)
// and freed when the last one lets go.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

struct TempixImage;
using TempixImagePtr = std::shared_ptr<TempixImage>;

// Leaves new bytes as they are: a picture about to be filled by the host or
// by a pixel loop is not cleared first.
template <class T>
struct UninitialisedAllocator : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = UninitialisedAllocator<U>;
    };
    UninitialisedAllocator() = default;
    template <class U>
    UninitialisedAllocator(const UninitialisedAllocator<U>&) {}
    template <class U>
    void construct(U* p) {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

using TempixPixels = std::vector<uint8_t, UninitialisedAllocator<uint8_t>>;

struct TempixImage {
    int32_t width = 0;
    int32_t height = 0;
    int32_t bytesPerPixel = 4;  // 4: blue, green, red, alpha; 1: a mask
    int32_t rowBytes = 0;
    TempixPixels pixels;

    // All zero bytes; throws std::bad_alloc when the memory is not there.
    static TempixImagePtr Make(int32_t width, int32_t height, int32_t bytesPerPixel = 4);
    // The same, for a picture whose every byte is written next.
    static TempixImagePtr MakeUncleared(int32_t width, int32_t height, int32_t bytesPerPixel = 4);

    uint8_t* Row(int32_t y) { return pixels.data() + static_cast<size_t>(y) * rowBytes; }
    const uint8_t* Row(int32_t y) const { return pixels.data() + static_cast<size_t>(y) * rowBytes; }
};
