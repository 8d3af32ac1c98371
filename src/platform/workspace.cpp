/*
 * Provides default answers for workspace operations that an implementation does not override.
 * Calls with a direct result log their name and report failure through unsupported(); those with a
 * completion use failLater(), which logs too and passes an error to the completion by way of
 * dispatchToMain().
 */
#include "platform/workspace.h"

#include "core/logger.h"
#include "core/main_thread.h"

namespace pilvo {

namespace {

const Logger& logger() {
    static const Logger instance(programSubsystem, QStringLiteral("workspace"));
    return instance;
}

bool unsupported(const char* call) {
    logger().error(QStringLiteral("%1 is not supported by this workspace").arg(QLatin1String(call)));
    return false;
}

void failLater(const char* call, Workspace::Completion completion) {
    unsupported(call);
    // An empty completion is allowed: the call is then only logged.
    if (completion) {
        // The lambda keeps the bare pointer call beyond this function, so callers must pass text
        // that lives on, such as a string literal.
        dispatchToMain([completion = std::move(completion), call] {
            completion(Error(QStringLiteral("%1 is not supported.").arg(QLatin1String(call))));
        });
    }
}

} // namespace

void Workspace::prepareIconsForFiles(const QStringList&, int, std::function<void()> done) {
    // Nothing is read ahead, but done is still dispatched so that a caller waiting for it can go
    // on.
    dispatchToMain(std::move(done));
}

bool Workspace::open(const QUrl&) {
    return unsupported("open");
}

void Workspace::openApplication(const QString&, const std::vector<QUrl>&, Completion completion) {
    failLater("openApplication", std::move(completion));
}

void Workspace::activateFileViewerSelecting(const QString&) {
    unsupported("activateFileViewerSelecting");
}

void Workspace::recycle(const QStringList&, Completion completion) {
    failLater("recycle", std::move(completion));
}

bool Workspace::activateApplication(pid_t) {
    return unsupported("activateApplication");
}

bool Workspace::hideApplication(pid_t) {
    return unsupported("hideApplication");
}

bool Workspace::unhideApplication(pid_t) {
    return unsupported("unhideApplication");
}

bool Workspace::terminateApplication(pid_t) {
    return unsupported("terminateApplication");
}

ImageRef Workspace::iconNamed(const QString&, int) {
    unsupported("iconNamed");
    return nullptr;
}

} // namespace pilvo
