#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace pilvo {

/// The real program (build/pilvo, or a copy of it at `executable`) in a home of its own, without
/// a display; killed when the test ends. `environment` adds to or overrides the test's own.
class RunningDock {
public:
    struct Options {
        QString executable;
        QProcessEnvironment environment;
        QStringList arguments;
    };

    explicit RunningDock(const QString& home) : RunningDock(home, Options{}) {}
    RunningDock(const QString& home, const Options& options);
    ~RunningDock();
    RunningDock(const RunningDock&) = delete;
    RunningDock& operator=(const RunningDock&) = delete;

    /// The path of the program the tests build.
    static QString builtExecutable();

    /// Waits until `text` appeared on standard error.
    [[nodiscard]] bool waitForOutput(const QString& text);
    [[nodiscard]] bool waitForExit();

    void signal(int number);

    QProcess& process() { return process_; }
    const QString& errors() const { return errors_; }

private:
    QProcess process_;
    QString errors_;
};

} // namespace pilvo
