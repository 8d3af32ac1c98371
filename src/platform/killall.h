#pragma once

#include "platform/process_launcher.h"

#include <QStringList>

namespace pilvo {

/// The system's "/usr/bin/killall". When no process matched, its output says "No matching
/// processes" and its exit status is non-zero.
class Killall {
public:
    virtual ~Killall() = default;

    /// Runs killall with `arguments` to its end. Throws `Error::posix` when it cannot start.
    virtual CompletedProcess run(const QStringList& arguments) = 0;
};

} // namespace pilvo
