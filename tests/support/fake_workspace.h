#pragma once

#include "platform/workspace.h"

#include <QHash>
#include <QStringList>
#include <map>
#include <vector>

namespace pilvo {

/// A scriptable workspace for tests: applications are launched, activated, hidden and terminated by
/// typed calls, each of which posts the notification the real workspace posts for it. Requests to
/// open, launch, reveal and recycle are recorded and answered as scripted, completions on a later
/// turn of the event loop as the real workspace does. Tests whose applications live elsewhere (a
/// simulated desktop, real X clients) derive from it and answer `runningApplications()` themselves.
class FakeWorkspace : public Workspace {
public:
    struct ApplicationRequest {
        QString bundlePath;
        std::vector<QUrl> urls;
        friend bool operator==(const ApplicationRequest&, const ApplicationRequest&) = default;
    };

    /// Adds a running application and posts didLaunch. A process id of 0 is replaced by a fresh
    /// one. Returns the process id.
    pid_t launch(RunningApplication application);

    /// Removes the application and posts didTerminate; false when none runs under `pid`.
    bool terminate(pid_t pid);

    /// Makes the application the only active one and posts didActivate; false when none runs.
    bool activate(pid_t pid);

    /// Hides or unhides the application and posts didHide or didUnhide; false when none runs or
    /// it already is in that state.
    bool hide(pid_t pid);
    bool unhide(pid_t pid);

    /// Posts any notification now (wake, mount, unmount, ...).
    void post(const QString& name, const QVariantMap& userInfo = {});

    /// The answer of `urlForApplication`; none forgets it.
    void setApplicationURL(const QString& bundleIdentifier, const std::optional<QString>& path);

    /// The icon `iconForFile` answers for `path` at every size; null forgets it.
    void setIcon(const QString& path, ImageRef icon);

    /// URLs `open` cannot open; every other one opens.
    void setUnopenable(const QUrl& url) { unopenable_.push_back(url); }
    /// The error `openApplication` reports for `bundlePath`; none lets it succeed.
    void setLaunchError(const QString& bundlePath, std::optional<Error> error);
    /// The error the next `recycle` reports; none lets it succeed.
    void setRecycleError(std::optional<Error> error) { recycleError_ = std::move(error); }

    const std::vector<QUrl>& openedURLs() const { return opened_; }
    const std::vector<ApplicationRequest>& applicationRequests() const { return applicationRequests_; }
    const QStringList& revealedPaths() const { return revealed_; }
    const std::vector<QStringList>& recycleRequests() const { return recycleRequests_; }

    /// The icon `iconNamed` answers for `name` at every size; null forgets it.
    void setNamedIcon(const QString& name, ImageRef icon);

    int runningApplicationsCalls() const { return runningApplicationsCalls_; }
    int urlForApplicationCalls() const { return urlForApplicationCalls_; }
    int iconForFileCalls() const { return iconForFileCalls_; }
    /// The paths of every `prepareIconsForFiles` call, in order; each completes on a later turn of
    /// the event loop, as the real reading would.
    const std::vector<QStringList>& iconPreparations() const { return iconPreparations_; }

    std::vector<RunningApplication> runningApplications() override;
    std::vector<RunningApplication> runningApplications(const QString& bundleIdentifier) override;
    NotificationCenter& notificationCenter() override { return center_; }
    std::optional<QString> urlForApplication(const QString& bundleIdentifier) override;
    /// The icon set for `path`, else a generic icon that keeps its handle per path and size.
    ImageRef iconForFile(const QString& path, int pixelSize) override;
    void prepareIconsForFiles(const QStringList& paths, int pixelSize, std::function<void()> done) override;
    /// The icon set for `name`, else none.
    ImageRef iconNamed(const QString& name, int pixelSize) override;

    bool open(const QUrl& url) override;
    void openApplication(const QString& bundlePath, const std::vector<QUrl>& urls,
                         Completion completion) override;
    void activateFileViewerSelecting(const QString& path) override;
    void recycle(const QStringList& paths, Completion completion) override;
    /// Act at once on the fake's state, as `activate`, `hide`, `unhide` and `terminate` do.
    bool activateApplication(pid_t pid) override { return activate(pid); }
    bool hideApplication(pid_t pid) override { return hide(pid); }
    bool unhideApplication(pid_t pid) override { return unhide(pid); }
    bool terminateApplication(pid_t pid) override { return terminate(pid); }

private:
    RunningApplication* find(pid_t pid);
    void postApplication(const QString& name, pid_t pid);

    std::vector<RunningApplication> running_;
    NotificationCenter center_;
    QHash<QString, QString> applicationURLs_;
    QHash<QString, ImageRef> icons_;
    QHash<QString, ImageRef> namedIcons_;
    std::map<std::pair<QString, int>, ImageRef> genericIcons_;
    std::vector<QUrl> unopenable_;
    std::vector<QUrl> opened_;
    QHash<QString, Error> launchErrors_;
    std::optional<Error> recycleError_;
    std::vector<ApplicationRequest> applicationRequests_;
    QStringList revealed_;
    std::vector<QStringList> recycleRequests_;
    pid_t nextProcessIdentifier_ = 1000;
    int runningApplicationsCalls_ = 0;
    int urlForApplicationCalls_ = 0;
    int iconForFileCalls_ = 0;
    std::vector<QStringList> iconPreparations_;
};

} // namespace pilvo
