#include "app/program.h"
#include "app/termination_signals.h"

int main(int argc, char** argv) {
    // Before any thread exists, so that every thread inherits the mask.
    pilvo::blockTerminationSignals();
    return pilvo::runDock(argc, argv);
}
