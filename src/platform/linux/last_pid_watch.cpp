#include "platform/linux/last_pid_watch.h"

#include "platform/linux/proc_fs.h"

#include <QFile>
#include <fcntl.h>

namespace pilvo {

// Kept open: each look is then one read from its start.
LastPidWatch::LastPidWatch(const QString& path)
    : file_(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC)) {}

bool LastPidWatch::moved() {
    const std::optional<pid_t> current = read();
    const bool moved = !current || current != last_;
    last_ = current;
    return moved;
}

std::optional<pid_t> LastPidWatch::read() const {
    const auto text = file_.isValid() ? ProcFs::readAll(file_.get()) : std::nullopt;
    return text ? ProcFs::parseLastPid(*text) : std::nullopt;
}

} // namespace pilvo
