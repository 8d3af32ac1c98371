#pragma once

#include <QString>
#include <sys/types.h>
#include <vector>

namespace pilvo {

/// The live processes of this machine whose executable is the file at `executable`, whoever
/// started them (a program under test launching an application, say).
std::vector<pid_t> processesRunning(const QString& executable);

} // namespace pilvo
