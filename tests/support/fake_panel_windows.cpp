#include "support/fake_panel_windows.h"

#include <QWindow>

namespace pilvo {

void FakePanelWindows::configureDockPanel(QWindow& window) {
    Panel& panel = panels_[&window];
    panel.configured = true;
    panel.shownWhenConfigured = window.isVisible();
}

void FakePanelWindows::setInputRegion(QWindow& window, const QRegion& region) {
    Panel& panel = panels_[&window];
    panel.inputRegion = region;
    ++panel.inputRegionWrites;
}

void FakePanelWindows::setAcceptsFocus(QWindow& window, bool accepts) {
    panels_[&window].acceptsFocus = accepts;
}

void FakePanelWindows::focusWindow(std::optional<std::uint64_t> window) {
    focusRequests.push_back(window);
    active = window;
}

} // namespace pilvo
