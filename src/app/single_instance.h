#pragma once

#include "platform/process_info.h"
#include "platform/workspace.h"

namespace pilvo {

/// True when another instance of the program runs that started before this one (by start time,
/// ties broken by the lower process id). Two copies started together therefore never both quit.
bool earlierInstanceRuns(Workspace& workspace, const ProcessInfo& process, const QString& bundleIdentifier);

} // namespace pilvo
