#pragma once

#include <QPainterPath>
#include <QPointF>
#include <QString>

namespace pilvo {

/// A badge text laid out once at a reference size, so it can be drawn at any size by scaling.
struct BadgeGlyphs {
    /// The pixel size of the font the outline is made at.
    static constexpr int referencePixelSize = 100;

    QString text;
    /// The glyphs' outlines in the system font at the reference size, y down, baseline at y 0.
    QPainterPath outline;
    /// The centre of the outline's bounds, which is what gets centred in the pill.
    QPointF outlineCentre;
    /// The text's typographic width at the reference size.
    double advance = 0;

    static BadgeGlyphs make(const QString& text);
};

} // namespace pilvo
