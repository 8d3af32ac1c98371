#pragma once

#include "core/error.h"
#include "core/notification_center.h"
#include "platform/image.h"
#include "platform/running_application.h"

#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <optional>
#include <vector>

namespace pilvo {

/// The user's workspace: the running applications, their notifications and file icons.
class Workspace {
public:
    virtual ~Workspace() = default;

    /// The running applications of this user, in a stable order (by launch).
    virtual std::vector<RunningApplication> runningApplications() = 0;

    /// The running applications with `bundleIdentifier`. For the program's own identifier these
    /// are the program's running instances, recovery modes excluded.
    virtual std::vector<RunningApplication> runningApplications(const QString& bundleIdentifier) = 0;

    /// Where the workspace posts the notifications named below, on the main thread.
    virtual NotificationCenter& notificationCenter() = 0;

    /// The path of an application bundle with `bundleIdentifier`, or none.
    virtual std::optional<QString> urlForApplication(const QString& bundleIdentifier) = 0;

    /// The icon the workspace shows for the file at `path` (a generic one when nothing is
    /// there), `pixelSize` pixels square. The same handle for the same path and size.
    virtual ImageRef iconForFile(const QString& path, int pixelSize) = 0;

    /// Reads, off the main thread, what `iconForFile(path, pixelSize)` takes from the files of each
    /// of `paths` (a bundle's Info.plist and icon file), then calls `done` on the main thread; icons
    /// asked for afterwards come from what was read while those files stay as they were. The default
    /// reads nothing and calls `done` on a later turn of the event loop.
    virtual void prepareIconsForFiles(const QStringList& paths, int pixelSize, std::function<void()> done);

    /// Called on the main thread when an asynchronous request ended: none on success.
    using Completion = std::function<void(std::optional<Error>)>;

    /// Opens a file, folder or web address with the desktop's opener; false when it cannot.
    virtual bool open(const QUrl& url);

    /// Starts the application bundle at `bundlePath`, or activates it when it runs already, and
    /// hands it `urls` to open. The completion reports whether it could be started.
    virtual void openApplication(const QString& bundlePath, const std::vector<QUrl>& urls,
                                 Completion completion);

    /// Shows the file viewer with the item at `path` selected.
    virtual void activateFileViewerSelecting(const QString& path);

    /// Moves the files at `paths` to the Trash, never replacing anything there. The completion's
    /// error describes the files that could not be moved; the others are moved.
    virtual void recycle(const QStringList& paths, Completion completion);

    /// Brings the running application `pid` forward with all its windows; false when it cannot.
    virtual bool activateApplication(pid_t pid);
    /// Hides or unhides the running application `pid`; false when it cannot.
    virtual bool hideApplication(pid_t pid);
    virtual bool unhideApplication(pid_t pid);
    /// Asks the running application `pid` to quit (not forced); false when it cannot be asked.
    virtual bool terminateApplication(pid_t pid);

    /// The icon theme's icon called `name` ("user-trash"), `pixelSize` pixels square, or null when
    /// there is none (the default: no icon theme). The same handle for the same name and size.
    virtual ImageRef iconNamed(const QString& name, int pixelSize);

    static inline const QString didLaunchApplication = QStringLiteral("WorkspaceDidLaunchApplication");
    static inline const QString didTerminateApplication = QStringLiteral("WorkspaceDidTerminateApplication");
    static inline const QString didActivateApplication = QStringLiteral("WorkspaceDidActivateApplication");
    static inline const QString didHideApplication = QStringLiteral("WorkspaceDidHideApplication");
    static inline const QString didUnhideApplication = QStringLiteral("WorkspaceDidUnhideApplication");
    static inline const QString didWake = QStringLiteral("WorkspaceDidWake");
    static inline const QString didMount = QStringLiteral("WorkspaceDidMount");
    static inline const QString didUnmount = QStringLiteral("WorkspaceDidUnmount");

    /// userInfo key of the application notifications: the process id (qlonglong).
    static inline const QString processIdentifierKey = QStringLiteral("processIdentifier");
};

} // namespace pilvo
