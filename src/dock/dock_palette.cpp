/*
 * Builds the dark and the light set of dock colours once and hands out shared references to them.
 * The painter caches its shelf pictures by the dark flag, not by colour, so a palette must not
 * change while the program runs.
 */
#include "dock/dock_palette.h"

namespace pilvo {

namespace {

// A grey: `level` goes to all three channels, and alpha stays separate, not premultiplied.
QColor white(double level, double alpha) {
    return QColor::fromRgbF(level, level, level, alpha);
}

QColor rgb(double red, double green, double blue, double alpha) {
    return QColor::fromRgbF(red, green, blue, alpha);
}

// Initialisers must follow the field order of `DockPalette`. Body alpha also scales the shelf
// shadow: 0.66 · 0.5 gives 0.33.
DockPalette darkPalette() {
    return {
        .shelfBody = white(0.08, 0.66),
        .shelfGradientBottom = rgb(0.23, 0.26, 0.30, 0.78),
        .shelfGradientMiddle = rgb(0.12, 0.15, 0.18, 0.66),
        .shelfGradientTop = rgb(0.22, 0.25, 0.28, 0.72),
        .reflectionOpacity = 0.19,
        .floorGlow = white(0.4, 0.12),
        .shelfOutline = white(1.0, 0.3),
        .frontBandBottom = white(0.06, 0.85),
        .frontBandMiddle = white(0.24, 0.9),
        .frontBandTop = white(0.62, 0.95),
        .separatorLine = white(0.02, 0.65),
        .separatorHighlight = white(1.0, 0.26),
        .indicatorGlow = rgb(0.7, 0.86, 1.0, 0.18),
        .indicatorGlowBlur = 2,
        .indicatorFill = rgb(0.55, 0.62, 0.68, 0.85),
    };
}

// The indicator glow is drawn at its own alpha times the fill's: 0.95 · 1.0 here, against 0.18 ·
// 0.85 = 0.153 in the dark palette.
DockPalette lightPalette() {
    return {
        .shelfBody = white(0.47, 0.58),
        .shelfGradientBottom = white(0.87, 0.76),
        .shelfGradientMiddle = white(0.76, 0.64),
        .shelfGradientTop = white(0.93, 0.68),
        .reflectionOpacity = 0.24,
        .floorGlow = white(0.8, 0.42),
        .shelfOutline = white(1.0, 0.63),
        .frontBandBottom = white(0.27, 0.85),
        .frontBandMiddle = white(0.78, 0.9),
        .frontBandTop = white(0.98, 0.95),
        .separatorLine = white(0.25, 0.4),
        .separatorHighlight = white(1.0, 0.65),
        .indicatorGlow = rgb(0.7, 0.86, 1.0, 0.95),
        .indicatorGlowBlur = 6,
        .indicatorFill = rgb(0.9, 0.96, 1.0, 1.0),
    };
}

} // namespace

// The first call builds both palettes; as function statics they outlive the reference a paint pass
// holds.
const DockPalette& DockPalette::forAppearance(bool dark) {
    static const DockPalette darkColours = darkPalette();
    static const DockPalette lightColours = lightPalette();
    return dark ? darkColours : lightColours;
}

} // namespace pilvo
