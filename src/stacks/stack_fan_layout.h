#pragma once

#include "core/geometry.h"

#include <QString>
#include <vector>

namespace pilvo {

/// Where the fan presentation puts its cards and its button: up to nine cards stacked upward from
/// the dock in a gentle curve. Coordinates are the fan container's, y down; card 0 is the lowest.
struct StackFanLayout {
    struct Card {
        /// The card's frame before its rotation.
        Rect frame;
        /// Radians, counterclockwise on screen, about the frame's centre.
        double rotation = 0;
    };

    /// The layout for `entryCount` entries (at least one) with `availableHeight` above the tile,
    /// the tile's centre at `anchorMidX` on a screen whose visible frame is centred at `visibleMidX`.
    static StackFanLayout make(int entryCount, double availableHeight, double anchorMidX, double visibleMidX);

    /// The number of cards that fit `availableHeight`: at least 1, at most `entryCount` and 9.
    static int cardCount(int entryCount, double availableHeight);

    /// "↗  Open in Finder" when every entry has a card, else "↗  N More in Finder".
    static QString buttonTitle(int remaining);

    std::vector<Card> cards;
    /// Labels sit left of the icons unless the tile lies well left of the screen's centre.
    bool labelOnLeft = true;
    Size size;
    Rect button;
    QString buttonText;
    /// From the container's left edge to the point over the tile's centre.
    double iconOffset = 0;

    static constexpr int maximumCards = 9;
    static constexpr double cardWidth = 322;
    static constexpr double cardHeight = 70;
    static constexpr double width = 370;
};

} // namespace pilvo
