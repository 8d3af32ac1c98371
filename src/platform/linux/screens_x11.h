#pragma once

#include "platform/linux/x11_connection.h"
#include "platform/linux/x11_display_layout.h"
#include "platform/screens.h"

#include <QObject>
#include <memory>

namespace pilvo {

/// The toolkit's screens, main screen first. When the toolkit runs on X11 they are numbered from
/// the X server's RandR monitors and their visible frames come from the work area (see
/// `X11DisplayLayout`); otherwise they are numbered by their place (1, 2, ...) with UUID texts from
/// their names and the toolkit's available areas. Posts `parametersChanged` once per event-loop
/// turn in which screens came, went, moved, changed size or changed their available area.
class ScreensX11 final : public ScreenService {
public:
    /// Made on the main thread once the application object exists.
    static std::unique_ptr<ScreensX11> create();

    /// Reads the X server through `connection`; without one, numbers the screens by place.
    explicit ScreensX11(std::unique_ptr<X11Connection> connection);
    ScreensX11(const ScreensX11&) = delete;
    ScreensX11& operator=(const ScreensX11&) = delete;

    std::vector<ScreenInfo> screens() override;
    std::optional<ScreenInfo> info(const QScreen* screen) override;
    NotificationCenter& notificationCenter() override { return center_; }

private:
    static std::vector<QScreen*> ordered();
    std::optional<X11DisplayLayout> readLayout();
    static ScreenInfo describe(QScreen& screen, std::size_t index,
                               const std::optional<X11DisplayLayout>& layout);
    void watch(QScreen* screen);
    void changed();

    std::unique_ptr<X11Connection> connection_;
    NotificationCenter center_;
    bool postPending_ = false;
    // Owns the toolkit connections and the queued post, so that neither outlives the service.
    QObject context_;
};

} // namespace pilvo
