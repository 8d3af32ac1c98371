/*
 * Runs a test body in a forked child with mounts of its own, which go away with it. The child's
 * exit code carries the answer: 0 for passed, 77 for a refused namespace, and another code or a
 * death by signal for failed. Called outside such a body, the two mount helpers act on the
 * caller's own namespace.
 */
#include "platform/private_mounts.h"

#include <QFile>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace pilvo {

namespace {

constexpr int unavailable = 77;

bool report(const char* what, const QString& path) {
    std::fprintf(stderr, "%s %s: %s\n", what, qPrintable(path), std::strerror(errno));
    return false;
}

} // namespace

std::optional<bool> inPrivateMounts(const std::function<bool()>& body) {
    // Buffered output would otherwise be copied into the child and printed twice.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0) {
        return std::nullopt;
    }
    if (child == 0) {
        // A new namespace can still pass mount events on to the old one; making the whole tree
        // private stops that.
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            ::_exit(unavailable);
        }
        const bool passed = body();
        std::fflush(nullptr);
        ::_exit(passed ? 0 : 1);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status)) {
        return false;
    }
    if (WEXITSTATUS(status) == unavailable) {
        return std::nullopt;
    }
    return WEXITSTATUS(status) == 0;
}

bool mountScratch(const QString& path) {
    return ::mount("scratch", QFile::encodeName(path).constData(), "tmpfs", 0, "size=4m") == 0 ||
           report("cannot mount a scratch file system at", path);
}

bool bindMount(const QString& source, const QString& path) {
    return ::mount(QFile::encodeName(source).constData(), QFile::encodeName(path).constData(), nullptr,
                   MS_BIND, nullptr) == 0 ||
           report("cannot bind a folder at", path);
}

} // namespace pilvo
