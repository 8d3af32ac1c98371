/*
 * Follows the show and hide events of menus throughout the application and calls back only when
 * the answer of isTracking() changes, not for each menu.
 */
#include "app/menu_tracking.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMenu>

namespace pilvo {

MenuTracking::MenuTracking(std::function<void()> changed) : changed_(std::move(changed)) {
    // A filter on the application object also sees menus made later. That object must exist before
    // this one and outlive it.
    QCoreApplication::instance()->installEventFilter(this);
}

MenuTracking::~MenuTracking() {
    QCoreApplication::instance()->removeEventFilter(this);
}

bool MenuTracking::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if ((type != QEvent::Show && type != QEvent::Hide) || qobject_cast<QMenu*>(watched) == nullptr) {
        return false;
    }
    const bool show = type == QEvent::Show;
    if (show && !open_.contains(watched)) {
        // A menu deleted while it shows sends no hide event.
        connect(watched, &QObject::destroyed, this, [this, watched] { setOpen(watched, false); });
    }
    setOpen(watched, show);
    // Returning false lets the event go on to the menu.
    return false;
}

void MenuTracking::setOpen(QObject* menu, bool open) {
    const bool before = isTracking();
    if (open) {
        open_.insert(menu);
    } else {
        // Removing a menu that is no longer in the set does nothing, so its destruction after a
        // hide reports no change.
        open_.remove(menu);
    }
    if (before != isTracking() && changed_) {
        changed_();
    }
}

} // namespace pilvo
