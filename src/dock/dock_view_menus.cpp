// The dock view's context menus: the model's menu of an item with the dock's additions, a
// minimised window's menu, a folder's menu, and the program's menu on the dock's empty space.
#include "dock/dock_host.h"
#include "dock/dock_view.h"
#include "dock/input/dock_context_menu.h"
#include "dock/input/dock_folder_menu.h"
#include "model/dock_model.h"
#include "model/folder_access_store.h"

#include <QMenu>
#include <QPointer>

namespace pilvo {

std::unique_ptr<QMenu> DockView::contextMenu(const DockEntry& entry) {
    if (const DockWindow* window = entry.window()) {
        return DockContextMenu::windowMenu(*window, host_.windowManager());
    }
    const DockItem* found = entry.item();
    if (found == nullptr) {
        return nullptr;
    }
    const DockItem& item = *found;
    if (item.kind == DockItem::Kind::folder) {
        return folderMenu(item);
    }
    std::unique_ptr<QMenu> menu = host_.model().contextMenu(item);
    if (menu) {
        DockContextMenu::extend(*menu, item, host_.windowManager(), host_.preferences());
    }
    return menu;
}

// The handlers hold the view weakly: the dock may be rebuilt while the menu is open.
std::unique_ptr<QMenu> DockView::folderMenu(const DockItem& item) {
    const QPointer<DockView> weakSelf(this);
    const auto withView = [weakSelf](std::function<void(DockView&)> action) {
        return [weakSelf, action = std::move(action)] {
            if (DockView* self = weakSelf.data()) {
                action(*self);
            }
        };
    };
    return DockFolderMenu::make(
        item, {.rememberAccess = withView([item, weakSelf](DockView& self) {
                   self.host_.folderAccess().requestAccess(item.url, nullptr, [weakSelf](bool granted) {
                       if (DockView* view = weakSelf.data(); granted && view != nullptr) {
                           view->host_.model().refresh();
                       }
                   });
               }),
               .remove = withView([item](DockView& self) { self.host_.model().remove(item); }),
               .open = withView([item](DockView& self) { self.host_.model().activate(item); })});
}

void DockView::showApplicationMenu(Point point) {
    popUp(host_.makeMenu(), point);
}

void DockView::popUp(std::unique_ptr<QMenu> menu, Point point) {
    if (!menu || menu->isEmpty()) {
        return;
    }
    menuPopup_.show(std::move(menu), mapToGlobal(QPointF(point.x, height() - point.y)).toPoint());
}

} // namespace pilvo
