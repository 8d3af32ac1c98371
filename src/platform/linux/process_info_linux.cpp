/*
 * Answers questions about processes from /proc and the password database. The executable's path is
 * read once, at construction, and the bundle path is derived from it. Start times and the user
 * name are looked up anew on each call.
 */
#include "platform/linux/process_info_linux.h"

#include "platform/linux/proc_fs.h"

#include <QFileInfo>
#include <cerrno>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace pilvo {

namespace {

// The size getpwuid_r suggests is only a hint; this is the room to start with.
constexpr std::size_t passwordBufferSize = 4096;

} // namespace

LinuxProcessInfo::LinuxProcessInfo() : executablePath_(ProcFs::executable(getpid()).value_or(QString())) {}

pid_t LinuxProcessInfo::processIdentifier() const {
    return getpid();
}

std::optional<QString> LinuxProcessInfo::startText(pid_t pid) const {
    if (pid <= 0) {
        return std::nullopt;
    }
    const auto stat = ProcFs::stat(pid);
    if (!stat || stat->hasEnded()) {
        return std::nullopt;
    }
    const unsigned long long ticksPerSecond = ProcFs::clockTicksPerSecond();
    const unsigned long long seconds = stat->startTicks / ticksPerSecond;
    // The remainder is scaled before the division, as dividing first would give 0. With 100 ticks
    // per second, 12345 ticks give 123 seconds and 45 * 1000000 / 100 = 450000, so the text is
    // "123:450000".
    const unsigned long long microseconds = stat->startTicks % ticksPerSecond * 1000000 / ticksPerSecond;
    return QStringLiteral("%1:%2").arg(seconds).arg(microseconds);
}

QString LinuxProcessInfo::userName() const {
    std::vector<char> buffer(passwordBufferSize);
    passwd entry{};
    passwd* found = nullptr;
    // ERANGE means the entry did not fit, so the room doubles, 4096 to 8192 and on. Another result
    // ends the loop, with `found` still null when there is no entry.
    while (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE) {
        buffer.resize(buffer.size() * 2);
    }
    if (found != nullptr) {
        return QString::fromLocal8Bit(found->pw_name);
    }
    return QString::number(geteuid());
}

QString LinuxProcessInfo::mainBundlePath() const {
    return QFileInfo(executablePath_).absolutePath();
}

} // namespace pilvo
