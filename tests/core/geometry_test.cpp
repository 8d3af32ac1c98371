/*
 * Pins down the edge rules of Rect: the origin edges belong to it and the far edges do not,
 * equality has no tolerance, and rectangles that share just an edge do not overlap.
 */
#include "core/geometry.h"

#include <gtest/gtest.h>

namespace pilvo {
namespace {

TEST(RectTest, ContainsIsHalfOpen) {
    const Rect rect(10, 20, 30, 40);
    EXPECT_TRUE(rect.contains({10, 20}));
    // The excluded corner is (10 + 30, 20 + 40) = (40, 60), so this point is barely inside on both
    // axes.
    EXPECT_TRUE(rect.contains({39.999, 59.999}));
    EXPECT_FALSE(rect.contains({40, 30}));
    EXPECT_FALSE(rect.contains({20, 60}));
    EXPECT_FALSE(rect.contains({9.999, 30}));
    EXPECT_FALSE(Rect(0, 0, 0, 0).contains({0, 0}));
}

TEST(RectTest, EqualityIsExact) {
    EXPECT_EQ(Rect(0, 0, 1, 1), Rect(0, 0, 1, 1));
    EXPECT_NE(Rect(0, 0, 1, 1), Rect(0, 0, 1, 1.0000000001));
}

TEST(RectTest, IntersectionOfTouchingRectanglesIsEmpty) {
    const Rect a(0, 0, 10, 10);
    EXPECT_TRUE(a.intersection(Rect(10, 0, 5, 5)).isEmpty());
    EXPECT_FALSE(a.intersects(Rect(10, 0, 5, 5)));
    EXPECT_EQ(a.intersection(Rect(5, 5, 10, 10)), Rect(5, 5, 5, 5));
}

} // namespace
} // namespace pilvo
