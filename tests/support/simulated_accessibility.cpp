/*
 * Answers accessibility calls from a model of applications and windows in memory, with errors and
 * refusals a test can script. `applications_` lists the window identifiers of each process and
 * `windows_` holds the windows, so the two have to change together. Calls that go through
 * `record()` enter `journal_` before they are answered, which makes failed attempts countable.
 * Notifications are queued and reach observers only in `deliver()`, so a test decides what happens
 * between a change and its report.
 */
#include "support/simulated_accessibility.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace pilvo {

namespace {

using Value = AccessibilityResult<AccessibilityValue>;
using Kind = AccessibilityCall::Kind;

// Each side is raised on its own and the origin stays: 300 by 100 with a minimum of 200 by 150
// becomes 300 by 150.
Rect clamped(Rect frame, const std::optional<Size>& minimum) {
    if (minimum) {
        frame.size.width = std::max(frame.size.width, minimum->width);
        frame.size.height = std::max(frame.size.height, minimum->height);
    }
    return frame;
}

} // namespace

SimulatedAccessibility::SimulatedAccessibility()
    : registry_(std::make_shared<AccessibilityObserverRegistry>(
          [this](const AccessibilityElement& element, const QString& notification) {
              // Looks only at the application, so the element of a closed window is still accepted
              // while its process is known.
              const auto found = applications_.find(element.pid);
              if (found == applications_.end()) {
                  return AccessibilityError::invalidElement;
              }
              return found->second.unsupportedNotifications.contains(notification)
                         ? AccessibilityError::notificationUnsupported
                         : AccessibilityError::success;
          })) {}

pid_t SimulatedAccessibility::addApplication(const QString& name, ActivationPolicy policy) {
    const pid_t pid = nextPID_++;
    applications_[pid] = SimulatedApplication{pid, name, policy, false, std::nullopt, false, {}, {}};
    return pid;
}

AccessibilityElement SimulatedAccessibility::addWindow(pid_t pid, SimulatedWindow window) {
    // One counter serves all applications, since `windows_` is keyed by the identifier alone.
    const std::uint64_t identifier = nextWindow_++;
    windows_[identifier] = std::move(window);
    application(pid).windows.push_back(identifier);
    return AccessibilityElement::window(pid, identifier);
}

// Throws for a pid that was never added or has quit.
SimulatedApplication& SimulatedAccessibility::application(pid_t pid) {
    return applications_.at(pid);
}

// Throws where the accessibility calls, which use `find()` directly, answer `invalidElement`.
SimulatedWindow& SimulatedAccessibility::window(const AccessibilityElement& element) {
    SimulatedWindow* window = find(element);
    if (window == nullptr) {
        throw std::out_of_range("no such simulated window");
    }
    return *window;
}

SimulatedWindow* SimulatedAccessibility::find(const AccessibilityElement& element) {
    const auto application = applications_.find(element.pid);
    if (application == applications_.end()) {
        return nullptr;
    }
    // The process named by the element has to own the window: a valid identifier with another pid
    // finds nothing. The `at()` below relies on `addWindow`, `closeWindow` and `quit` keeping both
    // containers in step.
    const auto& owned = application->second.windows;
    if (std::find(owned.begin(), owned.end(), element.identifier) == owned.end()) {
        return nullptr;
    }
    return &windows_.at(element.identifier);
}

void SimulatedAccessibility::quit(pid_t pid) {
    // The windows go first, because only the application's entry says which ones are its own. No
    // `elementDestroyed` is queued for them, unlike in `closeWindow`.
    for (const std::uint64_t identifier : application(pid).windows) {
        windows_.erase(identifier);
    }
    applications_.erase(pid);
}

void SimulatedAccessibility::closeWindow(const AccessibilityElement& element) {
    std::erase(application(element.pid).windows, element.identifier);
    windows_.erase(element.identifier);
    // By the time this is delivered the window is gone, so an observer that reads the element gets
    // `invalidElement`.
    notify(element, AccessibilityName::elementDestroyed);
}

void SimulatedAccessibility::notify(const AccessibilityElement& element, const QString& notification) {
    queued_.emplace_back(element, notification);
}

void SimulatedAccessibility::deliver() {
    // Takes the whole queue before the loop. A callback that causes another notification adds it
    // to the new queue, where it waits for the next `deliver()` instead of changing the list being
    // walked.
    for (const auto& [element, notification] : std::exchange(queued_, {})) {
        registry_->deliver(element, notification);
    }
}

