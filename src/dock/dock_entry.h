#pragma once

#include "model/dock_item.h"
#include "platform/image.h"
#include "windows/dock_window.h"

#include <QString>
#include <optional>
#include <variant>
#include <vector>

namespace pilvo {

/// One row of the dock: an item of the model or a minimised window of another application. The
/// key, title and icon are worked out once, when the entry is made.
class DockEntry {
public:
    /// An item; its icon is the item's icon normalised under the item's id.
    static DockEntry item(DockItem item);

    /// An item shown with `icon`: the item's icon normalised, or the icon as it is until then.
    static DockEntry item(DockItem item, ImageRef icon);

    /// A minimised window; its icon is `applicationIcon` (the icon of the application that owns
    /// the window), or the generic application icon when that is null.
    static DockEntry window(DockWindow window, ImageRef applicationIcon);

    /// The item, or null for a window entry.
    const DockItem* item() const { return std::get_if<DockItem>(&value_); }
    /// The window, or null for an item entry.
    const DockWindow* window() const { return std::get_if<DockWindow>(&value_); }

    /// The item's id, or "window-" followed by the window's id; unique within one entry list.
    const QString& key() const { return key_; }
    const QString& title() const;
    const ImageRef& icon() const { return icon_; }

    /// An item whose kind is application; window entries never are.
    bool isApplication() const;

    /// An item with a running application.
    bool isRunning() const;

    static inline const QString windowKeyPrefix = QStringLiteral("window-");

private:
    DockEntry(std::variant<DockItem, DockWindow> value, QString key, ImageRef icon);

    std::variant<DockItem, DockWindow> value_;
    QString key_;
    ImageRef icon_;
};

/// Where the separator between the applications and the other entries goes: the first index
/// i ≥ 1 whose entry is not an application while entry i − 1 is one; none for fewer than two
/// entries or when there is no such index.
std::optional<int> separatorIndex(const std::vector<DockEntry>& entries);

} // namespace pilvo
