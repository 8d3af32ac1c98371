#pragma once

#include "platform/panel_windows.h"

#include <QHash>
#include <QRegion>
#include <optional>
#include <vector>

namespace pilvo {

/// Records what the program asks of its panels' windows.
class FakePanelWindows final : public PanelWindows {
public:
    struct Panel {
        bool configured = false;
        /// Whether the window was already shown when it was configured.
        bool shownWhenConfigured = false;
        std::optional<QRegion> inputRegion;
        int inputRegionWrites = 0;
        bool acceptsFocus = false;
    };

    /// What was asked of `window`; a default record when nothing was.
    Panel panel(const QWindow& window) const { return panels_.value(&window); }

    void configureDockPanel(QWindow& window) override;
    void setInputRegion(QWindow& window, const QRegion& region) override;
    void setAcceptsFocus(QWindow& window, bool accepts) override;

private:
    QHash<const QWindow*, Panel> panels_;
};

} // namespace pilvo
