/*
 * Builds the shelf outline in y-up coordinates: maxY is the top edge, so the narrowing moves those
 * two corners inwards and leaves the bottom ones.
 */
#include "dock/dock_shelf.h"

#include <QPolygonF>

namespace pilvo {

QPainterPath DockShelf::path(const Rect& shelf, double narrowing) {
    QPainterPath path;
    path.addPolygon(QPolygonF({{shelf.minX() + narrowing, shelf.maxY()},
                               {shelf.maxX() - narrowing, shelf.maxY()},
                               {shelf.maxX(), shelf.minY()},
                               {shelf.minX(), shelf.minY()}}));
    path.closeSubpath();
    return path;
}

} // namespace pilvo
