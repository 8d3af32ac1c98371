/*
 * Lays a badge text out as an outline at a fixed reference size and measures its centre and
 * advance, so that painting only has to scale and place the result.
 */
#include "dock/badge_glyphs.h"

#include <QFontDatabase>
#include <QFontMetricsF>

namespace pilvo {

BadgeGlyphs BadgeGlyphs::make(const QString& text) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPixelSize(referencePixelSize);
    font.setWeight(QFont::Normal);
    BadgeGlyphs glyphs{.text = text, .outline = {}, .outlineCentre = {}, .advance = 0};
    glyphs.outline.addText(0, 0, font, text);
    glyphs.outlineCentre = glyphs.outline.boundingRect().center();
    glyphs.advance = QFontMetricsF(font).horizontalAdvance(text);
    return glyphs;
}

} // namespace pilvo
