#pragma once

#include "core/aligned_timer.h"
#include "core/work_queue.h"
#include "platform/linux/bundle_cache.h"
#include "platform/linux/bundle_launcher.h"
#include "platform/linux/desktop_opener.h"
#include "platform/linux/file_icon_cache.h"
#include "platform/linux/image_file_cache.h"
#include "platform/linux/last_pid_watch.h"
#include "platform/linux/mount_watcher.h"
#include "platform/linux/process_exit_notifier.h"
#include "platform/linux/wake_watcher.h"
#include "platform/linux/x11_application_windows.h"
#include "platform/workspace.h"

#include <QDBusConnection>
#include <QObject>
#include <QStringList>
#include <array>
#include <chrono>
#include <memory>
#include <set>
#include <vector>

namespace pilvo {

/// The workspace of this user on Linux. The running applications are the user's processes whose
/// executable lies in a bundle's Contents/MacOS; their identifier, name, icon and activation
/// policy come from the bundle. Launches are noticed by rescanning /proc, terminations at once
/// through pidfds. Mounts come from /proc/self/mountinfo, wakes from logind. Active and hidden
/// follow the X11 windows of the applications (the active window, iconified windows) when asked
/// to, and are otherwise this object's own state. Main thread only.
class LinuxWorkspace final : public QObject, public Workspace {
    Q_OBJECT

public:
    struct Options {
        /// The executable whose processes are the program's own instances, besides any copy of the
        /// program, for the preference home `programHome`.
        QString programExecutable;
        QString programHome;
        /// Folders searched for bundles, with their subfolders one level deep.
        QStringList applicationFolders;
        /// Where logind's sleep signal is watched.
        QDBusConnection systemBus{QString()};
        /// Whether active and hidden follow the applications' X11 windows.
        bool followWindows = false;
        /// Opens files and shows them in the file manager.
        DesktopOpener opener{QDBusConnection(QString()), [](const QUrl&) { return false; }};
        /// Where the last process id the kernel handed out is read (see `LastPidWatch`).
        QString loadAverageFile = QStringLiteral("/proc/loadavg");
        /// Periodic scans between listings of /proc. Where /proc shows the processes of another pid
        /// namespace than the one whose ids that file follows, only a listing finds them.
        unsigned relistRounds = LinuxWorkspace::relistRounds;

        /// This process's executable and home, "/Applications" and "$HOME/Applications", the system
        /// bus, the X11 windows and the desktop's opener; rare listings where /proc belongs to this
        /// process's pid namespace.
        static Options standard();
    };

    LinuxWorkspace();
    explicit LinuxWorkspace(Options options);
    ~LinuxWorkspace() override;

    std::vector<RunningApplication> runningApplications() override;
    std::vector<RunningApplication> runningApplications(const QString& bundleIdentifier) override;
    NotificationCenter& notificationCenter() override { return center_; }
    std::optional<QString> urlForApplication(const QString& bundleIdentifier) override;
    ImageRef iconForFile(const QString& path, int pixelSize) override;
    /// Reads on the queue "…file-icons"; nothing is called once the workspace is gone.
    void prepareIconsForFiles(const QStringList& paths, int pixelSize, std::function<void()> done) override;
    /// Renames each file into the Trash of its file system; the error lists those that failed.
    void recycle(const QStringList& paths, Completion completion) override;
    ImageRef iconNamed(const QString& name, int pixelSize) override;
    bool open(const QUrl& url) override { return options_.opener.open(url); }
    /// A bundle that runs already is activated when no URLs are given; otherwise its executable
    /// starts with the URLs as arguments (local files as paths). The Finder bundle, which this
    /// system lacks, opens the URLs, or the home folder, with the desktop's opener instead.
    void openApplication(const QString& bundlePath, const std::vector<QUrl>& urls,
                         Completion completion) override;
    void activateFileViewerSelecting(const QString& path) override { options_.opener.reveal(path); }
    bool activateApplication(pid_t pid) override;
    bool hideApplication(pid_t pid) override;
    bool unhideApplication(pid_t pid) override;
    /// SIGTERM through the application's pidfd, so that a reused id is never signalled.
    bool terminateApplication(pid_t pid) override;

    /// Makes the running application `pid` the active one and posts didActivate; nothing for a
    /// process that is no running application.
    void activate(pid_t pid);

    /// Hides or unhides the running application `pid`, posting didHide or didUnhide when that
    /// changes its state.
    void setHidden(pid_t pid, bool hidden);

    /// Looks for launched and ended applications now, listing /proc anew. A process found running
    /// no bundle is looked at again `youngRechecks` scans after it was first seen, as a launcher
    /// executes its program soon after it starts; after that, and for processes that ran before the
    /// first scan, in every `recheckRounds`th scan, so a bundle it executes later is noticed within
    /// that many scans. A kernel thread is looked at again only where its id may have been reused
    /// unseen: once in the `kernelThreadRecheckRounds` scans after one that could not tell the ids
    /// handed out.
    void rescan();

