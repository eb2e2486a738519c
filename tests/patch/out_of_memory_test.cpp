// When a picture's memory cannot be had: the three messages, a picture that
// is still written, and a cache that keeps what it can. The allocator of
// this test program fails on request, for allocations of one picture's size.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "specklo_test_support.h"

namespace {

// Allocations of exactly this many bytes are counted; the one that brings
// the count to `failAt` throws.
size_t gWatchedSize = 0;
int gFailAt = 0;
int gSeen = 0;

void* Allocate(size_t size) {
    if (gWatchedSize != 0 && size == gWatchedSize && ++gSeen == gFailAt) throw std::bad_alloc();
    void* p = std::malloc(size ? size : 1);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}

}  // namespace

void* operator new(size_t size) { return Allocate(size); }
void* operator new[](size_t size) { return Allocate(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

using namespace specklo_test;

constexpr size_t kPictureBytes = 40 * 32 * 4;

// Fails the n-th allocation of a 40 x 32 picture made from now on.
struct FailPicture {
    explicit FailPicture(int n) {
        gSeen = 0;
        gFailAt = n;
        gWatchedSize = kPictureBytes;
    }
    ~FailPicture() { gWatchedSize = 0; }
};

TEST(SpeckloOutOfMemory, ACopyForTheCacheThatCannotBeMade) {
    Keyed s = KeyedEffect(8, {}, kSourceFieldCache);
    Render(*s.fx, 0);
    avxhost::Picture out(40, 32);  // sized, so that the host takes no memory for it
    {
        FailPicture fail(1);
        s.fx->Render(1, out);
    }
    EXPECT_TRUE(Contains(s.fx->Console(), "OUT OF MEMORY IN PushImage()\n"));
    EXPECT_TRUE(Matches(out, [](int x, int y) { return Encoded(1, x, y); }));
    const PatchCache& cache = InstanceOf(*s.fx)->Cache();
    ASSERT_EQ(cache.Count(), 1);
    EXPECT_EQ(cache.Entry(0).index, 0);
}

TEST(SpeckloOutOfMemory, APatchWhoseWorkPicturesCannotBeMadeFails) {
    Keyed s = KeyedEffect(8, {3}, kSourceFieldCache);
    for (int n = 0; n < 3; n++) Render(*s.fx, n);
    avxhost::Picture out(40, 32);  // sized, so that the host takes no memory for it
    {
        FailPicture fail(1);
        s.fx->Render(3, out);
    }
    EXPECT_TRUE(Contains(s.fx->Console(), "OUT OF MEMORY IN ApplyPatch()\n"));
    // Nothing blended; the key failed, so the picture is not cached.
    EXPECT_TRUE(Matches(out, [](int x, int y) { return Encoded(3, x, y); }));
    EXPECT_EQ(InstanceOf(*s.fx)->LastPatched(), -1);
    EXPECT_EQ(InstanceOf(*s.fx)->Cache().Entry(0).index, 2);
    // Memory back: the next key patches from the cache it has.
    Keyed again = KeyedEffect(8, {3}, kSourceFieldCache);
    for (int n = 0; n < 4; n++) out = Render(*again.fx, n);
    EXPECT_TRUE(Matches(out, [](int x, int y) { return Encoded(InTarget(x, y) ? 2 : 3, x, y); }));
}

TEST(SpeckloOutOfMemory, AHeldCopyThatCannotBeMadeStillCountsAsPatched) {
    Keyed s = KeyedEffect(8, {3}, kSourceFieldCache);
    for (int n = 0; n < 3; n++) Render(*s.fx, n);
    avxhost::Picture out(40, 32);  // sized, so that the host takes no memory for it
    {
        // The two work pictures of the patch, then the held copy.
        FailPicture fail(3);
        s.fx->Render(3, out);
    }
    EXPECT_TRUE(Contains(s.fx->Console(), "OUT OF MEMORY IN DoPatch()\n"));
    EXPECT_TRUE(Matches(out, [](int x, int y) { return Encoded(InTarget(x, y) ? 2 : 3, x, y); }));
    EXPECT_EQ(InstanceOf(*s.fx)->LastPatched(), 3);
    EXPECT_FALSE(InstanceOf(*s.fx)->HoldsCopy());
}

}  // namespace
