#pragma once

#include "platform/full_screen_spaces.h"
#include "platform/linux/x11_connection.h"

#include <QSocketNotifier>
#include <memory>

namespace pilvo {

/// Full-screen spaces from EWMH: a monitor shows one while a managed window on the current desktop
/// (or on every desktop) is viewable, not hidden and in the full-screen state with its centre on
/// that monitor; the answer holds the monitors' display UUID texts (as `ScreensX11` gives them).
/// The answer is read again only after the X server reported a change of the windows, desktops or
/// monitors, so asking while nothing changes costs no request. Posts `activeSpaceChanged` on the
/// main thread when the current desktop changes. Without an X server it knows no full-screen
/// display and never posts.
class FullScreenSpacesX11 final : public FullScreenSpaces {
public:
    /// Made on the main thread; reads the X server only when the toolkit runs on X11.
    static std::unique_ptr<FullScreenSpacesX11> create();

    /// Made on the main thread; reads the X server of $DISPLAY whatever the toolkit draws on.
    static std::unique_ptr<FullScreenSpacesX11> connect();

    ~FullScreenSpacesX11() override;
    FullScreenSpacesX11(const FullScreenSpacesX11&) = delete;
    FullScreenSpacesX11& operator=(const FullScreenSpacesX11&) = delete;

    QSet<QString> fullScreenDisplays() override;
    NotificationCenter& notificationCenter() override { return center_; }

private:
    FullScreenSpacesX11(std::unique_ptr<X11Connection> queries, std::unique_ptr<X11Connection> events);
    void watchRoot();
    void watchClients();
    void readEvents();
    QSet<QString> readDisplays();

    std::unique_ptr<X11Connection> queries_;
    // Its own connection, which makes no requests that wait, so no event stays queued unseen.
    std::unique_ptr<X11Connection> events_;
    std::unique_ptr<QSocketNotifier> notifier_;
    NotificationCenter center_;
    QSet<QString> displays_;
    bool stale_ = true;
};

} // namespace pilvo