    /// What a timer does every `rescanInterval`: a scan like `rescan()` that looks at the
    /// processes of the last listing again, with those of the ids handed out since that are
    /// processes (see `LastPidWatch`). It lists /proc anew only when more than `probedIds` ids
    /// were handed out or they are not known, when an application's end cannot be watched, and
    /// after `Options::relistRounds` scans. A process of the listing that has ended is dropped
    /// from it when a scan looks at it again.
    void periodicRescan();

    static constexpr std::chrono::milliseconds rescanInterval{2000};
    // Round counts of the periodic scan, as the times they stand for.
    static constexpr std::array<unsigned, 3> youngRechecks{std::chrono::seconds(2) / rescanInterval,
                                                           std::chrono::seconds(4) / rescanInterval,
                                                           std::chrono::seconds(16) / rescanInterval};
    static constexpr unsigned recheckRounds = std::chrono::seconds(20) / rescanInterval;
    static constexpr unsigned kernelThreadRecheckRounds = std::chrono::minutes(1) / rescanInterval;
    static constexpr unsigned relistRounds = std::chrono::seconds(10) / rescanInterval;
    /// Where /proc and the ids handed out belong to this process's pid namespace: a listing then
    /// only drops kernel threads that have ended.
    static constexpr unsigned ownNamespaceRelistRounds = std::chrono::minutes(1) / rescanInterval;
    static constexpr std::size_t probedIds = 256;
    static inline const QString finderBundlePath = QStringLiteral("/System/Library/CoreServices/Finder.app");

private:
    struct Tracked {
        pid_t pid = 0;
        unsigned long long startTicks = 0;
        QString executable;
        Bundle bundle;
        std::unique_ptr<ProcessExitNotifier> exitNotifier;
    };
    struct Candidate;
    /// A process that runs no bundle or belongs to another user.
    struct Ordinary {
        pid_t pid = 0;
        /// The scan that first saw it, and whether it started after the first scan.
        unsigned since = 0;
        bool young = false;
    };
    enum class Notify { no, yes };
    enum class Listing { fresh, whenProcessesStarted };

    void update(Notify notify, Listing listing);
    void updateListing(Listing listing);
    void startOrActivate(const QString& bundlePath, const std::vector<QUrl>& urls);
    void openWithFileViewer(const std::vector<QUrl>& urls);
    const Tracked* runningBundle(const QString& bundlePath) const;
    void windowsChanged();
    std::vector<Candidate> scan();
    const Tracked* stillRunning(pid_t pid, const std::optional<QString>& executable) const;
    const Ordinary* knownOrdinary(pid_t pid) const;
    bool isRecheckDue(const Ordinary& process) const;
    bool isKnownKernelThread(pid_t pid) const;
    bool isNewId(pid_t pid) const;
    /// False when the process has ended meanwhile.
    bool track(const Candidate& candidate, const Bundle& bundle);
    void processEnded(pid_t pid, unsigned long long startTicks);
    void forget(pid_t pid);
    Tracked* find(pid_t pid);
    RunningApplication snapshot(const Tracked& tracked);
    std::optional<QString> findBundle(const QString& folder, const QString& bundleIdentifier, int depth);
    void postApplication(const QString& name, pid_t pid);
    void mountsChanged(const QStringList& mounted, const QStringList& unmounted);

    Options options_;
    NotificationCenter center_;
    BundleCache bundles_;
    ImageFileCache images_;
    FileIconCache fileIcons_;
    std::vector<Tracked> tracked_;
    /// The processes of the last listing of /proc, and the scans since.
    std::vector<pid_t> listed_;
    unsigned scansSinceListing_ = 0;
    LastPidWatch lastPid_;
    /// The ids handed out since the scan before, in order, where they are known: a process under
    /// one of them is new, whatever ran under its id before.
    std::vector<pid_t> newIds_;
    /// The ordinary processes of the last scan, in the order of their ids.
    std::vector<Ordinary> ordinary_;
    /// Kernel threads of the last scan, in order.
    std::vector<pid_t> kernelThreads_;
    unsigned scanRound_ = 0;
    /// The latest scan after the first that could not tell the ids handed out before it.
    std::optional<unsigned> blindRound_;
    std::optional<pid_t> active_;
    std::set<pid_t> hidden_;
    AlignedTimer rescanTimer_{[this] { periodicRescan(); }};
    std::unique_ptr<MountWatcher> mountWatcher_;
    std::unique_ptr<WakeWatcher> wakeWatcher_;
    BundleLauncher launcher_;
    std::unique_ptr<X11ApplicationWindows> windows_;
    // Last, so that it stops before the caches its results go to.
    std::unique_ptr<WorkQueue> iconReads_;
};

} // namespace pilvo
