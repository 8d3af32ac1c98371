#pragma once

#include <QString>
#include <QStringList>
#include <sys/types.h>

namespace pilvo {

/// A child process for tests, killed and reaped when it goes.
class TestProcess {
public:
    enum class Start {
        running,
        /// Stopped right after exec, before the program runs any code of its own (the test
        /// traces it), so that any argument vector stays visible for as long as the test needs.
        stoppedAtExec,
    };

    /// Starts `program` with `arguments` (argv[0] is the program's path). Fails the test and
    /// holds no process when it cannot start.
    TestProcess(const QString& program, const QStringList& arguments, Start start = Start::running);
    ~TestProcess();
    TestProcess(const TestProcess&) = delete;
    TestProcess& operator=(const TestProcess&) = delete;

    pid_t pid() const { return pid_; }

    /// Sends SIGKILL; the process stays a zombie until `reap()`.
    void kill();

    /// Waits for the process to end and collects it.
    void reap();

private:
    pid_t pid_ = -1;
};

} // namespace pilvo
