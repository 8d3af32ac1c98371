#include "dock/input/dock_menu_popup.h"

namespace pilvo {

DockMenuPopup::DockMenuPopup(std::function<void()> closed) : closed_(std::move(closed)) {}

DockMenuPopup::~DockMenuPopup() {
    close();
}

void DockMenuPopup::show(std::unique_ptr<QMenu> menu, QPoint globalPoint) {
    close();
    QMenu* shown = menu.release();
    menu_ = shown;
    // The menu hides before the chosen item runs; deleting it later lets the item finish first.
    QObject::connect(shown, &QMenu::aboutToHide, shown, [this, shown] {
        shown->deleteLater();
        if (menu_ == shown) {
            menu_.clear();
            if (closed_) {
                closed_();
            }
        }
    });
    shown->popup(globalPoint);
}

void DockMenuPopup::close() {
    if (QMenu* open = menu_.data()) {
        menu_.clear();
        open->hide();
        delete open;
    }
}

} // namespace pilvo
