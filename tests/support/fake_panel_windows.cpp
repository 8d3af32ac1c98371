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

} // namespace pilvo
