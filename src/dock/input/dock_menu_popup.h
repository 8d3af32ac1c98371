#pragma once

#include <QMenu>
#include <QPoint>
#include <QPointer>
#include <functional>
#include <memory>

namespace pilvo {

/// Shows a dock view's context menus, one at a time: a new menu closes the one still open. A menu
/// is deleted once it has closed (after the chosen item ran), and `closed` runs then, so the view
/// can redraw. Closing the popup, or destroying it, takes the open menu down without `closed`.
class DockMenuPopup {
public:
    explicit DockMenuPopup(std::function<void()> closed);
    ~DockMenuPopup();
    DockMenuPopup(const DockMenuPopup&) = delete;
    DockMenuPopup& operator=(const DockMenuPopup&) = delete;

    /// Pops `menu` up at `globalPoint` (screen coordinates, y down) without waiting for it.
    void show(std::unique_ptr<QMenu> menu, QPoint globalPoint);

    /// The menu on screen now; null when none is.
    QMenu* openMenu() const { return menu_.data(); }

    /// Takes the open menu down at once.
    void close();

private:
    std::function<void()> closed_;
    QPointer<QMenu> menu_;
};

} // namespace pilvo
