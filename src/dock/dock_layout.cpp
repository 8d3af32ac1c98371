/*
 * Computes where the dock's tiles and shelf lie, from the number of tiles, the width available and
 * the pointer. `frames` settles a resting size through `preferredWidth` and its inverse
 * `iconSize`, grows tiles near the pointer and fits the row into the view. The other frame-based
 * methods need nothing but those frames: `metrics` recovers the resting size from the first tile's
 * bottom edge, which magnification leaves alone, and the shelf and the heights follow from it.
 */
#include "dock/dock_layout.h"

#include <cmath>
#include <numbers>

namespace pilvo {

namespace {

constexpr double edgeOverhang = 2 * DockLayout::edgeFactor;

// The separator stands before the tile at this index and needs a tile on both sides: with 5 tiles,
// 1 to 4 count and anything else means no separator.
std::optional<int> effectiveSeparator(int count, std::optional<int> separatorIndex) {
    if (separatorIndex && *separatorIndex >= 1 && *separatorIndex < count) {
        return separatorIndex;
    }
    return std::nullopt;
}

double separatorGap(double iconSize) {
    return std::max(DockLayout::separatorFactor * iconSize, DockLayout::separatorFloor);
}

// Tile widths plus shelf overhang plus the ordinary gaps, in units of the icon size; with a separator
// one ordinary gap gives way to the separator gap, which is not proportional.
double widthUnits(int count, bool separated) {
    // Five tiles have four ordinary gaps, or three with a separator; a single tile has none.
    const int gaps = std::max(count - (separated ? 2 : 1), 0);
    return count + edgeOverhang + DockLayout::spacingFactor * gaps;
}

} // namespace

double DockLayout::preferredWidth(int count, double iconSize, std::optional<int> separatorIndex) {
    if (count < 1) {
        return 0;
    }
    double size = iconSize;
    // A size that is not finite becomes the default and a negative one 0, so the width stays
    // finite and not negative.
    if (!std::isfinite(size)) {
        size = defaultIconSize;
    } else if (size < 0) {
        size = 0;
    }
    const bool separated = effectiveSeparator(count, separatorIndex).has_value();
    const double tiles = size * widthUnits(count, separated);
    return separated ? separatorGap(size) + tiles : tiles;
}

// Solves `preferredWidth` for the size. The separator gap has a floor, so there are two cases to
// tell apart.
double DockLayout::iconSize(int count, double dockWidth, std::optional<int> separatorIndex) {
    if (count < 1 || !std::isfinite(dockWidth) || !(dockWidth > 0)) {
        return 0;
    }
    const bool separated = effectiveSeparator(count, separatorIndex).has_value();
    const double units = widthUnits(count, separated);
    if (!separated) {
        return dockWidth / units;
    }
    // Tried first as if the separator gap grew with the icons; this holds if the gap then reaches
    // its floor.
    const double proportional = dockWidth / (units + separatorFactor);
    if (separatorFactor * proportional >= separatorFloor) {
        return proportional;
    }
    // Otherwise the gap is fixed at the floor and the tiles share the rest, down to 0 when nothing
    // is left.
    return std::max((dockWidth - separatorFloor) / units, 0.0);
}

DockLayout::Frames DockLayout::frames(int count, double availableWidth, double baseSize, double magnification,
                                      std::optional<double> pointerX, double influence,
                                      std::optional<double> dockWidth, std::optional<int> separatorIndex) {
    Frames result;
    if (count < 1 || !std::isfinite(availableWidth) || !(availableWidth > sideAllowance)) {
        return result;
    }
    const std::optional<int> separator = effectiveSeparator(count, separatorIndex);
    const double usable = availableWidth - sideAllowance;
    const double base = std::isfinite(baseSize) ? baseSize : defaultIconSize;
    const double pref16 = preferredWidth(count, smallestIconSize, separator);
    const double pref96 = preferredWidth(count, largestIconSize, separator);

    double width =
        dockWidth && std::isfinite(*dockWidth)
            ? *dockWidth
            : preferredWidth(count, std::clamp(base, smallestIconSize, largestIconSize), separator);
    // The lower bound first, so that a view too narrow for 16-pt icons ends at the usable width.
    width = std::min(std::min(std::max(width, pref16), pref96), usable);

    // Below the width for the smallest icons the whole layout shrinks by one ratio, separator gap
    // included. If that width is 200 and 150 is there, the ratio is 0.75 and a 16-point tile rests
    // at 12.
    double ratio = width / pref16;
    double size = smallestIconSize;
    if (ratio >= 1) {
        size = iconSize(count, width, separator);
        ratio = 1;
    }
    const double resting = size * ratio;
    // The wide gap follows the tile before the separator; -1 matches no tile.
    const int separatorGapIndex = separator ? *separator - 1 : -1;
    const double plainGap = spacingFactor * resting;
    const double wideGap = ratio * separatorGap(size);
    const auto gapAfter = [&](int i) {
        if (i >= count - 1) {
            return 0.0;
        }
        return i == separatorGapIndex ? wideGap : plainGap;
    };
    const double gaps = plainGap * (count - 1) + (separator ? wideGap - plainGap : 0.0);

    const bool magnifying = pointerX && std::isfinite(*pointerX);
    // Magnification below 1 counts as 1, so tiles never shrink under the pointer.
    const double growth = std::isfinite(magnification) ? std::max(magnification, 1.0) - 1 : 0.0;
    // At least 1, as the distance is divided by it.
    const double reach = std::isfinite(influence) ? std::max(influence, 1.0) : defaultInfluence;

    // First pass: every tile's grown size, measured against the resting centres.
    result.resize(static_cast<std::size_t>(count));
    double x = (availableWidth - (count * resting + gaps)) / 2;
    double sizes = 0;
    for (int i = 0; i < count; ++i) {
        double tileSize = resting;
        if (magnifying) {
            const double distance = std::abs(*pointerX - (x + resting / 2));
            if (distance < reach) {
                // A cosine bell: full growth under the pointer, half of it at half the reach, none
                // at the reach, so sizes change without a jump. With magnification 2 a 48-point
                // tile becomes 96, 72 and 48.
                tileSize = resting * (1 + growth * (std::cos(std::numbers::pi * distance / reach) + 1) / 2);
            }
        }
        // Only the width is kept for now; the second pass reads it and writes the whole frame.
        result[static_cast<std::size_t>(i)].size.width = tileSize;
        sizes += tileSize;
        // Steps by resting sizes, so a tile's growth does not shift the centres the next distances
        // are measured from.
        x += resting + gapAfter(i);
    }

    // Second pass: fit the grown row and its overhang into the usable width, centred.
    const double fit = std::min((usable - edgeOverhang * resting) / (gaps + sizes), 1.0);
    // Taken from the resting size, not the grown one: grown tiles share this bottom edge and rise
    // from it, and `metrics` relies on it.
    const double bottom = iconBottom(resting);
    x = (availableWidth - fit * (gaps + sizes)) / 2;
    for (int i = 0; i < count; ++i) {
        Rect& frame = result[static_cast<std::size_t>(i)];
        const double tileSize = fit * frame.size.width;
        frame = Rect(x, bottom, tileSize, tileSize);
        x += tileSize + fit * gapAfter(i);
    }
    return result;
}

DockLayout::Metrics DockLayout::metrics(const Frames& frames) {
    if (frames.empty()) {
        return {};
    }
    const double bottom = frames.front().minY();
    // Undoes `iconBottom`; a tile's width would not do, since it may be magnified.
    const double size = std::max((bottom - iconBottomOffset) / iconBottomFactor, 0.0);
    return {
        .iconSize = size,
        .iconBottom = bottom,
        .shelfBottom = shelfBottom,
        .shelfTop = bottom + shelfDepthFactor * size,
        .edgeInset = edgeFactor * size,
        .spacing = spacingFactor * size,
        .separatorWidth = separatorGap(size),
    };
}

double DockLayout::restingContentHeight(const Frames& frames, double backingScale) {
    if (frames.empty() || !std::isfinite(frames.front().minY())) {
        return 0;
    }
    const Metrics m = metrics(frames);
    const double height = std::max(m.iconBottom + m.iconSize, m.shelfTop);
    if (!std::isfinite(height) || !(height > 0)) {
        return 0;
    }
    const double scale = std::isfinite(backingScale) && backingScale > 0 ? backingScale : 1.0;
    // Rounded up to whole device pixels: 70.3 points at scale 2 are 140.6 pixels, so 141, or 70.5
    // points.
    const double pixels = height * scale;
    return std::isfinite(pixels) ? std::ceil(pixels) / scale : 0.0;
}

Rect DockLayout::shelfFrame(const Frames& frames) {
    if (frames.empty()) {
        return {};
    }
    const Metrics m = metrics(frames);
    const Rect& first = frames.front();
    // The ends follow the outer tiles as they grow and move, while the overhang keeps its resting
    // size.
    return {first.minX() - m.edgeInset, m.shelfBottom, frames.back().maxX() - first.minX() + 2 * m.edgeInset,
            std::max(m.shelfTop - m.shelfBottom, 0.0)};
}

double DockLayout::iconBottom(double restingSize) {
    const double size = std::isfinite(restingSize) ? std::max(restingSize, 0.0) : defaultIconSize;
    return iconBottomFactor * size + iconBottomOffset;
}

double DockLayout::hideDistance(const Frames& frames, double magnification) {
    // Uses the resting size times the full magnification wherever the pointer is, so the distance
    // does not change while tiles grow.
    const double size = metrics(frames).iconSize;
    const double growth = std::isfinite(magnification) ? magnification : 1.0;
    return iconBottom(size) + size * growth + hideDistanceTail;
}

} // namespace pilvo
