#pragma once

#include <QAction>
#include <functional>

namespace pilvo {

/// A menu item that runs a stored closure each time it is chosen.
class ActionMenuItem : public QAction {
    Q_OBJECT
public:
    /// `key` is the key equivalent ("" for none); modifiers other than the default are set by
    /// the caller afterwards.
    ActionMenuItem(const QString& title, const QString& key, std::function<void()> handler,
                   QObject* parent = nullptr);

    /// Runs the handler.
    void invoke();

private:
    std::function<void()> handler_;
};

} // namespace pilvo
