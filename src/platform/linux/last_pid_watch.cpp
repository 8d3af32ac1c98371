/*
 * Compares successive readings of the last process id and lists the ids in between.
 */
#include "platform/linux/last_pid_watch.h"

#include "platform/linux/proc_fs.h"

#include <QFile>
#include <fcntl.h>
#include <utility>

namespace pilvo {

// Kept open: each look is then one read from its start.
LastPidWatch::LastPidWatch(const QString& path)
    : file_(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC)) {}

std::optional<std::vector<pid_t>> LastPidWatch::idsSinceLastLook(std::size_t limit) {
    // The new reading is stored even when it failed, so the call after a failure also gives
    // nullopt.
    const std::optional<pid_t> previous = std::exchange(last_, read());
    if (!previous || !last_ || *last_ < *previous || static_cast<std::size_t>(*last_ - *previous) > limit) {
        return std::nullopt;
    }
    std::vector<pid_t> ids;
    // From 100 to 103 this gives 101, 102 and 103; an unchanged id gives an empty list.
    for (pid_t id = *previous + 1; id <= *last_; ++id) {
        ids.push_back(id);
    }
    return ids;
}

std::optional<pid_t> LastPidWatch::read() const {
    const auto text = file_.isValid() ? ProcFs::readAll(file_.get()) : std::nullopt;
    return text ? ProcFs::parseLastPid(*text) : std::nullopt;
}

} // namespace pilvo
