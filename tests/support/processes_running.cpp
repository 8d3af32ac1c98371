#include "support/processes_running.h"

#include <QDir>
#include <QFileInfo>

namespace pilvo {

std::vector<pid_t> processesRunning(const QString& executable) {
    const QString target = QFileInfo(executable).canonicalFilePath();
    std::vector<pid_t> found;
    if (target.isEmpty()) {
        return found;
    }
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool isNumber = false;
        const pid_t pid = entry.toInt(&isNumber);
        // An ended process waiting to be collected has no executable link to read.
        if (isNumber && QFileInfo(QStringLiteral("/proc/%1/exe").arg(entry)).symLinkTarget() == target) {
            found.push_back(pid);
        }
    }
    return found;
}

} // namespace pilvo
