/*
 * Builds the folder menu and moves each callback into its item, to run when the item is chosen.
 */
#include "dock/input/dock_folder_menu.h"

#include "dock/input/dock_context_menu.h"
#include "model/action_menu_item.h"

namespace pilvo {

std::unique_ptr<QMenu> DockFolderMenu::make(const DockItem& folder, Actions actions) {
    // Escaped once for both uses, so a "&" in the folder's name shows in the menu title and in the
    // "Open" item.
    const QString title = DockContextMenu::plainTitle(folder.title);
    auto menu = std::make_unique<QMenu>(title);
    auto* options = new QMenu(QStringLiteral("Options"), menu.get());
    options->addAction(new ActionMenuItem(QStringLiteral("Remember Folder Access…"), QString(),
                                          std::move(actions.rememberAccess), options));
    options->addAction(new ActionMenuItem(QStringLiteral("Remove from Dock"), QString(),
                                          std::move(actions.remove), options));
    // `addMenu` takes no ownership; `options` is deleted with the menu because the menu is its
    // parent.
    menu->addMenu(options);
    menu->addAction(new ActionMenuItem(QStringLiteral("Open “") + title + QStringLiteral("”"), QString(),
                                       std::move(actions.open), menu.get()));
    return menu;
}

} // namespace pilvo
