#pragma once

#include "core/geometry.h"

#include <QByteArray>
#include <QProcess>

namespace pilvo {

/// An X server of the test's own with a window manager, laid out like the virtual display: two
/// 1920 x 1080 monitors side by side, the left one on the server's output and the right one set
/// by hand. Tests switch desktops, fill monitors and move the pointer here without disturbing
/// the tests that share the machine's display. DISPLAY names it while it lives.
class PrivateDisplay {
public:
    static constexpr Rect left{0, 0, 1920, 1080};
    static constexpr Rect right{1920, 0, 1920, 1080};
    static constexpr const char* leftName = "PILVO-LEFT";
    static constexpr const char* rightName = "PILVO-RIGHT";

    PrivateDisplay();
    ~PrivateDisplay();
    PrivateDisplay(const PrivateDisplay&) = delete;
    PrivateDisplay& operator=(const PrivateDisplay&) = delete;

    /// True once the server and its window manager run.
    bool isRunning() const { return running_; }

private:
    bool startServer();
    bool startWindowManager();

    QByteArray previousDisplay_;
    QProcess server_;
    QProcess windowManager_;
    bool running_ = false;
};

} // namespace pilvo