std::size_t SimulatedAccessibility::count(Kind kind, const QString& name, std::optional<pid_t> pid) const {
    return static_cast<std::size_t>(
        std::count_if(journal_.begin(), journal_.end(), [&](const AccessibilityCall& call) {
            // An empty name or an absent pid matches everything: `title` without a pid counts the
            // calls of that kind for `title` in all applications.
            return call.kind == kind && (name.isEmpty() || call.name == name) &&
                   (!pid || call.element.pid == *pid);
        }));
}

void SimulatedAccessibility::record(Kind kind, const AccessibilityElement& element, const QString& name) {
    journal_.push_back({kind, element, name});
}

void SimulatedAccessibility::setTrusted(bool trusted) {
    // The new value is stored first, whether or not it is reported. Setting true twice posts at
    // most once, and with `trustReported_` off the change shows only when someone asks.
    if (std::exchange(trusted_, trusted) != trusted && trustReported_) {
        trust_.post(trustDidChange);
    }
}

bool SimulatedAccessibility::isProcessTrusted() {
    record(Kind::trust, {}, {});
    return trusted_;
}

bool SimulatedAccessibility::requestTrust() {
    // Counted here instead of in the journal. Asking grants nothing; the answer changes only
    // through `setTrusted`.
    ++prompts_;
    return trusted_;
}

Value SimulatedAccessibility::copyAttributeValue(const AccessibilityElement& element,
                                                 const QString& attribute) {
    record(Kind::read, element, attribute);
    if (!element.isApplication()) {
        const SimulatedWindow* window = find(element);
        return window != nullptr ? windowAttribute(*window, attribute)
                                 : Value::failed(AccessibilityError::invalidElement);
    }
    const auto application = applications_.find(element.pid);
    if (application == applications_.end()) {
        return Value::failed(AccessibilityError::invalidElement);
    }
    if (attribute != AccessibilityName::windows) {
        return Value::failed(AccessibilityError::attributeUnsupported);
    }
    // Checked after the attribute's name, so this error affects only reads of the window list.
    if (application->second.windowsError) {
        return Value::failed(*application->second.windowsError);
    }
    // An application without windows gives a successful empty list, not an error.
    std::vector<AccessibilityElement> elements;
    for (const std::uint64_t identifier : application->second.windows) {
        elements.push_back(AccessibilityElement::window(element.pid, identifier));
    }
    return Value::of(std::move(elements));
}

Value SimulatedAccessibility::windowAttribute(const SimulatedWindow& window, const QString& attribute) {
    using namespace AccessibilityName;
    // A scripted error beats a scripted answer, and both beat the window's own fields. With an
    // entry for `position` in `answers`, a write still moves the frame but reads keep giving the
    // scripted point.
    if (const auto error = window.readErrors.find(attribute); error != window.readErrors.end()) {
        return Value::failed(error->second);
    }
    if (const auto answer = window.answers.find(attribute); answer != window.answers.end()) {
        return Value::of(answer->second);
    }
    if (attribute == role || attribute == subrole) {
        return Value::of(attribute == role ? window.role : window.subrole);
    }
    if (attribute == position || attribute == size) {
        return attribute == position ? Value::of(window.frame.origin) : Value::of(window.frame.size);
    }
    if (attribute == minimized || attribute == modal || attribute == fullScreen || attribute == main) {
        // `main` has no case of its own: it falls through to the last comparison, which is false
        // for it. It therefore reads false unless `answers` holds something else.
        const bool value = attribute == minimized ? window.minimized
                           : attribute == modal   ? window.modal
                                                  : attribute == fullScreen && window.fullScreen;
        return Value::of(value);
    }
    if (attribute == title) {
        // A missing title is `noValue`, which tells callers that the attribute exists, unlike the
        // `attributeUnsupported` below.
        return window.title ? Value::of(*window.title) : Value::failed(AccessibilityError::noValue);
    }
    return Value::failed(AccessibilityError::attributeUnsupported);
}

AccessibilityError SimulatedAccessibility::setAttributeValue(const AccessibilityElement& element,
                                                             const QString& attribute,
                                                             const AccessibilityValue& value) {
    record(Kind::write, element, attribute);
    SimulatedWindow* window = find(element);
    if (window == nullptr) {
        return AccessibilityError::invalidElement;
    }
    // Comes before any change, so a refused write leaves the window as it was and doesn't run
    // `afterWrite`.
    if (const auto error = window->writeErrors.find(attribute); error != window->writeErrors.end()) {
        return error->second;
    }
    if (attribute == AccessibilityName::position || attribute == AccessibilityName::size) {
        return writeFrame(element, *window, attribute, value);
    }
    if (attribute == AccessibilityName::minimized) {
        // The value has to hold a bool; `std::get` throws for another type.
        window->minimized = std::get<bool>(value);
    } else if (attribute != AccessibilityName::main) {
        // A write to `main` gets past this test and succeeds but stores nothing, so only the
        // journal and `afterWrite` show it.
        return AccessibilityError::attributeUnsupported;
    }
    // Runs after the change, so the hook sees the new state. The hook is stored in the window and
    // must not close that window while it runs.
    if (window->afterWrite) {
        window->afterWrite(attribute);
    }
    return AccessibilityError::success;
}

