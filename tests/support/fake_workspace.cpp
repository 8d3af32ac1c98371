/*
 * Holds running applications, icons and scripted answers in memory and turns each change a test
 * makes to an application into a notification. State changes before the notification is posted, so
 * a handler that queries the workspace sees the result. Opening an application and recycling are
 * recorded at once, but their completions go through `dispatchToMain`, so a test has to run the
 * event loop to see them.
 */
#include "support/fake_workspace.h"

#include "core/main_thread.h"

#include <algorithm>

namespace pilvo {

namespace {

// An empty completion is dropped, so callers may pass none. The error travels inside the closure:
// scripting another one before the event loop turns doesn't alter this answer.
void completeLater(Workspace::Completion completion, std::optional<Error> error) {
    if (completion) {
        dispatchToMain([completion = std::move(completion), error = std::move(error)] { completion(error); });
    }
}

void storeOrForget(QHash<QString, ImageRef>& icons, const QString& key, ImageRef icon) {
    if (icon) {
        icons.insert(key, std::move(icon));
    } else {
        icons.remove(key);
    }
}

} // namespace

pid_t FakeWorkspace::launch(RunningApplication application) {
    // The first application launched with id 0 gets 1000, the next 1001. A test that picks its own
    // ids keeps them unique, because lookups stop at the first match.
    if (application.processIdentifier == 0) {
        application.processIdentifier = nextProcessIdentifier_++;
    }
    const pid_t pid = application.processIdentifier;
    running_.push_back(std::move(application));
    postApplication(didLaunchApplication, pid);
    return pid;
}

bool FakeWorkspace::terminate(pid_t pid) {
    const auto found = std::ranges::find(running_, pid, &RunningApplication::processIdentifier);
    if (found == running_.end()) {
        return false;
    }
    running_.erase(found);
    postApplication(didTerminateApplication, pid);
    return true;
}

bool FakeWorkspace::activate(pid_t pid) {
    if (find(pid) == nullptr) {
        return false;
    }
    // Walks the whole list so that the application active before loses its flag. Activating one
    // that is already active posts again, unlike `hide` and `unhide`, which refuse a repeat.
    for (RunningApplication& application : running_) {
        application.isActive = application.processIdentifier == pid;
    }
    postApplication(didActivateApplication, pid);
    return true;
}

bool FakeWorkspace::hide(pid_t pid) {
    RunningApplication* application = find(pid);
    if (application == nullptr || application->isHidden) {
        return false;
    }
    application->isHidden = true;
    postApplication(didHideApplication, pid);
    return true;
}

bool FakeWorkspace::unhide(pid_t pid) {
    RunningApplication* application = find(pid);
    if (application == nullptr || !application->isHidden) {
        return false;
    }
    application->isHidden = false;
    postApplication(didUnhideApplication, pid);
    return true;
}

void FakeWorkspace::post(const QString& name, const QVariantMap& userInfo) {
    center_.post(name, userInfo);
}

void FakeWorkspace::setApplicationURL(const QString& bundleIdentifier, const std::optional<QString>& path) {
    if (path) {
        applicationURLs_.insert(bundleIdentifier, *path);
    } else {
        applicationURLs_.remove(bundleIdentifier);
    }
}

void FakeWorkspace::setIcon(const QString& path, ImageRef icon) {
    storeOrForget(icons_, path, std::move(icon));
}

std::vector<RunningApplication> FakeWorkspace::runningApplications() {
    ++runningApplicationsCalls_;
    return running_;
}

std::vector<RunningApplication> FakeWorkspace::runningApplications(const QString& bundleIdentifier) {
    // Both overloads add to the same counter.
    ++runningApplicationsCalls_;
    std::vector<RunningApplication> matching;
    std::ranges::copy_if(running_, std::back_inserter(matching), [&](const RunningApplication& application) {
        return application.bundleIdentifier == bundleIdentifier;
    });
    return matching;
}

std::optional<QString> FakeWorkspace::urlForApplication(const QString& bundleIdentifier) {
    ++urlForApplicationCalls_;
    const auto found = applicationURLs_.constFind(bundleIdentifier);
    return found == applicationURLs_.constEnd() ? std::nullopt : std::optional(*found);
}

void FakeWorkspace::setNamedIcon(const QString& name, ImageRef icon) {
    storeOrForget(namedIcons_, name, std::move(icon));
}

ImageRef FakeWorkspace::iconNamed(const QString& name, int) {
    return namedIcons_.value(name);
}

ImageRef FakeWorkspace::iconForFile(const QString& path, int pixelSize) {
    ++iconForFileCalls_;
    if (const auto found = icons_.constFind(path); found != icons_.constEnd()) {
        return *found;
    }
    // The lookup creates a null entry on first use, which is filled below and kept. Asking for one
    // path at 32 and at 64 pixels makes two icons; asking again at 32 returns the first.
    ImageRef& generic = genericIcons_[{path, pixelSize}];
    if (!generic) {
        QImage image(pixelSize, pixelSize, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::gray);
        generic = makeImageRef(std::move(image));
    }
    return generic;
}

void FakeWorkspace::prepareIconsForFiles(const QStringList& paths, int pixelSize,
                                         std::function<void()> done) {
    iconPreparations_.push_back(paths);
    // The base class does the work and calls `done`; without the qualifier this would call itself
    // forever.
    Workspace::prepareIconsForFiles(paths, pixelSize, std::move(done));
}

void FakeWorkspace::setLaunchError(const QString& bundlePath, std::optional<Error> error) {
    if (error) {
        launchErrors_.insert(bundlePath, *error);
    } else {
        launchErrors_.remove(bundlePath);
    }
}

bool FakeWorkspace::open(const QUrl& url) {
    // Recorded before the answer is known, so URLs that fail to open are listed too.
    opened_.push_back(url);
    return std::ranges::find(unopenable_, url) == unopenable_.end();
}

void FakeWorkspace::openApplication(const QString& bundlePath, const std::vector<QUrl>& urls,
                                    Completion completion) {
    applicationRequests_.push_back({bundlePath, urls});
    // Looked up now rather than when the completion runs, so the answer is the one scripted at the
    // time of the request.
    const auto error = launchErrors_.constFind(bundlePath);
    completeLater(std::move(completion),
                  error == launchErrors_.constEnd() ? std::nullopt : std::optional<Error>(*error));
}

void FakeWorkspace::activateFileViewerSelecting(const QString& path) {
    revealed_.append(path);
}

void FakeWorkspace::recycle(const QStringList& paths, Completion completion) {
    recycleRequests_.push_back(paths);
    // The error is copied, not used up: it stays in force until `setRecycleError` changes it.
    completeLater(std::move(completion), recycleError_);
}

// The pointer leads into `running_` and holds only until the next launch or termination. Callers
// finish with it before they post, since a handler may do either.
RunningApplication* FakeWorkspace::find(pid_t pid) {
    const auto found = std::ranges::find(running_, pid, &RunningApplication::processIdentifier);
    return found == running_.end() ? nullptr : &*found;
}

void FakeWorkspace::postApplication(const QString& name, pid_t pid) {
    // The id is widened to qlonglong, so the type in the variant doesn't depend on how wide pid_t
    // is.
    center_.post(name, {{processIdentifierKey, QVariant::fromValue(qlonglong{pid})}});
}

} // namespace pilvo
