/*
 * Turns an entry count, a free height and the tile's position into the frames of a curved column
 * of cards with a button above it. make() takes the card count from cardCount(), sizes the
 * container for it, places the cards from the bottom up and words the button for the entries left
 * over.
 */
#include "stacks/stack_fan_layout.h"

#include <algorithm>
#include <cmath>

namespace pilvo {

namespace {

constexpr double step = 67;
constexpr double heightBeyondCards = 69;
constexpr double containerExtra = 61;
constexpr double curve = 0.7;
constexpr double turn = 0.01;
constexpr double rightLabelShift = 42;
constexpr double cardTop = 4;
constexpr double buttonWidth = 220;
constexpr double buttonHeight = 28;
constexpr double buttonGap = 13;

} // namespace

// A height of 600 gives floor(531 / 67) = 7 cards. Zero entries give 0 here, which make() raises
// to 1.
int StackFanLayout::cardCount(int entryCount, double availableHeight) {
    const int fitting = static_cast<int>(std::floor((availableHeight - heightBeyondCards) / step));
    return std::min({std::max(fitting, 1), entryCount, maximumCards});
}

QString StackFanLayout::buttonTitle(int remaining) {
    if (remaining < 1) {
        return QStringLiteral("↗  Open in Finder");
    }
    return QStringLiteral("↗  %1 More in Finder").arg(remaining);
}

// The spec's fan rises from the dock; here y grows downward, so card i sits i steps above the
// container's bottom edge.
StackFanLayout StackFanLayout::make(int entryCount, double availableHeight, double anchorMidX,
                                    double visibleMidX) {
    StackFanLayout layout;
    const int k = std::max(cardCount(entryCount, availableHeight), 1);
    layout.labelOnLeft = anchorMidX > visibleMidX - 80;
    layout.size = Size{width, step * k + containerExtra};
    for (int i = 0; i < k; ++i) {
        // The bend grows with the square of i, so card 2 shifts by 2.8 and card 8 by 44.8.
        const double bend = curve * i * i;
        const double x = layout.labelOnLeft ? bend : rightLabelShift - bend;
        const double yUp = step * i + cardTop;
        const double rotation = (layout.labelOnLeft ? turn : -turn) * i;
        layout.cards.push_back(
            Card{Rect(x, layout.size.height - yUp - cardHeight, cardWidth, cardHeight), rotation});
    }
    // The container grows by the same step per card, so the button's top stays at y = 20 for any
    // k.
    const double buttonYUp = step * k + buttonGap;
    layout.button = Rect(layout.labelOnLeft ? 75 : 80, layout.size.height - buttonYUp - buttonHeight,
                         buttonWidth, buttonHeight);
    layout.buttonText = buttonTitle(entryCount - k);
    layout.iconOffset = layout.labelOnLeft ? 290 : 80;
    return layout;
}

} // namespace pilvo
