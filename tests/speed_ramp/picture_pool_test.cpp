#include <gtest/gtest.h>

#include <vector>

#include "picture_pool.h"

namespace {

TEST(PicturePool, ReusesOnlyPicturesNoOneHolds) {
    TempixPicturePool pool;
    TempixImagePtr a = pool.Take(8, 4);
    const uint8_t* memory = a->pixels.data();
    TempixImagePtr b = pool.Take(8, 4);
    EXPECT_NE(a, b);  // a is still held
    a.reset();
    TempixImagePtr c = pool.Take(8, 4);
    EXPECT_EQ(c->pixels.data(), memory);  // the same memory again
    TempixImagePtr mask = pool.Take(8, 4, 1);
    EXPECT_EQ(mask->bytesPerPixel, 1);
    EXPECT_EQ(mask->rowBytes, 8);
    EXPECT_NE(mask, c);
}

TEST(PicturePool, StaysSmall) {
    TempixPicturePool pool;
    std::vector<TempixImagePtr> held;
    for (int i = 0; i < 20; i++) held.push_back(pool.Take(4, 4));  // beyond the pool: still pictures
    for (const auto& p : held) EXPECT_EQ(p->pixels.size(), 64u);
    held.clear();
    TempixImagePtr bigger = pool.Take(16, 16);  // replaces one of another size
    EXPECT_EQ(bigger->pixels.size(), 1024u);
}

}  // namespace