AccessibilityError SimulatedAccessibility::writeFrame(const AccessibilityElement& element,
                                                      SimulatedWindow& window, const QString& attribute,
                                                      const AccessibilityValue& value) {
    // Reports success with the frame untouched, so a caller learns the outcome only by reading it
    // back.
    if (window.writes == SimulatedWindow::Writes::ignore) {
        return AccessibilityError::success;
    }
    if (window.writes == SimulatedWindow::Writes::revert) {
        // The frame never changes, but `moved` is queued as if the window had jumped back. This
        // holds for a size write too.
        notify(element, AccessibilityName::moved);
        return AccessibilityError::success;
    }
    Rect frame = window.frame;
    if (attribute == AccessibilityName::position) {
        frame.origin = std::get<Point>(value);
    } else {
        frame.size = std::get<Size>(value);
    }
    // Applied after position writes as well, so a window that began below its minimum grows when
    // it is first moved. With a minimum of 200 by 150, writing 100 by 300 stores 200 by 300 and
    // still succeeds.
    window.frame = clamped(frame, window.minimumSize);
    if (window.afterWrite) {
        window.afterWrite(attribute);
    }
    return AccessibilityError::success;
}

AccessibilityResult<bool> SimulatedAccessibility::isAttributeSettable(const AccessibilityElement& element,
                                                                      const QString& attribute) {
    record(Kind::settable, element, attribute);
    const SimulatedWindow* window = find(element);
    if (window == nullptr) {
        return AccessibilityResult<bool>::failed(AccessibilityError::invalidElement);
    }
    // `unsettable` shapes only this answer. `setAttributeValue` doesn't consult it, so a test that
    // wants the write itself to fail needs an entry in `writeErrors`.
    return AccessibilityResult<bool>::of(!window->unsettable.contains(attribute));
}

AccessibilityError SimulatedAccessibility::performAction(const AccessibilityElement& element,
                                                         const QString& action) {
    record(Kind::action, element, action);
    const SimulatedWindow* window = find(element);
    if (window == nullptr) {
        return AccessibilityError::invalidElement;
    }
    const auto error = window->actionErrors.find(action);
    // Actions change nothing in the model; one without a scripted error succeeds and is visible
    // only in the journal.
    return error != window->actionErrors.end() ? error->second : AccessibilityError::success;
}

std::unique_ptr<AccessibilityObserver>
SimulatedAccessibility::createObserver(pid_t pid, AccessibilityObserver::Callback callback) {
    record(Kind::observer, AccessibilityElement::application(pid), {});
    const auto application = applications_.find(pid);
    // The attempt is already in the journal, so a test can count retries against an application
    // that refuses observers.
    if (application == applications_.end() || application->second.refusesObservers) {
        return nullptr;
    }
    return registry_->create(pid, std::move(callback));
}

AccessibilityResult<std::uint32_t> SimulatedAccessibility::windowNumber(const AccessibilityElement& element) {
    if (!windowNumbers_ || find(element) == nullptr) {
        return AccessibilityResult<std::uint32_t>::failed(AccessibilityError::invalidElement);
    }
    // The same narrowed identifier appears in the rows of `onScreenWindows()`, which lets a caller
    // match an element to its row.
    return AccessibilityResult<std::uint32_t>::of(static_cast<std::uint32_t>(element.identifier));
}

std::optional<std::vector<WindowServerRow>> SimulatedAccessibility::onScreenWindows() {
    record(Kind::windowList, {}, {});
    std::vector<WindowServerRow> rows;
    for (const auto& [pid, application] : applications_) {
        for (const std::uint64_t identifier : application.windows) {
            const SimulatedWindow& window = windows_.at(identifier);
            // A minimized window is left out even when its `onScreen` flag is set. Rows are
            // grouped by application and follow its window list, not a stacking order.
            if (window.onScreen && !window.minimized) {
                rows.push_back(
                    {pid, window.layer, std::nullopt, static_cast<std::uint32_t>(identifier), window.frame});
            }
        }
    }
    return rows;
}

bool SimulatedAccessibility::isLeftMouseButtonDown() {
    record(Kind::mouse, {}, {});
    return leftButtonDown_;
}

} // namespace pilvo
