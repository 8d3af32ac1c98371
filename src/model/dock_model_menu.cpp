/*
 * Builds the context menu by item kind and ties each entry to a call on the model. Entries capture
 * the item, its path or its process identifier by value, because a refresh may replace items()
 * while the menu is open. Every action passes through add() and weakly(), so choosing an entry
 * after the model is gone does nothing.
 */
#include "model/action_menu_item.h"
#include "model/dock_model.h"

namespace pilvo {

std::unique_ptr<QMenu> DockModel::contextMenu(const DockItem& item) {
    auto menu = std::make_unique<QMenu>(item.title);
    menu->setTitle(item.title);
    const bool isFinder = item.id == finderID;
    switch (item.kind) {
    case DockItem::Kind::trash:
        add(QStringLiteral("Open Trash"), *menu, [item](DockModel& model) { model.activate(item); });
        menu->addSeparator();
        add(QStringLiteral("Empty Trash…"), *menu, [](DockModel& model) { model.emptyTrash(); });
        break;
    case DockItem::Kind::application:
        addOptions(*menu, item);
        menu->addSeparator();
        // Finder gets “Open” even while it runs, and never “Hide” or “Quit”; another application
        // gets either “Open” or that pair, depending on whether it runs.
        if (!item.runningApplication || isFinder) {
            add(QStringLiteral("Open"), *menu, [item](DockModel& model) { model.activate(item); });
        }
        if (item.runningApplication && !isFinder) {
            const pid_t pid = item.runningApplication->processIdentifier;
            // The label shows the state when the menu was built; toggleHidden() looks up the
            // current one before it acts.
            add(item.runningApplication->isHidden ? QStringLiteral("Show") : QStringLiteral("Hide"), *menu,
                [pid](DockModel& model) { model.toggleHidden(pid); });
            add(QStringLiteral("Quit"), *menu,
                [pid](DockModel& model) { model.dependencies_.workspace->terminateApplication(pid); });
        }
        break;
    case DockItem::Kind::file:
        add(QStringLiteral("Open"), *menu, [item](DockModel& model) { model.activate(item); });
        menu->addSeparator();
        add(QStringLiteral("Remove from Dock"), *menu, [item](DockModel& model) { model.remove(item); });
        addShowInFinder(*menu, item);
        break;
    case DockItem::Kind::folder:
        break;
    }
    return menu;
}

void DockModel::addOptions(QMenu& menu, const DockItem& item) {
    auto* options = new QMenu(QStringLiteral("Options"), &menu);
    menu.addMenu(options);
    if (item.id != finderID) {
        QAction* keep = add(QStringLiteral("Keep in Dock"), *options, [item](DockModel& model) {
            // Decided by the captured item, so the action matches the check mark set below, even
            // if the pin has changed since.
            if (item.isPinned) {
                model.remove(item);
            } else {
                model.pin(QUrl::fromLocalFile(item.url));
            }
        });
        keep->setCheckable(true);
        keep->setChecked(item.isPinned);
    }
    addShowInFinder(*options, item);
}

void DockModel::addShowInFinder(QMenu& menu, const DockItem& item) {
    add(QStringLiteral("Show in Finder"), menu, [path = item.url](DockModel& model) {
        model.dependencies_.workspace->activateFileViewerSelecting(path);
    });
}

QAction* DockModel::add(const QString& title, QMenu& menu, std::function<void(DockModel&)> action) {
    // The menu is the parent and deletes the entry, so the returned pointer is valid only as long
    // as the menu.
    auto* item = new ActionMenuItem(title, QString(), weakly(std::move(action)), &menu);
    menu.addAction(item);
    return item;
}

std::function<void()> DockModel::weakly(std::function<void(DockModel&)> action) {
    return [weak = std::weak_ptr(self_), action = std::move(action)] {
        if (const auto model = weak.lock()) {
            action(**model);
        }
    };
}

} // namespace pilvo
