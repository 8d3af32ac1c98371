// Runs the program's recovery modes as the program's entry does, for tests that need them in a
// process of their own. Two more arguments lists:
//   --test-owner   acts as a dock that hid the system Dock: enables the integration, writes
//                  "ENABLED\n" (or the error) and runs its event loop until it is killed;
//   anything else  writes "dock\n", where the program would start the dock.
#include "app/host_system_dock_services.h"
#include "system_dock/system_dock_integration.h"

#include <QCoreApplication>
#include <cstdio>
#include <cstring>

namespace {

int runOwner(int argc, char** argv, const pilvo::SystemDockServices& services) {
    const QCoreApplication application(argc, argv);
    pilvo::SystemDockIntegration integration(services);
    try {
        integration.enable();
    } catch (const pilvo::Error& error) {
        std::printf("%s\n", error.what());
        return 1;
    }
    std::fputs("ENABLED\n", stdout);
    std::fflush(stdout);
    return QCoreApplication::exec();
}

} // namespace

int main(int argc, char** argv) {
    const pilvo::SystemDockServices services =
        pilvo::hostSystemDockServices(pilvo::LinuxProcessInfo().executablePath());
    if (const std::optional<int> status =
            pilvo::SystemDockIntegration::handleWatchdogModeIfNeeded(argc, argv, services)) {
        return *status;
    }
    if (argc == 2 && std::strcmp(argv[1], "--test-owner") == 0) {
        return runOwner(argc, argv, services);
    }
    std::fputs("dock\n", stdout);
    return 0;
}
