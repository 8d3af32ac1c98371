/*
 * Checks that DockInputRegion::unite() builds from a list of rectangles the same QRegion that Qt
 * builds by adding them one at a time. Each row of the table runs as its own test, and
 * unitedByTheToolkit() supplies the expected region, so no resulting coordinates are written down.
 */
#include "dock/dock_input_region.h"

#include <gtest/gtest.h>

namespace pilvo {
namespace {

QRegion unitedByTheToolkit(const std::vector<QRect>& rects) {
    QRegion region;
    for (const QRect& rect : rects) {
        region += rect;
    }
    return region;
}

struct UnionCase {
    // Becomes part of the test's name, so it has to be unique in the table and made of letters,
    // digits and underscores.
    const char* name;
    std::vector<QRect> rects;
};

class DockInputRegionUnion : public testing::TestWithParam<UnionCase> {};

TEST_P(DockInputRegionUnion, GivesTheToolkitsOwnUnion) {
    const std::vector<QRect>& rects = GetParam().rects;
    const QRegion expected = unitedByTheToolkit(rects);
    const QRegion united = DockInputRegion::unite(rects);
    // An empty exclusive-or means that no point belongs to just one region. The checks after it
    // are stricter: the same points can be cut into rectangles in several ways, and the cut and
    // its order must match too.
    EXPECT_TRUE((united ^ expected).isEmpty()) << "the same points";
    EXPECT_EQ(united, expected) << "in the same form";
    const auto pieces = [](const QRegion& region) {
        return std::vector<QRect>(region.begin(), region.end());
    };
    EXPECT_EQ(pieces(united), pieces(expected));
}

// In the row of returning bands, y 0 to 9 and y 20 to 29 both span x 0 to 9, but the band between
// them also has x 20 to 29, so the two cannot be joined into one rectangle.
INSTANTIATE_TEST_SUITE_P(
    Shapes, DockInputRegionUnion,
    testing::Values(UnionCase{"nothing", {}},
                    UnionCase{"only_empty_rectangles", {QRect(5, 5, 0, 10), QRect(1, 1, 4, 0)}},
                    UnionCase{"one_rectangle", {QRect(3, 4, 20, 10)}},
                    UnionCase{"a_shelf_with_tiles_standing_on_it_and_over_its_ends",
                              {QRect(100, 60, 400, 40), QRect(90, 10, 60, 70), QRect(148, 0, 80, 80),
                               QRect(226, 20, 70, 60), QRect(440, 12, 68, 70)}},
                    UnionCase{"rectangles_that_only_touch_side_by_side_and_one_on_top_of_the_other",
                              {QRect(0, 0, 10, 10), QRect(10, 0, 10, 10), QRect(0, 10, 20, 5)}},
                    UnionCase{"a_rectangle_inside_another", {QRect(0, 0, 50, 50), QRect(10, 10, 5, 5)}},
                    UnionCase{"apart_with_a_gap_between", {QRect(0, 0, 10, 10), QRect(30, 5, 10, 10)}},
                    UnionCase{"bands_that_come_back_after_a_different_one",
                              {QRect(0, 0, 10, 30), QRect(20, 10, 10, 10), QRect(-5, 40, 3, 3)}},
                    UnionCase{"the_same_rectangle_twice_out_of_order",
                              {QRect(40, 2, 10, 8), QRect(0, 0, 10, 10), QRect(40, 2, 10, 8)}}),
    [](const testing::TestParamInfo<UnionCase>& row) { return std::string(row.param.name); });

} // namespace
} // namespace pilvo
