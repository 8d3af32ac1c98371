#include "app/host_system_dock_services.h"
#include "app/program.h"
#include "app/termination_signals.h"
#include "system_dock/system_dock_integration.h"

// The note by which running copies of the program know each other, whatever their file is called
// (see ProgramNote): owner "Pilvo", type 1, the bundle identifier.
asm(R"(.pushsection .note.pilvo, "a", @note
    .balign 4
    .long 6
    .long 20
    .long 1
    .asciz "Pilvo"
    .balign 4
    .asciz "com.quorvalen.Pilvo"
    .balign 4
    .popsection)");

int main(int argc, char** argv) {
    // A recovery mode runs to its end before anything of the dock exists.
    const pilvo::SystemDockServices services =
        pilvo::hostSystemDockServices(pilvo::LinuxProcessInfo().executablePath());
    if (const std::optional<int> status =
            pilvo::SystemDockIntegration::handleWatchdogModeIfNeeded(argc, argv, services)) {
        return *status;
    }
    // Before any thread exists, so that every thread inherits the mask.
    pilvo::blockTerminationSignals();
    return pilvo::runDock(argc, argv);
}
