// Target and source in pixels, and the feathers around them.
#include <gtest/gtest.h>

#include "patch_geometry.h"

namespace {

bool Same(const ZoomRect& a, const ZoomRect& b) {
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

TEST(SpeckloGeometry, TargetInPixelsTruncatesAndPutsCornersInOrder) {
    struct Case {
        double t[4];
        ZoomRect want;  // top, left, bottom, right
    } cases[] = {
        {{-0.25, -0.25, 0.25, 0.25}, {8, 10, 24, 30}},
        // The default: (0.5 - 0.101) 40 = 15.96, (0.5 + 0.101) 40 = 24.04,
        // (0.5 - 0.121) 32 = 12.13, (0.5 + 0.121) 32 = 19.87.
        {{-0.101, -0.121, 0.101, 0.121}, {12, 15, 19, 24}},
        // Inverted corners.
        {{0.25, 0.25, -0.25, -0.25}, {8, 10, 24, 30}},
        // Past the left edge: (0.5 - 0.75) 40 = -10.
        {{-0.75, -0.5, 0.0, 0.0}, {0, -10, 16, 20}},
        // Huge values are held half a picture beyond the edges.
        {{-1e300, -1e300, 1e300, 1e300}, {-16, -20, 48, 60}},
        {{1e18, 1e18, 2e18, 2e18}, {48, 60, 48, 60}},
    };
    for (const Case& c : cases) {
        ZoomRect r = target_in_pixels(c.t, 40, 32);
        EXPECT_TRUE(Same(r, c.want)) << c.t[0] << " " << c.t[1] << " " << c.t[2] << " " << c.t[3] << " -> " << r.top
                                     << " " << r.left << " " << r.bottom << " " << r.right;
    }
}

TEST(SpeckloGeometry, SourceAreaShrinksWithSizeAndMovesAgainstTheShifts) {
    const ZoomRect t{8, 10, 24, 30};  // 20 x 16
    // Size 120: 20 * 1.2 = 24, hx = 2; 16 * 1.2 = 19.2, hy = 1.6.
    SizeChange c = size_change(t, 1.2f);
    EXPECT_FLOAT_EQ(c.hx, 2.0f);
    EXPECT_FLOAT_EQ(c.hy, 1.6f);
    SourceArea s = source_area(t, c, 3.0, 1.0);
    EXPECT_DOUBLE_EQ(s.x0, 10 + 2.0 - 3.0);
    EXPECT_DOUBLE_EQ(s.x1, 30 - 2.0 - 3.0);
    EXPECT_NEAR(s.y0, 8 + 1.6 + 1.0, 1e-6);
    EXPECT_NEAR(s.y1, 24 - 1.6 + 1.0, 1e-6);
    EXPECT_TRUE(Same(source_pixels(s), ZoomRect{10, 9, 24, 25}));
    // Negative coordinates floor away from zero.
    SourceArea neg;
    neg.x0 = -2.5;
    neg.y0 = -0.25;
    neg.x1 = 3.2;
    neg.y1 = 4.0;
    EXPECT_TRUE(Same(source_pixels(neg), ZoomRect{-1, -3, 4, 4}));
}

TEST(SpeckloGeometry, FeathersFollowTheTargetsShape) {
    const ZoomRect wide{0, 0, 10, 40};  // half extents 20 and 5
    Feathers f = patch_feathers(20, false, false, wide);
    EXPECT_EQ(f.h, 20);
    EXPECT_EQ(f.v, 20);
    f = patch_feathers(21, false, true, wide);  // fields: down halved
    EXPECT_EQ(f.h, 21);
    EXPECT_EQ(f.v, 10);
    // Ellipse: e = 20 / 2 + 1 = 11; across 11 * 20/5 = 44, down 11 * 1.
    f = patch_feathers(20, true, false, wide);
    EXPECT_EQ(f.h, 44);
    EXPECT_EQ(f.v, 11);
    // A target one pixel high has a half height of 0.5: 1 * 20 / 0.5 = 40.
    f = patch_feathers(0, true, false, ZoomRect{0, 0, 1, 40});
    EXPECT_EQ(f.h, 40);
    EXPECT_EQ(f.v, 1);
}

}  // namespace
