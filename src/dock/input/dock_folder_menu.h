#pragma once

#include "model/dock_item.h"

#include <QMenu>
#include <functional>
#include <memory>

namespace pilvo {

/// The context menu of a folder item, titled with the folder's title: "Options" (remembering
/// access to the folder, removing it from the dock) and the item that opens the folder itself.
class DockFolderMenu {
public:
    struct Actions {
        std::function<void()> rememberAccess;
        std::function<void()> remove;
        std::function<void()> open;
    };

    static std::unique_ptr<QMenu> make(const DockItem& folder, Actions actions);
};

} // namespace pilvo
