#pragma once

#include "core/geometry.h"

#include <optional>
#include <vector>

namespace pilvo {

/// The dock's geometry: stateless functions that turn a tile count, an icon size or a dock width, an
/// optional separator and an optional pointer position into tile frames, and read the dock's vertical
/// metrics back out of those frames.
///
/// Coordinates are points in the dock view, origin at its bottom left, y growing upward.
///
/// A row has `count` tiles of one resting size S with a gap of 0.09·S between neighbours. A separator
/// index names the first tile after the separator; it counts only when 1 ≤ index < count, and then the
/// gap before that tile is max(0.36·S, 8). The shelf reaches 0.3·S beyond the outer tiles.
struct DockLayout {
    /// Tile frames, one per tile, left to right. Each is a square whose bottom edge lies on the icon
    /// bottom of the resting size, so magnified tiles grow upward only.
    using Frames = std::vector<Rect>;

    /// The dock's vertical metrics, read from a frame list by `metrics(frames)`.
    struct Metrics {
        double iconSize = 0;
        double iconBottom = 0;
        double shelfBottom = 0;
        double shelfTop = 0;
        double edgeInset = 0;
        double spacing = 0;
        double separatorWidth = 0;

        friend bool operator==(const Metrics&, const Metrics&) = default;
    };

    static constexpr double spacingFactor = 0.09;
    static constexpr double edgeFactor = 0.3;
    static constexpr double separatorFactor = 0.36;
    static constexpr double separatorFloor = 8;
    static constexpr double smallestIconSize = 16;
    static constexpr double largestIconSize = 96;
    static constexpr double defaultIconSize = 56;
    static constexpr double sideAllowance = 16;
    static constexpr double iconBottomFactor = 0.42;
    static constexpr double iconBottomOffset = 4;
    static constexpr double shelfBottom = 5;
    static constexpr double shelfDepthFactor = 0.48;
    static constexpr double defaultInfluence = 150;
    /// How far below the resting icon bottom a fully hidden dock still travels.
    static constexpr double hideDistanceTail = 20;

    /// The dock width that `count` tiles of `iconSize` need, shelf overhang included; 0 for no tiles.
    /// A non-finite icon size counts as 56, a negative one as 0.
    static double preferredWidth(int count, double iconSize, std::optional<int> separatorIndex);

    /// The icon size at which `count` tiles fill `dockWidth` (the inverse of `preferredWidth`), not
    /// clamped; 0 for no tiles or a width that is not a finite positive number.
    static double iconSize(int count, double dockWidth, std::optional<int> separatorIndex);

    /// The tile frames for a view `availableWidth` wide. The resting size comes from `dockWidth` when it
    /// is finite, else from `baseSize` clamped to 16…96; the dock never gets wider than
    /// `availableWidth` − 16. With a finite `pointerX`, tiles whose resting centre lies closer than
    /// `influence` to it grow by up to `magnification` along a cosine, and the grown row is shrunk as a
    /// whole when it would not fit. Empty for no tiles or an available width of 16 or less.
    static Frames frames(int count, double availableWidth, double baseSize, double magnification,
                         std::optional<double> pointerX, double influence, std::optional<double> dockWidth,
                         std::optional<int> separatorIndex);

    /// The metrics of a frame list, from its first frame; all zero for an empty list.
    static Metrics metrics(const Frames& frames);

    /// The height the resting dock content occupies, rounded up to whole device pixels of
    /// `backingScale` (1 when it is not a finite positive number); 0 for no frames.
    static double restingContentHeight(const Frames& frames, double backingScale);

    /// The shelf under the tiles; it follows the outer tiles as they grow. The zero rectangle for no
    /// frames.
    static Rect shelfFrame(const Frames& frames);

    /// The y of every tile's bottom edge for the resting size: 0.42·max(S, 0) + 4, or the value for
    /// 56 pt when S is not finite.
    static double iconBottom(double restingSize);

    /// How far the dock content moves down when fully hidden: the icon bottom plus the icon size
    /// grown by `magnification` plus 20. A non-finite magnification counts as 1 (no growth).
    static double hideDistance(const Frames& frames, double magnification);
};

} // namespace pilvo
