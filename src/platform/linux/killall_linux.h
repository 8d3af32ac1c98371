#pragma once

#include "platform/killall.h"

#include <memory>

namespace pilvo {

/// killall from psmisc, run in the C locale (LC_ALL=C, LANGUAGE unset). Its "NAME: no process
/// found" lines read as the platform's "No matching processes belonging to you were found". A scan
/// spoilt by a process that ended meanwhile is run again.
class LinuxKillall final : public Killall {
public:
    explicit LinuxKillall(std::shared_ptr<ProcessLauncher> launcher,
                          QString executable = QStringLiteral("/usr/bin/killall"));

    CompletedProcess run(const QStringList& arguments) override;

private:
    std::shared_ptr<ProcessLauncher> launcher_;
    QString executable_;
};

} // namespace pilvo
