#pragma once

#include <QImage>
#include <QProcess>
#include <QRect>
#include <QTemporaryDir>
#include <QVariantMap>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <vector>
#include <xcb/xcb.h>

namespace pilvo {

// Deadlines only stop a broken test; the sanitised program starts slowly.
inline constexpr std::chrono::seconds startDeadline(60);
inline constexpr std::chrono::seconds changeDeadline(20);

/// How far above the monitor's bottom the panels reach at most.
inline constexpr int panelReach = 400;

/// The standard output of a program run to its end.
QByteArray output(const QString& program, const QStringList& arguments);

/// The monitors of the virtual display, top-left and y down.
std::vector<QRect> monitors();

/// Where the X window `window` (its id) lies on the screen, top-left and y down.
QRect windowFrame(const QString& window);

/// The frames of the process's mapped windows, top-left and y down.
std::vector<QRect> mappedWindows(qint64 pid);

/// Where a system tray (trayer) lies on the display; empty while none shows.
QRect trayArea();

/// What the screen shows in `area`.
QImage screenshot(const QRect& area);

/// The pixels of one colour in an area of the screen: how many, and their bounding box in screen
/// coordinates.
struct Marker {
    int pixels = 0;
    QRect bounds;
};

/// The pixels in `area` of the screen within `tolerance` (summed over the channels) of `colour`.
Marker colourPixels(const QRect& area, QColor colour, int tolerance);

/// A plain managed window of our own at (200, 200), 400 × 300, that can hold the keyboard.
class FocusWindow {
public:
    FocusWindow() : connection_(xcb_connect(nullptr, nullptr)) {
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_.get())).data;
        window_ = xcb_generate_id(connection_.get());
        const uint32_t values[] = {screen->white_pixel};
        xcb_create_window(connection_.get(), XCB_COPY_FROM_PARENT, window_, screen->root, 200, 200, 400, 300,
                          0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL, values);
        xcb_map_window(connection_.get(), window_);
        xcb_flush(connection_.get());
    }

    QString id() const { return QString::number(window_); }

private:
    struct Disconnect {
        void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
    };
    std::unique_ptr<xcb_connection_t, Disconnect> connection_;
    xcb_window_t window_ = 0;
};

/// The band along the bottom of `screen` where its dock draws.
QRect dockBand(const QRect& screen);

/// Waits until `look` finds at least `pixels` pixels, the same ones twice in a row (a tile faded in
/// and at rest), and answers them; what it found last when `deadline` passes first.
Marker settledMarker(const std::function<Marker()>& look, int pixels, std::chrono::milliseconds deadline);

/// The column under a resting tile at `tile` on `screen`, down to the screen's bottom edge, where
/// the tile's running indicator shows.
QRect runningIndicatorArea(const QRect& tile, const QRect& screen);

/// The real program in a home of its own on the virtual display, which it needs; ends the
/// program in order after the test, so that nothing it started writes into the home later.
class DockSessionTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    /// Writes a preference domain of the home as the program reads it.
    void writeDomain(const QString& domain, const QVariantMap& values);

    /// Starts the program with `defaults` as its own domain and `variables` added to its
    /// environment, and waits until it is ready.
    void startDock(const QVariantMap& defaults = {}, const std::map<QString, QString>& variables = {});

    /// Ends the program in order and starts it again on the same home and preferences.
    void restartDock();

    QTemporaryDir home_;
    QProcess dock_;

private:
    void launchDock();

protected:
    QString errors_;
};

} // namespace pilvo
