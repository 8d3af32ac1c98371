#pragma once

#include "platform/accessibility.h"
#include "platform/accessibility_observer_registry.h"
#include "platform/running_application.h"
#include "platform/window_server.h"

#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace pilvo {

/// One scripted window of the simulated desktop.
struct SimulatedWindow {
    /// What a write of the frame does: takes effect, answers success and changes nothing, or
    /// takes effect and is put back at once by the application (which notifies a move).
    enum class Writes { apply, ignore, revert };

    Rect frame;
    QString role = AccessibilityName::roleWindow;
    QString subrole = AccessibilityName::subroleStandardWindow;
    std::optional<QString> title;
    bool minimized = false;
    bool modal = false;
    bool fullScreen = false;
    bool onScreen = true;
    int layer = 0;
    Writes writes = Writes::apply;
    /// Sizes smaller than this are raised to it by the application.
    std::optional<Size> minimumSize;
    /// Reads of these attributes answer the given value instead (a wrong type, for example).
    std::map<QString, AccessibilityValue> answers;
    std::map<QString, AccessibilityError> readErrors;
    std::map<QString, AccessibilityError> writeErrors;
    std::map<QString, AccessibilityError> actionErrors;
    std::set<QString> unsettable;
    /// Runs after every write that took effect, with the attribute's name.
    std::function<void(const QString& attribute)> afterWrite;

    static SimulatedWindow at(const Rect& frame) {
        SimulatedWindow window;
        window.frame = frame;
        return window;
    }
};

/// One scripted application.
struct SimulatedApplication {
    pid_t pid = 0;
    QString name;
    ActivationPolicy policy = ActivationPolicy::regular;
    bool active = false;
    /// Reading "AXWindows" fails with this error.
    std::optional<AccessibilityError> windowsError;
    /// No observer can be made for the application.
    bool refusesObservers = false;
    /// Registering these notifications fails.
    std::set<QString> unsupportedNotifications;
    std::vector<std::uint64_t> windows;
};

/// One call the program made, in order.
struct AccessibilityCall {
    enum class Kind { read, write, settable, action, observer, notification, windowList, trust, mouse };
    Kind kind;
    AccessibilityElement element;
    QString name;
};

/// A desktop of scripted applications and windows behind the Accessibility and window-server
/// interfaces. Observers are delivered when the test calls `deliver()`; every call is journalled.
/// Single-threaded: tests drive it from the main thread.
class SimulatedAccessibility final : public Accessibility, public WindowServer {
public:
    SimulatedAccessibility();

    pid_t addApplication(const QString& name, ActivationPolicy policy = ActivationPolicy::regular);
    AccessibilityElement addWindow(pid_t pid, SimulatedWindow window);
    SimulatedApplication& application(pid_t pid);
    SimulatedWindow& window(const AccessibilityElement& element);
    const std::map<pid_t, SimulatedApplication>& applications() const { return applications_; }
    /// The application quits: its windows close and it leaves the list.
    void quit(pid_t pid);
    void closeWindow(const AccessibilityElement& element);

    /// Posts the change where `reportTrustChanges` is on.
    void setTrusted(bool trusted);
    /// From now on the trust state's changes are reported, as the X11 host does.
    void reportTrustChanges() { trustReported_ = true; }
    void setLeftButtonDown(bool down) { leftButtonDown_ = down; }
    void setWindowNumbers(bool available) { windowNumbers_ = available; }

    /// Queues a notification of `element` for its application's observers.
    void notify(const AccessibilityElement& element, const QString& notification);
    /// Delivers the queued notifications.
    void deliver();

    const std::vector<AccessibilityCall>& journal() const { return journal_; }
    void clearJournal() { journal_.clear(); }
    /// The calls of `kind` named `name` (any name when empty), optionally only of `pid`.
    std::size_t count(AccessibilityCall::Kind kind, const QString& name = {},
                      std::optional<pid_t> pid = {}) const;

    bool isProcessTrusted() override;
    bool requestTrust() override;
    NotificationCenter* trustNotifications() override { return trustReported_ ? &trust_ : nullptr; }
    AccessibilityResult<AccessibilityValue> copyAttributeValue(const AccessibilityElement& element,
                                                               const QString& attribute) override;
    AccessibilityError setAttributeValue(const AccessibilityElement& element, const QString& attribute,
                                         const AccessibilityValue& value) override;
    AccessibilityResult<bool> isAttributeSettable(const AccessibilityElement& element,
                                                  const QString& attribute) override;
    AccessibilityError performAction(const AccessibilityElement& element, const QString& action) override;
    std::unique_ptr<AccessibilityObserver> createObserver(pid_t pid,
                                                          AccessibilityObserver::Callback callback) override;
    bool hasWindowNumbers() const override { return windowNumbers_; }
    AccessibilityResult<std::uint32_t> windowNumber(const AccessibilityElement& element) override;

    std::optional<std::vector<WindowServerRow>> onScreenWindows() override;
    bool isLeftMouseButtonDown() override;

    int prompts() const { return prompts_; }

private:
    AccessibilityResult<AccessibilityValue> windowAttribute(const SimulatedWindow& window,
                                                            const QString& attribute);
    AccessibilityError writeFrame(const AccessibilityElement& element, SimulatedWindow& window,
                                  const QString& attribute, const AccessibilityValue& value);
    SimulatedWindow* find(const AccessibilityElement& element);
    void record(AccessibilityCall::Kind kind, const AccessibilityElement& element, const QString& name);

    std::map<pid_t, SimulatedApplication> applications_;
    std::map<std::uint64_t, SimulatedWindow> windows_;
    std::shared_ptr<AccessibilityObserverRegistry> registry_;
    std::vector<std::pair<AccessibilityElement, QString>> queued_;
    std::vector<AccessibilityCall> journal_;
    pid_t nextPID_ = 1000;
    std::uint64_t nextWindow_ = 0x400001;
    bool trusted_ = true;
    bool trustReported_ = false;
    NotificationCenter trust_;
    bool leftButtonDown_ = false;
    bool windowNumbers_ = true;
    int prompts_ = 0;
};

} // namespace pilvo
