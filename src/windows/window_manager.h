#pragma once

#include "platform/running_application.h"
#include "windows/dock_window.h"
#include "windows/window_control_services.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace pilvo {

/// The program's gateway to other applications' windows: lists minimised windows off the main
/// thread, lists one application's windows, brings a window forward and minimises one. Failures
/// the user should see go to `lastError()`, the plain system log and the integration-error
/// notification. Main thread only.
class WindowManager {
public:
    using ScanCallback = std::function<void(std::vector<DockWindow> minimized)>;

    explicit WindowManager(WindowControlServices services);
    ~WindowManager();
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

    /// Collects the minimised windows of every regular application and hands them to `callback`
    /// on the main thread. While a scan runs, further requests are dropped without a callback.
    /// Without trust or without a regular application the answer, empty, comes at once.
    void scan(ScanCallback callback);

    /// Every window of `application`, minimised or not, read on the calling thread.
    std::vector<DockWindow> windows(const RunningApplication& application);

    /// Brings `window` forward, restoring it first when it is minimised.
    void focus(const DockWindow& window);

    void minimize(const DockWindow& window);

    /// True when window control is available and the program may use it.
    bool isTrusted() const { return services_.isTrusted(); }

    /// Asks the user for Accessibility permission when the program lacks it.
    void requestAccess();

    /// The last reported failure; cleared by a successful `focus` or `minimize`.
    const std::optional<QString>& lastError() const { return lastError_; }

    /// The name of the notification that carries reported failures, with the text under "message".

private:
    struct ScanState;

    void report(const QString& message);
    void restoreAndRaise(const DockWindow& window);

    WindowControlServices services_;
    std::unique_ptr<WorkQueue> scanQueue_;
    std::shared_ptr<ScanState> scanState_;
    std::optional<QString> lastError_;
};

} // namespace pilvo
