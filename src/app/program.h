#pragma once

namespace pilvo {

/// Runs the dock: installs the host platform, creates the application and its delegate, runs the
/// event loop and returns the exit status.
int runDock(int argc, char** argv);

} // namespace pilvo
