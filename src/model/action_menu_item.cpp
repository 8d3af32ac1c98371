/*
 * Connects a menu action's triggered signal to a stored closure, with an optional Ctrl shortcut:
 * key "q" gives Ctrl+Q. An empty closure makes choosing the item do nothing.
 */
#include "model/action_menu_item.h"

#include <QKeySequence>

namespace pilvo {

ActionMenuItem::ActionMenuItem(const QString& title, const QString& key, std::function<void()> handler,
                               QObject* parent)
    : QAction(title, parent), handler_(std::move(handler)) {
    if (!key.isEmpty()) {
        setShortcut(QKeySequence(QStringLiteral("Ctrl+") + key.toUpper()));
    }
    connect(this, &QAction::triggered, this, &ActionMenuItem::invoke);
}

void ActionMenuItem::invoke() {
    if (handler_) {
        handler_();
    }
}

} // namespace pilvo
