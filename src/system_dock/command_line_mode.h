#pragma once

#include <QString>
#include <QStringList>
#include <sys/types.h>

namespace pilvo {

/// What the program's arguments ask for.
struct CommandLineMode {
    enum class Kind {
        /// Any argument list that selects no recovery mode.
        dock,
        /// Exactly "--restore-system-dock".
        restore,
        /// Exactly "--dock-watchdog", the owner's process id and the backup file's path.
        watchdog,
    };

    Kind kind = Kind::dock;
    pid_t ownerPID = 0;
    QString backupPath;

    /// `arguments` starts with the executable's path. The process id is an optional "+" or "-"
    /// followed by ASCII digits, within the signed 32-bit range; anything else means the dock.
    static CommandLineMode parse(const QStringList& arguments);
};

} // namespace pilvo
