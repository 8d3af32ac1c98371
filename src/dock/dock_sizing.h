#pragma once

#include <optional>

namespace pilvo {

/// How wide the dock may be and what width fraction to store for a width: the bounds that icon
/// sizes 16 and 96 give, each at most 0.98 of the view, for a row of tiles on a view.
class DockSizing {
public:
    /// The tiles a width is measured for, and the width of the view that holds them.
    struct Row {
        int count = 0;
        std::optional<int> separatorIndex;
        double viewWidth = 0;
    };

    struct Bounds {
        double lower = 0;
        double upper = 0;
    };

    /// The widths of `row` at icon sizes 16 and 96, each capped at 0.98 of the view's width.
    static Bounds widthBounds(const Row& row);

    /// `width` within `widthBounds`.
    static double clampWidth(double width, const Row& row);

    /// The width fraction that `row` needs at `iconSize`, at most 0.98.
    static double widthFraction(double iconSize, const Row& row);

    /// `dockWidth` as a fraction of the view, within the fractions for icon sizes 16 and 96.
    static double actualWidthFraction(double dockWidth, const Row& row);

    /// The fraction to store for a dock `width` (already clamped) chosen on `row`'s view, so that a
    /// view `referenceWidth` wide, which derives the resting icon size from the fraction first,
    /// derives the icon size that `width` has on `row`'s view.
    static double storedFraction(double width, const Row& row, double referenceWidth);

    /// A width fraction as the whole percentage assistive technologies and labels show, halves
    /// away from zero; none for a fraction that is not a finite number.
    static std::optional<int> percentage(double fraction);
};

} // namespace pilvo
