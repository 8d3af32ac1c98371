/*
 * Turns a missing display or bus daemon into an assertion failure whose text says how to run the
 * tests.
 */
#include "support/required_services.h"

#include <QString>
#include <QtGlobal>

namespace pilvo {

namespace {

const char* const howToRun = "run the tests with scripts/test, which installs and starts what they need";

} // namespace

testing::AssertionResult displayAvailable() {
    // An empty DISPLAY counts as missing too. Only the variable is looked at; no connection to the
    // display is tried.
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        return testing::AssertionFailure() << "no X display (DISPLAY is not set): " << howToRun;
    }
    return testing::AssertionSuccess();
}

testing::AssertionResult busDaemonStarted(const QString& address) {
    if (address.isEmpty()) {
        return testing::AssertionFailure()
               << "no D-Bus daemon could be started (is dbus-daemon installed?): " << howToRun;
    }
    return testing::AssertionSuccess();
}

} // namespace pilvo
