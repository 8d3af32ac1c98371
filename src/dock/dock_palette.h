#pragma once

#include <QColor>

namespace pilvo {

/// The dock's colours for one appearance.
struct DockPalette {
    QColor shelfBody;
    /// The shelf gradient at locations 0, 0.45 and 1 (bottom to top).
    QColor shelfGradientBottom;
    QColor shelfGradientMiddle;
    QColor shelfGradientTop;
    /// The opacity at which reflections are drawn.
    double reflectionOpacity = 0;
    /// The floor glow fades from this colour at the shelf's bottom to clear at the icon bottom.
    QColor floorGlow;
    QColor shelfOutline;
    QColor frontBandBottom;
    QColor frontBandMiddle;
    QColor frontBandTop;
    QColor separatorLine;
    QColor separatorHighlight;
    QColor indicatorGlow;
    /// The blur radius of the indicator's glow, in points.
    double indicatorGlowBlur = 0;
    QColor indicatorFill;

    /// The palette of the dark or the light appearance.
    static const DockPalette& forAppearance(bool dark);
};

} // namespace pilvo
