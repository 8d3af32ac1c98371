#include "platform/linux/killall_linux.h"

namespace pilvo {

namespace {

// killall reads every process of the machine; one that ends during the scan makes it give up
// with this line, whatever it was asked to end. Another scan is then the answer.
const QByteArray vanishedProcess = QByteArrayLiteral("Cannot get UID from process status");
constexpr int scanAttempts = 5;

// The host's line for a name that matched nothing, and the platform's.
const QByteArray noProcessFound = QByteArrayLiteral(": no process found");
const QByteArray noMatchingProcesses = QByteArrayLiteral("No matching processes belonging to you were found");

// Each line that ends in the host's wording is replaced by the platform's.
QByteArray inPlatformWording(const QByteArray& output) {
    if (!output.contains(noProcessFound)) {
        return output;
    }
    QList<QByteArray> lines = output.split('\n');
    for (QByteArray& line : lines) {
        if (line.endsWith(noProcessFound)) {
            line = noMatchingProcesses;
        }
    }
    return lines.join('\n');
}

} // namespace

LinuxKillall::LinuxKillall(std::shared_ptr<ProcessLauncher> launcher, QString executable)
    : launcher_(std::move(launcher)), executable_(std::move(executable)) {}

CompletedProcess LinuxKillall::run(const QStringList& arguments) {
    // Its messages are translated; only the C locale's are known.
    const EnvironmentChanges cLocale{{QStringLiteral("LANGUAGE")},
                                     {{QStringLiteral("LC_ALL"), QStringLiteral("C")}}};
    CompletedProcess completed = launcher_->run(executable_, arguments, cLocale);
    for (int attempt = 1;
         attempt < scanAttempts && completed.exitStatus != 0 && completed.output.contains(vanishedProcess);
         ++attempt) {
        completed = launcher_->run(executable_, arguments, cLocale);
    }
    completed.output = inPlatformWording(completed.output);
    return completed;
}

} // namespace pilvo
