#include "platform/linux/killall_linux.h"

#include <QRegularExpression>

namespace pilvo {

namespace {

// killall reads every process of the machine; one that ends during the scan makes it give up
// with this line, whatever it was asked to end. Another scan is then the answer.
const QByteArray vanishedProcess = QByteArrayLiteral("Cannot get UID from process status");
constexpr int scanAttempts = 5;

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
    static const QRegularExpression noProcessFound(QStringLiteral("^[^\\n]*: no process found$"),
                                                   QRegularExpression::MultilineOption);
    QString output = QString::fromUtf8(completed.output);
    if (output.contains(noProcessFound)) {
        output.replace(noProcessFound, QStringLiteral("No matching processes belonging to you were found"));
        completed.output = output.toUtf8();
    }
    return completed;
}

} // namespace pilvo
