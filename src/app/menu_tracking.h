#pragma once

#include <QObject>
#include <QPointer>
#include <QSet>
#include <functional>

class QMenu;

namespace pilvo {

/// Whether any menu of the program is open: every menu that shows counts until it hides or goes
/// away, submenus and the menus of every window alike. Watches the application's events from
/// construction on. Main thread only.
class MenuTracking : public QObject {
public:
    /// `changed` runs whenever `isTracking()` turns.
    explicit MenuTracking(std::function<void()> changed = nullptr);
    ~MenuTracking() override;

    bool isTracking() const { return !open_.isEmpty(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setOpen(QObject* menu, bool open);

    std::function<void()> changed_;
    QSet<QObject*> open_;
};

} // namespace pilvo
