/*
 * Reads and controls other applications' windows through the Accessibility service. `scan` picks
 * the applications on the main thread, reads their windows on its own queue and returns to the
 * main thread with the minimised ones, while `windows` reads on the calling thread through the
 * same helpers. `focus` and `minimize` act on a record made earlier, so they copy its element and
 * check trust again before using it. Their failures go through `report`, and a success clears
 * `lastError_`.
 */
#include "windows/window_manager.h"

#include "core/integration_error.h"
#include "core/logger.h"
#include "core/main_thread.h"
#include "core/notification_center.h"
#include "windows/accessibility_error_text.h"

#include <algorithm>

namespace pilvo {

namespace {

constexpr float messagingTimeout = 0.15f;
// Bounds the work per application: a window takes up to three attribute reads, so 128 windows cost
// at most 384 reads plus one for the list.
constexpr std::size_t windowsPerApplication = 128;

const QString untrustedMessage =
    QStringLiteral("Allow Pilvo in System Settings → Privacy & Security → Accessibility to control windows.");
const QString accessibilitySettingsURL =
    QStringLiteral("x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility");

struct ApplicationRef {
    pid_t pid;
    QString name;
};

QString applicationName(const RunningApplication& application) {
    return application.localizedName.value_or(QStringLiteral("Application"));
}

// Gives nothing when the role is something else or cannot be read, as an empty optional also
// differs from the window role. A title that is missing, unreadable or only spaces becomes the
// application's name. An unreadable minimised state counts as false, so `scan` leaves that window
// out.
std::optional<DockWindow> readWindow(Accessibility& accessibility, AccessibilityElement window,
                                     const ApplicationRef& application) {
    window.setMessagingTimeout(messagingTimeout);
    if (accessibility.copyAttributeValue(window, AccessibilityName::role).as<QString>() !=
        AccessibilityName::roleWindow) {
        return std::nullopt;
    }
    const QString title = accessibility.copyAttributeValue(window, AccessibilityName::title)
                              .as<QString>()
                              .value_or(QString())
                              .trimmed();
    const bool minimized =
        accessibility.copyAttributeValue(window, AccessibilityName::minimized).as<bool>().value_or(false);
    return DockWindow{DockWindow::identifier(window),
                      title.isEmpty() ? application.name : title,
                      application.pid,
                      window,
                      application.name,
                      minimized};
}

// An application whose window list cannot be read yields an empty result, the same as one without
// windows, so one failure does not end a scan of the others.
std::vector<DockWindow> readWindows(Accessibility& accessibility, const ApplicationRef& application) {
    AccessibilityElement element = AccessibilityElement::application(application.pid);
    element.setMessagingTimeout(messagingTimeout);
    const auto elements = accessibility.copyAttributeValue(element, AccessibilityName::windows)
                              .as<std::vector<AccessibilityElement>>();
    std::vector<DockWindow> windows;
    if (!elements) {
        return windows;
    }
    const std::size_t count = std::min(elements->size(), windowsPerApplication);
    for (std::size_t index = 0; index < count; ++index) {
        if (auto window = readWindow(accessibility, (*elements)[index], application)) {
            windows.push_back(std::move(*window));
        }
    }
    return windows;
}

bool isReported(AccessibilityError error) {
    return error != AccessibilityError::success;
}

} // namespace

// Held strongly by the manager and weakly by a running scan, so the scan can tell whether the
// manager still exists when it finishes. The flag is set and cleared on the main thread, which is
// why it needs no lock.
struct WindowManager::ScanState {
    bool scanInFlight = false;
};

// `services_` is declared before `scanQueue_`, so `makeQueue` is taken from the member after the
// argument has been moved into it.
WindowManager::WindowManager(WindowControlServices services)
    : services_(std::move(services)),
      scanQueue_(services_.makeQueue(QStringLiteral("com.quorvalen.Pilvo.window-scan"))),
      scanState_(std::make_shared<ScanState>()) {}

WindowManager::~WindowManager() = default;

void WindowManager::scan(ScanCallback callback) {
    // Comes before the trust check, so a request during a scan is dropped even when trust has just
    // been lost.
    if (scanState_->scanInFlight) {
        return;
    }
    if (!services_.isTrusted()) {
        // Answers before `scan` returns, unlike a real scan, so the caller must be ready for its
        // callback to run inside the call.
        callback({});
        return;
    }
    std::vector<ApplicationRef> applications;
    for (const RunningApplication& application : services_.workspace->runningApplications()) {
        if (application.activationPolicy == ActivationPolicy::regular && !application.isTerminated &&
            application.processIdentifier != services_.processIdentifier) {
            applications.push_back({application.processIdentifier, applicationName(application)});
        }
    }
    // Nothing to read: the queue and the main thread are not woken for it.
    if (applications.empty()) {
        callback({});
        return;
    }
    scanState_->scanInFlight = true;
    // The job owns all it needs: a share of the accessibility service, the list of applications
    // and the callback. It does not touch the manager, which may be destroyed while the job runs.
    scanQueue_->async([accessibility = services_.accessibility, applications = std::move(applications),
                       state = std::weak_ptr<ScanState>(scanState_),
                       callback = std::move(callback)]() mutable {
        std::vector<DockWindow> minimized;
        for (const ApplicationRef& application : applications) {
            for (DockWindow& window : readWindows(*accessibility, application)) {
                if (window.isMinimized) {
                    minimized.push_back(std::move(window));
                }
            }
        }
        dispatchToMain([state, minimized = std::move(minimized), callback = std::move(callback)]() mutable {
            // The flag is cleared before the callback, so the callback may start the next scan.
            // The callback runs even when the manager is gone, so whatever it captures must
            // outlive the manager or be checked.
            if (const auto alive = state.lock()) {
                alive->scanInFlight = false;
            }
            callback(std::move(minimized));
        });
    });
}

std::vector<DockWindow> WindowManager::windows(const RunningApplication& application) {
    if (!services_.isTrusted() || application.isTerminated) {
        return {};
    }
    return readWindows(*services_.accessibility,
                       {application.processIdentifier, applicationName(application)});
}

void WindowManager::focus(const DockWindow& window) {
    if (!services_.isTrusted()) {
        report(untrustedMessage);
        return;
    }
    // The record may be older than the application's end, so the process is looked up again. This
    // gives the user a message that names the application instead of a bare Accessibility error.
    const auto running = services_.workspace->runningApplications();
    const auto application =
        std::find_if(running.begin(), running.end(), [&](const RunningApplication& candidate) {
            return candidate.processIdentifier == window.pid && !candidate.isTerminated;
        });
    if (application == running.end()) {
        report(QStringLiteral("“") + window.appName +
               QStringLiteral("” has closed. Its window is no longer available."));
        return;
    }
    restoreAndRaise(window);
}

// On the host, raising a window through the window manager also activates and unhides its
// application, so the separate unhide and activate steps fold into the raise below.
void WindowManager::restoreAndRaise(const DockWindow& window) {
    Accessibility& accessibility = *services_.accessibility;
    AccessibilityElement element = window.element;
    element.setMessagingTimeout(messagingTimeout);
    // The live state wins over the record: a window recorded as minimised that the user has since
    // restored is not written to. The recorded state serves only when the read fails.
    const bool restore = accessibility.copyAttributeValue(element, AccessibilityName::minimized)
                             .as<bool>()
                             .value_or(window.isMinimized);
    if (restore) {
        if (const auto error = accessibility.setAttributeValue(element, AccessibilityName::minimized, false);
            isReported(error)) {
            report(QStringLiteral("Could not restore “") + window.title + QStringLiteral("”: ") +
                   accessibilityErrorText(error) + QLatin1Char('.'));
            // Returns before the raise, so that one failed restore leads to one report.
            return;
        }
    }
    // The result is ignored on purpose: the raise below still runs when this write is refused, and
    // it alone decides between success and a reported error.
    accessibility.setAttributeValue(element, AccessibilityName::main, true);
    if (const auto error = accessibility.performAction(element, AccessibilityName::raise);
        isReported(error)) {
        report(QStringLiteral("Could not bring “") + window.title + QStringLiteral("” forward: ") +
               accessibilityErrorText(error) + QLatin1Char('.'));
        return;
    }
    lastError_.reset();
}

// The application is not looked up first as in `focus`; a window that has gone shows up as an
// error from the write.
void WindowManager::minimize(const DockWindow& window) {
    if (!services_.isTrusted()) {
        report(untrustedMessage);
        return;
    }
    AccessibilityElement element = window.element;
    element.setMessagingTimeout(messagingTimeout);
    if (const auto error =
            services_.accessibility->setAttributeValue(element, AccessibilityName::minimized, true);
        isReported(error)) {
        report(QStringLiteral("Could not minimize “") + window.title + QStringLiteral("”: ") +
               accessibilityErrorText(error) + QLatin1Char('.'));
        return;
    }
    lastError_.reset();
}

// Opens the settings page in addition to asking for trust. Without an accessibility service only
// the page is opened, and an empty `openURL` must be skipped because calling an empty
// `std::function` throws.
void WindowManager::requestAccess() {
    if (services_.isTrusted()) {
        return;
    }
    if (services_.accessibility) {
        services_.accessibility->requestTrust();
    }
    if (services_.openURL) {
        services_.openURL(accessibilitySettingsURL);
    }
}

// Stores the message before posting it, so that an observer that reads `lastError()` during the
// notification finds this failure and not the one before.
void WindowManager::report(const QString& message) {
    lastError_ = message;
    systemLog(QStringLiteral("Pilvo window control: ") + message);
    postIntegrationError(message);
}

} // namespace pilvo
