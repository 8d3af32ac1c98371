/*
 * Fallbacks for window systems that lack these panel features: they report nothing, log that the
 * request is unsupported, or use Qt.
 */
#include "platform/panel_windows.h"

#include "core/logger.h"

#include <QWindow>

namespace pilvo {

std::optional<std::uint64_t> PanelWindows::activeWindow() {
    return std::nullopt;
}

void PanelWindows::reserveBottomBand(QWindow&, const std::optional<QRect>&) {
    Logger(programSubsystem, QStringLiteral("PanelWindows"))
        .info(QStringLiteral("Reserving room for the dock is not supported here."));
}

void PanelWindows::giveKeyboard(QWindow& window) {
    // Only a request: the window system may delay or decline it, so focus need not have moved on
    // return.
    window.requestActivate();
}

void PanelWindows::focusWindow(std::optional<std::uint64_t>) {
    Logger(programSubsystem, QStringLiteral("PanelWindows"))
        .info(QStringLiteral("Handing the keyboard to another window is not supported here."));
}

// Null leaves painting to the toolkit; `lost` is dropped uncalled.
std::unique_ptr<PanelSurface> PanelWindows::createSurface(QWindow&, std::function<void()>) {
    return nullptr;
}

} // namespace pilvo
