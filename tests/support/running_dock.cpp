/*
 * Runs the program as a child process on Qt's offscreen platform, gathers its standard error in
 * `errors_`, and lets a test wait on that text or on the exit.
 */
#include "support/running_dock.h"

#include "support/event_wait.h"

#include <csignal>

namespace pilvo {

namespace {

constexpr std::chrono::seconds programDeadline{30};

} // namespace

RunningDock::RunningDock(const QString& home, const Options& options) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.remove(QStringLiteral("DISPLAY"));
    // Comes last so that the test's own values win, even for HOME or a DISPLAY removed just above.
    environment.insert(options.environment);
    process_.setProcessEnvironment(environment);
    QObject::connect(&process_, &QProcess::readyReadStandardError,
                     [this] { errors_ += QString::fromUtf8(process_.readAllStandardError()); });
    process_.start(options.executable.isEmpty() ? builtExecutable() : options.executable, options.arguments);
}

RunningDock::~RunningDock() {
    // `errors_` is declared after `process_` and so is destroyed first. Ending the process in the
    // body means that output arriving during the wait still has a text to go to.
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished();
    }
}

QString RunningDock::builtExecutable() {
    return QStringLiteral(PILVO_EXECUTABLE);
}

bool RunningDock::waitForOutput(const QString& text) {
    // Searches all the text gathered since the start, so output that came before this call counts.
    return waitUntil([&] { return errors_.contains(text); }, programDeadline);
}

bool RunningDock::waitForExit() {
    // A program that could not be started is also NotRunning, so this alone doesn't prove that it
    // ran.
    return waitUntil([&] { return process_.state() == QProcess::NotRunning; }, programDeadline);
}

void RunningDock::signal(int number) {
    ::kill(static_cast<pid_t>(process_.processId()), number);
}

} // namespace pilvo
