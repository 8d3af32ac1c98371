/*
 * Keeps a list of running applications in step with the process table and posts what changes. In
 * each round updateListing settles which ids to look at, scan sorts them into bundle processes,
 * ordinary ones and kernel threads, and update compares the first group with tracked_ before it
 * posts. Between rounds an exit notifier may call processEnded, which removes one application at
 * once. active_ and hidden_ refer to ids in tracked_, so removals go through forget, which clears
 * all three. Requests to open or recycle run directly and hand their result to dispatchToMain.
 */
#include "platform/linux/workspace_linux.h"

#include "core/logger.h"
#include "core/main_thread.h"
#include "platform/file_system.h"
#include "platform/linux/proc_fs.h"
#include "platform/linux/program_instances.h"
#include "platform/linux/trash_mover.h"
#include "platform/user_defaults.h"

#include <QDir>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <csignal>
#include <sys/syscall.h>
#include <tuple>
#include <unistd.h>

namespace pilvo {

namespace {

// Bundles may sit one folder deeper than the applications folder (for example in "Utilities").
constexpr int applicationFolderDepth = 1;

const QString bundleSuffix = QStringLiteral(".app");

const Logger& logger() {
    static const Logger instance(programSubsystem, QStringLiteral("workspace"));
    return instance;
}

// A bundle that sets both flags counts as accessory, as isUIElement is asked first.
ActivationPolicy policyOf(const Bundle& bundle) {
    if (bundle.isUIElement) {
        return ActivationPolicy::accessory;
    }
    return bundle.isBackgroundOnly ? ActivationPolicy::prohibited : ActivationPolicy::regular;
}

} // namespace

// What one scan found out about a process that runs a bundle. The id and the start time together
// name the process, since the kernel hands out an id again after its holder is gone.
struct LinuxWorkspace::Candidate {
    pid_t pid = 0;
    unsigned long long startTicks = 0;
    QString executable;
    QString bundlePath;
};

LinuxWorkspace::Options LinuxWorkspace::Options::standard() {
    Options options;
    options.programExecutable = ProcFs::executable(getpid()).value_or(QString());
    options.programHome = FileSystem::homeDirectory();
    options.applicationFolders = {QStringLiteral("/Applications"),
                                  FileSystem::homeDirectory() + QStringLiteral("/Applications")};
    options.systemBus = QDBusConnection::systemBus();
    options.followWindows = true;
    options.opener = DesktopOpener();
    if (ProcFs::showsOwnNamespace()) {
        options.relistRounds = ownNamespaceRelistRounds;
    }
    return options;
}

LinuxWorkspace::LinuxWorkspace() : LinuxWorkspace(Options::standard()) {}

LinuxWorkspace::LinuxWorkspace(Options options)
    : options_(std::move(options)), fileIcons_(bundles_), lastPid_(options_.loadAverageFile),
      iconReads_(WorkQueue::serial(QStringLiteral("com.quorvalen.Pilvo.file-icons"))) {
    update(Notify::no, Listing::fresh); // what runs already was launched before the workspace existed
    rescanTimer_.start(rescanInterval);

    mountWatcher_ = MountWatcher::create([this](const QStringList& mounted, const QStringList& unmounted) {
        mountsChanged(mounted, unmounted);
    });
    if (!mountWatcher_) {
        logger().error(QStringLiteral("Cannot watch the mount table; no mount notifications"));
    }
    wakeWatcher_ = WakeWatcher::create(options_.systemBus, [this] { center_.post(didWake); });
    if (!wakeWatcher_) {
        logger().info(QStringLiteral("No system bus with logind; no wake notifications"));
    }
    if (options_.followWindows) {
        // Comes after the first update, because window states are applied only to processes
        // already in tracked_. The direct call below takes over the state that exists now instead
        // of waiting for the first change.
        windows_ = X11ApplicationWindows::create([this] { windowsChanged(); });
        if (windows_) {
            windowsChanged();
        } else {
            logger().info(QStringLiteral("No X11 display; active and hidden are the workspace's own state"));
        }
    }
}

LinuxWorkspace::~LinuxWorkspace() = default;

std::vector<RunningApplication> LinuxWorkspace::runningApplications() {
    std::vector<RunningApplication> applications;
    applications.reserve(tracked_.size());
    for (const Tracked& tracked : tracked_) {
        applications.push_back(snapshot(tracked));
    }
    return applications;
}

std::vector<RunningApplication> LinuxWorkspace::runningApplications(const QString& bundleIdentifier) {
    // The program's own identifier is answered by programInstances and not from tracked_. Other
    // identifiers get what the last scan or exit notice left in the list.
    if (bundleIdentifier == programBundleIdentifier) {
        return programInstances(options_.programExecutable, options_.programHome, bundleIdentifier);
    }
    std::vector<RunningApplication> applications;
    for (const Tracked& tracked : tracked_) {
        if (tracked.bundle.identifier == bundleIdentifier) {
            applications.push_back(snapshot(tracked));
        }
    }
    return applications;
}

// Installed bundles come first, in the order of the folders, so with the standard options a copy
// in "/Applications" wins over one in the home folder. A running application is the fallback for
// bundles kept elsewhere.
std::optional<QString> LinuxWorkspace::urlForApplication(const QString& bundleIdentifier) {
    for (const QString& folder : options_.applicationFolders) {
        if (auto path = findBundle(folder, bundleIdentifier, applicationFolderDepth)) {
            return path;
        }
    }
    for (const Tracked& tracked : tracked_) {
        if (tracked.bundle.identifier == bundleIdentifier) {
            return tracked.bundle.path;
        }
    }
    return std::nullopt;
}

ImageRef LinuxWorkspace::iconForFile(const QString& path, int pixelSize) {
    return fileIcons_.icon(path, pixelSize);
}

void LinuxWorkspace::prepareIconsForFiles(const QStringList& paths, int pixelSize,
                                          std::function<void()> done) {
    // The queue only calls the static `read` and carries the QPointer along without looking into
    // it; the cache is touched on the main thread alone. `done` runs after all readings are
    // stored, so a caller can fetch the icons from it. The lambda is mutable because `done` is
    // moved on out of it.
    iconReads_->async([paths, pixelSize, done = std::move(done), workspace = QPointer(this)]() mutable {
        std::vector<FileIconCache::Reading> readings;
        readings.reserve(static_cast<std::size_t>(paths.size()));
        for (const QString& path : paths) {
            readings.push_back(FileIconCache::read(path, pixelSize));
        }
        dispatchToMain([workspace, readings = std::move(readings), done = std::move(done)] {
            if (LinuxWorkspace* self = workspace.data()) {
                for (const FileIconCache::Reading& reading : readings) {
                    self->fileIcons_.store(reading);
                }
                done();
            }
        });
    });
}

// Moves the items before returning and goes on after a failure, so one bad path does not hold back
// the rest. With three paths of which two fail, the completion gets one Error of two lines; with
// no failure it gets no error. An empty completion is allowed.
void LinuxWorkspace::recycle(const QStringList& paths, Completion completion) {
    QStringList failures;
    for (const QString& path : paths) {
        try {
            TrashMover::moveToTrash(path);
        } catch (const Error& error) {
            failures.append(error.message());
        }
    }
    std::optional<Error> error;
    if (!failures.isEmpty()) {
        error = Error(failures.join(QLatin1Char('\n')));
    }
    dispatchToMain([completion = std::move(completion), error = std::move(error)] {
        if (completion) {
            completion(error);
        }
    });
}

ImageRef LinuxWorkspace::iconNamed(const QString& name, int pixelSize) {
    return fileIcons_.namedIcon(name, pixelSize);
}

void LinuxWorkspace::openApplication(const QString& bundlePath, const std::vector<QUrl>& urls,
                                     Completion completion) {
    std::optional<Error> error;
    try {
        startOrActivate(bundlePath, urls);
    } catch (const Error& failure) {
        // The exception is kept as a value because the completion runs later, outside this try
        // block.
        error = failure;
    }
    dispatchToMain([completion = std::move(completion), error = std::move(error)] {
        if (completion) {
            completion(error);
        }
    });
}

void LinuxWorkspace::startOrActivate(const QString& bundlePath, const std::vector<QUrl>& urls) {
    if (bundlePath == finderBundlePath && !FileSystem::exists(bundlePath)) {
        openWithFileViewer(urls);
        return;
    }
    // Only a plain request to open ends in activation. With URLs a further process is started even
    // if the bundle runs already, since the URLs reach it as arguments.
    if (const Tracked* running = runningBundle(bundlePath); running && urls.empty()) {
        activateApplication(running->pid);
        return;
    }
    QStringList arguments;
    for (const QUrl& url : urls) {
        arguments.append(url.isLocalFile() ? url.toLocalFile() : url.toString(QUrl::FullyEncoded));
    }
    launcher_.launch(bundlePath, arguments);
    // The new process runs its executable already: the next turn lists it.
    QTimer::singleShot(0, this, &LinuxWorkspace::rescan);
}

void LinuxWorkspace::openWithFileViewer(const std::vector<QUrl>& urls) {
    const std::vector<QUrl> targets =
        urls.empty() ? std::vector{QUrl::fromLocalFile(FileSystem::homeDirectory())} : urls;
    // Stops at the first target that is refused; those before it have been opened already and stay
    // so.
    for (const QUrl& target : targets) {
        if (!options_.opener.open(target)) {
            throw Error(
                QStringLiteral("“%1” can’t be opened.").arg(target.toDisplayString(QUrl::PreferLocalFile)));
        }
    }
}

// Both sides are resolved, so a bundle reached through a link matches the one that runs. The
// pointer leads into tracked_ and holds only until that vector changes.
const LinuxWorkspace::Tracked* LinuxWorkspace::runningBundle(const QString& bundlePath) const {
    const QString wanted = FileSystem::resolvedStandardPath(bundlePath);
    const auto found = std::ranges::find_if(tracked_, [&wanted](const Tracked& tracked) {
        return FileSystem::resolvedStandardPath(tracked.bundle.path) == wanted;
    });
    return found == tracked_.end() ? nullptr : &*found;
}

bool LinuxWorkspace::activateApplication(pid_t pid) {
    if (find(pid) == nullptr) {
        return false;
    }
    // With X11 windows this only passes the request on and leaves active_ alone; windowsChanged
    // sets it from the window state. Without them active_ is the only record and changes here.
    if (windows_) {
        return windows_->activate(pid);
    }
    activate(pid);
    return true;
}

bool LinuxWorkspace::hideApplication(pid_t pid) {
    if (find(pid) == nullptr) {
        return false;
    }
    if (windows_) {
        return windows_->hide(pid);
    }
    setHidden(pid, true);
    return true;
}

bool LinuxWorkspace::unhideApplication(pid_t pid) {
    if (find(pid) == nullptr) {
        return false;
    }
    // Activation also serves as the way to bring hidden windows back, so the X11 branch is the
    // same as in activateApplication.
    if (windows_) {
        return windows_->activate(pid);
    }
    setHidden(pid, false);
    return true;
}

// Needs the open pidfd, so an application tracked without a notifier gets false. True means that
// the signal was sent, not that the process is gone: it may handle SIGTERM or take its time, and
// it leaves the list through processEnded or a later scan.
bool LinuxWorkspace::terminateApplication(pid_t pid) {
    const Tracked* tracked = find(pid);
    if (tracked == nullptr || !tracked->exitNotifier) {
        logger().error(QStringLiteral("Process %1 cannot be asked to quit: no pidfd names it").arg(pid));
        return false;
    }
    if (::syscall(SYS_pidfd_send_signal, tracked->exitNotifier->descriptor(), SIGTERM, nullptr, 0) != 0) {
        logger().error(QStringLiteral("Process %1 cannot be asked to quit: %2").arg(pid).arg(errno));
        return false;
    }
    return true;
}

void LinuxWorkspace::windowsChanged() {
    const X11ApplicationWindows::State state = windows_->state();
    // setHidden posts, and observers may ask for the list meanwhile: walk a copy of the ids.
    std::vector<pid_t> pids;
    for (const Tracked& tracked : tracked_) {
        pids.push_back(tracked.pid);
    }
    for (const pid_t pid : pids) {
        setHidden(pid, state.hidden.contains(pid));
    }
    // The comparison keeps a repeated window event from posting didActivate again, as `activate`
    // itself posts on each call. When the active window belongs to no tracked application, active_
    // is cleared without a notification.
    if (state.active && find(*state.active) != nullptr) {
        if (active_ != state.active) {
            activate(*state.active);
        }
    } else {
        active_.reset();
    }
}

void LinuxWorkspace::activate(pid_t pid) {
    if (find(pid) == nullptr) {
        return;
    }
    active_ = pid;
    postApplication(didActivateApplication, pid);
}

void LinuxWorkspace::setHidden(pid_t pid, bool hidden) {
    // Asking for the state that already holds posts nothing, which lets windowsChanged call this
    // for each application at every event.
    if (find(pid) == nullptr || hidden_.contains(pid) == hidden) {
        return;
    }
    if (hidden) {
        hidden_.insert(pid);
    } else {
        hidden_.erase(pid);
    }
    postApplication(hidden ? didHideApplication : didUnhideApplication, pid);
}

void LinuxWorkspace::rescan() {
    update(Notify::yes, Listing::fresh);
}

void LinuxWorkspace::periodicRescan() {
    update(Notify::yes, Listing::whenProcessesStarted);
}

void LinuxWorkspace::update(Notify notify, Listing listing) {
    updateListing(listing);
    const std::vector<Candidate> candidates = scan();
    std::vector<pid_t> ended;
    for (const Tracked& tracked : tracked_) {
        // The id alone is not enough: if id 500 was tracked with start 1000 and is now found with
        // start 9000, the old application has ended and another took its id.
        const bool running = std::ranges::any_of(candidates, [&](const Candidate& candidate) {
            return candidate.pid == tracked.pid && candidate.startTicks == tracked.startTicks;
        });
        if (!running) {
            ended.push_back(tracked.pid);
        }
    }
    // Must come before the launches are looked at, or a new process under a reused id would still
    // be found in tracked_ and passed over.
    for (const pid_t pid : ended) {
        forget(pid);
    }
    std::vector<pid_t> launched;
    for (const Candidate& candidate : candidates) {
        if (find(candidate.pid) != nullptr) {
            continue;
        }
        const auto& bundle = bundles_.bundle(candidate.bundlePath);
        // A candidate whose bundle cannot be read, or that ends before it is tracked, is left out
        // without a notification. It is not recorded as ordinary either, so the next scan looks at
        // it again if it still runs.
        if (bundle && track(candidate, *bundle)) {
            launched.push_back(candidate.pid);
        }
    }
    // Posted once the list is current, so that observers reading it see every change.
    if (notify == Notify::yes) {
        // Ends go first, so that for a reused id observers hear of the termination before the
        // launch.
        for (const pid_t pid : ended) {
            postApplication(didTerminateApplication, pid);
        }
        for (const pid_t pid : launched) {
            postApplication(didLaunchApplication, pid);
        }
    }
}

// The last id is read before listing, so that a process starting during the listing is among the
// ids of the next look. Ends need no listing where pidfds tell them.
void LinuxWorkspace::updateListing(Listing listing) {
    // Asked in every round, even when a fresh listing follows, so that each answer covers just the
    // time since the round before. No value means that the ids are unknown or too many, and
    // newIds_ is then left empty.
    const auto newIds = lastPid_.idsSinceLastLook(probedIds);
    const bool endsWatched =
        std::ranges::all_of(tracked_, [](const Tracked& tracked) { return tracked.exitNotifier != nullptr; });
    newIds_ = newIds.value_or(std::vector<pid_t>());
    std::ranges::sort(newIds_);
    // The first scan has no earlier findings that a reused id could make stale, so it does not
    // count as blind.
    if (!newIds && scanRound_ > 0) {
        blindRound_ = scanRound_;
    }
    // The counter stands last and advances only when no other reason asks for a listing. With
    // relistRounds at 5, four scans after a listing reuse it and the fifth reads /proc anew.
    if (listing == Listing::fresh || !newIds || !endsWatched ||
        ++scansSinceListing_ >= options_.relistRounds) {
        listed_ = ProcFs::processes();
        scansSinceListing_ = 0;
        return;
    }
    for (const pid_t id : *newIds) {
        // Threads take their numbers from the same range as processes, so ids that are not
        // processes are dropped. The search keeps a reused id from being listed twice.
        if (ProcFs::isProcess(id) && std::ranges::find(listed_, id) == listed_.end()) {
            listed_.push_back(id);
        }
    }
}

// Goes from cheap checks to costly ones, so that most processes known from before need no read of
// /proc. The results of the last scan stay in ordinary_ and kernelThreads_ until the loop is over,
// because `known` points into the one and the lookups search the other.
std::vector<LinuxWorkspace::Candidate> LinuxWorkspace::scan() {
    std::vector<Candidate> candidates;
    std::vector<Ordinary> ordinary;
    std::vector<pid_t> kernelThreads;
    std::vector<pid_t> ended;
    const uid_t user = geteuid();
    for (const pid_t pid : listed_) {
        const Ordinary* known = knownOrdinary(pid);
        if (known && !isRecheckDue(*known)) {
            ordinary.push_back(*known);
            continue;
        }
        if (isKnownKernelThread(pid)) {
            kernelThreads.push_back(pid);
            continue;
        }
        const auto executable = ProcFs::executable(pid);
        if (const Tracked* tracked = stillRunning(pid, executable)) {
            // `executable` has a value here, since stillRunning compares it with the tracked path
            // and a missing one does not match.
            candidates.push_back({pid, tracked->startTicks, *executable, tracked->bundle.path});
            continue;
        }
        // A missing executable does not prove an end: the link of another user's process may be
        // unreadable, and a kernel thread has none. So the id is asked for once more.
        if (!executable && !ProcFs::isProcess(pid)) {
            ended.push_back(pid);
            continue;
        }
        // A kernel thread looked at again still runs no program; its id was not reused by one.
        if (!executable && std::ranges::binary_search(kernelThreads_, pid) && !isNewId(pid)) {
            kernelThreads.push_back(pid);
            continue;
        }
        // A kernel thread runs no program; only a process not known as an ordinary one may be one.
        std::optional<ProcFs::ProcessStat> stat;
        if (!executable && !known) {
            stat = ProcFs::stat(pid);
            if (stat && stat->isKernelThread()) {
                kernelThreads.push_back(pid);
                continue;
            }
        }
        // Only this user's processes count; the owner is asked only of those that run a bundle.
        auto bundlePath = executable ? Bundle::pathForExecutable(*executable) : std::nullopt;
        if (bundlePath && ProcFs::owner(pid) != user) {
            bundlePath.reset();
        }
        if (bundlePath && !stat) {
            stat = ProcFs::stat(pid);
        }
        // Three outcomes: a live bundle process becomes a candidate, one without a bundle of this
        // user becomes ordinary, and a bundle process that has ended or whose stat is unreadable
        // joins neither group and is examined afresh next time.
        if (bundlePath && stat && !stat->hasEnded()) {
            candidates.push_back({pid, stat->startTicks, *executable, *bundlePath});
        } else if (!bundlePath) {
            // A known entry is kept whole, so that its age goes on counting from the scan that
            // first saw it. In round 0 nothing is young, as those processes were running before.
            ordinary.push_back(known ? *known : Ordinary{pid, scanRound_, scanRound_ > 0});
        }
    }
    // Erased only now because the loop above walks listed_.
    std::erase_if(listed_, [&ended](pid_t pid) { return std::ranges::find(ended, pid) != ended.end(); });
    // Sorted by id because knownOrdinary finds entries by binary search; the kernel threads below
    // need their order for the same reason.
    std::ranges::sort(ordinary, {}, &Ordinary::pid);
    ordinary_ = std::move(ordinary);
    std::ranges::sort(kernelThreads);
    kernelThreads_ = std::move(kernelThreads);
    // Raised at the end, so that updateListing and the scan after it see the same round number.
    ++scanRound_;
    // Oldest first, with the id deciding between equal start times, so applications are tracked
    // and announced in the order in which they started.
    std::ranges::sort(candidates, {}, [](const Candidate& candidate) {
        return std::tie(candidate.startTicks, candidate.pid);
    });
    return candidates;
}

// A tracked application whose pidfd has not seen it end is the same process, so its start time and
// owner need no reading while it runs the same executable.
const LinuxWorkspace::Tracked* LinuxWorkspace::stillRunning(pid_t pid,
                                                            const std::optional<QString>& executable) const {
    const auto found = std::ranges::find(tracked_, pid, &Tracked::pid);
    // A process that has executed another program fails the comparison of executables and goes
    // through the full examination in scan.
    if (found == tracked_.end() || !found->exitNotifier || executable != found->executable ||
        found->exitNotifier->hasEnded()) {
        return nullptr;
    }
    return &*found;
}

// A process under a new id is unknown, whatever ran under the id before.
const LinuxWorkspace::Ordinary* LinuxWorkspace::knownOrdinary(pid_t pid) const {
    const auto found = std::ranges::lower_bound(ordinary_, pid, {}, &Ordinary::pid);
    if (found == ordinary_.end() || found->pid != pid || isNewId(pid)) {
        return nullptr;
    }
    return &*found;
}

// A process may execute a bundle, or its id be reused, after it was first seen. Each scan looks
// again at a share of the older ones.
bool LinuxWorkspace::isRecheckDue(const Ordinary& process) const {
    // With rechecks at ages 1, 2 and 8 and recheckRounds at 10, a young process first seen in scan
    // 5 is due in scans 6, 7 and 13. From age 9 on the remainder decides: id 1234 leaves 4 and is
    // due in scans 14, 24 and so on. This spreads the older processes over the rounds.
    const unsigned age = scanRound_ - process.since;
    if (process.young && age <= youngRechecks.back()) {
        return std::ranges::binary_search(youngRechecks, age);
    }
    return static_cast<unsigned>(process.pid) % recheckRounds == scanRound_ % recheckRounds;
}

bool LinuxWorkspace::isNewId(pid_t pid) const {
    return std::ranges::binary_search(newIds_, pid);
}

bool LinuxWorkspace::isKnownKernelThread(pid_t pid) const {
    if (!std::ranges::binary_search(kernelThreads_, pid) || isNewId(pid)) {
        return false;
    }
    // The window spans as many rounds as there are remainders, so each thread comes up once. With
    // 30 rounds and a blind scan 40 the window is 40 to 69, and id 95, which leaves 5, is looked
    // at in scan 65. Without a blind scan that recent, the thread is taken as known.
    const bool mayBeReused = blindRound_ && scanRound_ - *blindRound_ < kernelThreadRecheckRounds;
    return !mayBeReused ||
           static_cast<unsigned>(pid) % kernelThreadRecheckRounds != scanRound_ % kernelThreadRecheckRounds;
}

bool LinuxWorkspace::track(const Candidate& candidate, const Bundle& bundle) {
    // The callback carries the start time as well as the id, so that processEnded can tell this
    // process from a later holder of the id.
    auto exitNotifier = ProcessExitNotifier::create(
        candidate.pid,
        [this, pid = candidate.pid, startTicks = candidate.startTicks] { processEnded(pid, startTicks); });
    // Checked after the pidfd is open: if the process ended before, the pidfd may name a new one.
    const auto stat = ProcFs::stat(candidate.pid);
    if (!stat || stat->hasEnded() || stat->startTicks != candidate.startTicks) {
        return false;
    }
    // The application is tracked all the same, but updateListing then sees an end that is not
    // watched and lists /proc in every round until it is gone.
    if (!exitNotifier) {
        logger().debug(QStringLiteral("No pidfd for process %1; its end is noticed by the next scan")
                           .arg(candidate.pid));
    }
    tracked_.push_back(
        {candidate.pid, candidate.startTicks, candidate.executable, bundle, std::move(exitNotifier)});
    return true;
}

void LinuxWorkspace::processEnded(pid_t pid, unsigned long long startTicks) {
    const Tracked* tracked = find(pid);
    // A scan may have removed the application first, and its id may belong to another by now.
    // Either way the notice is dropped, so one end is posted only once.
    if (tracked == nullptr || tracked->startTicks != startTicks) {
        return;
    }
    forget(pid);
    postApplication(didTerminateApplication, pid);
}

void LinuxWorkspace::forget(pid_t pid) {
    std::erase_if(tracked_, [pid](const Tracked& tracked) { return tracked.pid == pid; });
    if (active_ == pid) {
        active_.reset();
    }
    hidden_.erase(pid);
    // Icon files are large; only those of the running applications stay loaded.
    QSet<QString> iconPaths;
    // The set is built from what is still tracked, so an icon shared by two processes of one
    // bundle stays loaded when only one of them ends. Pointers into tracked_ from before this call
    // no longer hold.
    for (const Tracked& tracked : tracked_) {
        if (const auto path = tracked.bundle.iconPath()) {
            iconPaths.insert(*path);
        }
    }
    images_.retain(iconPaths);
}

LinuxWorkspace::Tracked* LinuxWorkspace::find(pid_t pid) {
    const auto found = std::ranges::find(tracked_, pid, &Tracked::pid);
    return found == tracked_.end() ? nullptr : &*found;
}

// Gives a copy of the state at this moment; later changes to active_ or hidden_ do not reach it. A
// bundle without an icon file gets a null icon.
RunningApplication LinuxWorkspace::snapshot(const Tracked& tracked) {
    const Bundle& bundle = tracked.bundle;
    const auto iconPath = bundle.iconPath();
    RunningApplication application;
    application.processIdentifier = tracked.pid;
    application.bundleIdentifier = bundle.identifier;
    application.bundleURL = bundle.path;
    application.executableURL = tracked.executable;
    application.localizedName = bundle.localizedName();
    application.icon = iconPath ? images_.image(*iconPath) : nullptr;
    application.activationPolicy = policyOf(bundle);
    application.isActive = active_ == tracked.pid;
    application.isHidden = hidden_.contains(tracked.pid);
    return application;
}

// Searches depth first in the order of names, and does not look inside a folder that is itself a
// bundle. With depth 1, "Utilities/Tool.app" is found, but "Utilities/More/Tool.app" is not.
std::optional<QString> LinuxWorkspace::findBundle(const QString& folder, const QString& bundleIdentifier,
                                                  int depth) {
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : entries) {
        if (!entry.fileName().endsWith(bundleSuffix, Qt::CaseInsensitive)) {
            if (depth > 0) {
                if (auto path = findBundle(entry.filePath(), bundleIdentifier, depth - 1)) {
                    return path;
                }
            }
            continue;
        }
        const auto& bundle = bundles_.bundle(entry.filePath());
        if (bundle && bundle->identifier == bundleIdentifier) {
            return bundle->path;
        }
    }
    return std::nullopt;
}

void LinuxWorkspace::postApplication(const QString& name, pid_t pid) {
    // The id is widened to qlonglong, so observers must read that type from the notification.
    center_.post(name, {{processIdentifierKey, QVariant::fromValue(qlonglong{pid})}});
}

void LinuxWorkspace::mountsChanged(const QStringList& mounted, const QStringList& unmounted) {
    // Posts once for each mount and once for each unmount, mounts first; the notifications carry
    // no path.
    for (qsizetype i = 0; i < mounted.size(); ++i) {
        center_.post(didMount);
    }
    for (qsizetype i = 0; i < unmounted.size(); ++i) {
        center_.post(didUnmount);
    }
}

} // namespace pilvo
