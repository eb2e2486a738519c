// When the working frame cannot be had: the host hears error 7 and nothing
// changes. The test program's allocator refuses any block larger than a
// picture while `gRefuseAbove` is set; everything else is plain malloc.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "flicker_test_support.h"

// This program's new and delete are malloc and free throughout, which the
// compiler cannot see when it pairs them up.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
size_t gRefuseAbove = 0;  // 0: refuse nothing
}

static void* Allocate(size_t size) {
    if (gRefuseAbove != 0 && size > gRefuseAbove) return nullptr;
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new(size_t size) {
    if (void* p = Allocate(size)) return p;
    throw std::bad_alloc();
}
void* operator new[](size_t size) {
    if (void* p = Allocate(size)) return p;
    throw std::bad_alloc();
}
void* operator new(size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

using avxhost::Picture;
using avxhost::Value;
using flicker_test::ClipOf;
using flicker_test::Grey;
using flicker_test::MakePicture;
using flicker_test::MakeSteadon;
using flicker_test::Record;

constexpr int kW = 64, kH = 48;
const size_t kPictureBytes = static_cast<size_t>(kW) * kH * 4;

struct Refusing {
    Refusing() { gRefuseAbove = kPictureBytes; }
    ~Refusing() { gRefuseAbove = 0; }
};

TEST(SteadonOutOfMemory, NoMemoryForAModelOrAnInstanceGivesNull) {
    std::unique_ptr<avxModel_v1> steadon(NewFlickerModel(1)), quiverel(NewFlickerModel(0));
    ASSERT_NE(steadon, nullptr);
    ASSERT_NE(quiverel, nullptr);
    avxModel_v1* model = reinterpret_cast<avxModel_v1*>(1);
    avxInstance_v1* instances[2] = {reinterpret_cast<avxInstance_v1*>(1), reinterpret_cast<avxInstance_v1*>(1)};
    gRefuseAbove = 1;  // nothing but single bytes
    model = NewFlickerModel(1);
    instances[0] = steadon->NewInstance();
    instances[1] = quiverel->NewInstance();
    gRefuseAbove = 0;
    EXPECT_EQ(model, nullptr);
    EXPECT_EQ(instances[0], nullptr);
    EXPECT_EQ(instances[1], nullptr);
}

TEST(SteadonOutOfMemory, TakingTheReferenceChangesNothing) {
    auto fx = MakeSteadon();
    const std::vector<uint8_t> before = Record("Light=(1,2,3) Dark=(4,5,6) ChromaPos=(7,8) ChromaNeg=(-9,-10)");
    fx->SetInstanceData(before);
    fx->AttachClip("input", ClipOf({MakePicture(kW, kH, [](int x, int) { return Grey(x + 20); })}));
    avxhost::UIResult ui;
    {
        Refusing refusing;
        ui = fx->ShowUI({});
    }
    EXPECT_FALSE(ui.ok);
    EXPECT_TRUE(ui.dialogs.empty());
    EXPECT_EQ(fx->LastError(), 7);
    EXPECT_EQ(fx->InstanceData(), before);
}

TEST(SteadonOutOfMemory, TheChromaFormFailsTheFrame) {
    auto fx = MakeSteadon();
    fx->SetInstanceData(Record("Light=(1606,1606,1606) Dark=(0,0,0) ChromaPos=(100,100) ChromaNeg=(-100,-100)"));
    fx->SetValue("doChroma", Value::Flag(true));
    fx->AttachClip("input", ClipOf(std::vector<Picture>(2, MakePicture(kW, kH, [](int x, int) { return Grey(x + 20); }))));
    Picture out;
    fx->Render(0, out);  // the host's own pictures are made here, outside the refusal
    bool failed = false;
    {
        Refusing refusing;
        try {
            fx->Render(1, out);
        } catch (const avxhost::EffectFailed& e) {
            failed = true;
            EXPECT_EQ(e.errorCode, 7);
        }
    }
    EXPECT_TRUE(failed);
    // With the memory back, the next frame is corrected again.
    EXPECT_NO_THROW(fx->Render(1, out));
}

}  // namespace
