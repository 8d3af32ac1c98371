/*
 * Presents a dock view to assistive technologies as a toolbar and makes the interfaces of its
 * children on demand. child() does the main work: it maps an index to a tile's key or to the
 * divider, registers an interface on first use and remembers its id. The lookups by interface and
 * by point go through it. The registered interfaces belong to this object, which deletes them in
 * its destructor or, for tiles that left, when another tile's interface is made.
 */
#include "dock/accessibility/dock_accessible.h"

#include "dock/accessibility/dock_divider_accessible.h"
#include "dock/accessibility/dock_tile_accessible.h"
#include "dock/dock_view.h"

namespace pilvo {

namespace {

// A null result tells the toolkit that this factory does not describe the object, so it can try
// others.
QAccessibleInterface* describe(const QString&, QObject* object) {
    auto* view = dynamic_cast<DockView*>(object);
    return view != nullptr ? new DockAccessible(*view) : nullptr;
}

} // namespace

DockAccessible::DockAccessible(DockView& view) : QAccessibleWidget(&view, QAccessible::ToolBar) {}

DockAccessible::~DockAccessible() {
    for (const QAccessible::Id id : std::as_const(tiles_)) {
        QAccessible::deleteAccessibleInterface(id);
    }
    if (divider_) {
        QAccessible::deleteAccessibleInterface(*divider_);
    }
}

void DockAccessible::install() {
    // The static's initialiser runs once, so repeated calls add the factory a single time.
    static const bool installed = [] {
        QAccessible::installFactory(describe);
        return true;
    }();
    (void)installed;
}

DockView& DockAccessible::view() const {
    return *static_cast<DockView*>(widget());
}

// The hover label is drawing, not content: the tiles count, and the divider after them while
// it is shown.
int DockAccessible::childCount() const {
    return tileCount() + (view().isDividerShown() ? 1 : 0);
}

int DockAccessible::tileCount() const {
    return static_cast<int>(view().tiles().size());
}

QAccessibleInterface* DockAccessible::child(int index) const {
    if (index < 0 || index >= childCount()) {
        return nullptr;
    }
    // Tiles take the indices below tileCount(), so with 5 tiles and the divider shown, index 5 is
    // the divider.
    if (index == tileCount()) {
        if (!divider_) {
            divider_ = QAccessible::registerAccessibleInterface(new DockDividerAccessible(view()));
        }
        return QAccessible::accessibleInterface(*divider_);
    }
    const QString& key = view().tiles()[static_cast<std::size_t>(index)].entry().key();
    // Registered interfaces never have the id 0.
    if (const QAccessible::Id known = tiles_.value(key); known != 0) {
        return QAccessible::accessibleInterface(known);
    }
    // Tiles that left give their interface up before a new one joins.
    for (auto it = tiles_.begin(); it != tiles_.end();) {
        if (!tileIndex(view().tiles(), it.key())) {
            QAccessible::deleteAccessibleInterface(*it);
            it = tiles_.erase(it);
        } else {
            ++it;
        }
    }
    auto* tile = new DockTileAccessible(view(), key);
    tiles_.insert(key, QAccessible::registerAccessibleInterface(tile));
    return tile;
}

int DockAccessible::indexOfChild(const QAccessibleInterface* child) const {
    // child() makes interfaces that do not exist yet, so a search may register several before it
    // matches.
    for (int i = 0; i < childCount(); ++i) {
        if (this->child(i) == child) {
            return i;
        }
    }
    return -1;
}

QAccessibleInterface* DockAccessible::childAt(int x, int y) const {
    for (int i = 0; i < childCount(); ++i) {
        QAccessibleInterface* tile = child(i);
        if (tile->rect().contains(x, y)) {
            return tile;
        }
    }
    return nullptr;
}

} // namespace pilvo
