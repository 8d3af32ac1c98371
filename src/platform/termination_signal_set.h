#pragma once

#include <csignal>

namespace pilvo {

/// The signals that end the dock through its termination sequence: SIGTERM, SIGINT and SIGHUP (a
/// session that ends hangs up on its programs). SIGQUIT keeps its default action, a core dump for
/// debugging; the recovery helper gives the system Dock back after it as after any crash.
inline sigset_t terminationSignalSet() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGHUP);
    return set;
}

} // namespace pilvo
