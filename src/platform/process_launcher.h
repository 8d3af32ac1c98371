#pragma once

#include "platform/process_exit_watch.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <sys/types.h>
#include <utility>

namespace pilvo {

/// A process that ran to its end.
struct CompletedProcess {
    /// The exit status; 128 plus the signal number when a signal ended it.
    int exitStatus = 0;
    /// Standard output and standard error, interleaved as written.
    QByteArray output;
};

/// How a child's environment differs from this process's: each of `removed` is taken out, then
/// each of `set` is set.
struct EnvironmentChanges {
    QStringList removed;
    QList<std::pair<QString, QString>> set;
};

/// A launched child process whose standard output is a pipe to this process.
class ChildProcess {
public:
    /// Collects the child's status when it has ended; a child still running is left running.
    virtual ~ChildProcess() = default;

    virtual pid_t processIdentifier() const = 0;

    /// Waits once, at most `timeout`, for output, then reads once at most `maximum` bytes. None on
    /// a time-out or a failure; empty at the end of the output.
    virtual std::optional<QByteArray> readOutput(std::size_t maximum, std::chrono::milliseconds timeout) = 0;

    /// Closes this process's end of the output pipe.
    virtual void closeOutput() = 0;

    virtual bool isRunning() = 0;

    /// Sends SIGTERM when the child still runs.
    virtual void terminate() = 0;

    /// Sends SIGKILL when the child still runs; the base only terminates it.
    virtual void kill() { terminate(); }

    /// The watch on the child's end.
    virtual ProcessExitWatch& exitWatch() = 0;

    /// Collects the status of an ended child so that no zombie stays; does nothing while it runs.
    virtual void reap() = 0;
};

/// Starts programs from an argument vector, never through a shell. Children start with an empty
/// signal mask and the default actions for the termination signals, and inherit no descriptor of this
/// process other than their standard streams.
class ProcessLauncher {
public:
    virtual ~ProcessLauncher() = default;

    /// Starts `executable` in a process group of its own (so that signals sent to this process's
    /// group do not reach it), standard input and standard error on the null device, standard
    /// output on a pipe. Throws `Error::posix` when it cannot start.
    virtual std::unique_ptr<ChildProcess> start(const QString& executable, const QStringList& arguments) = 0;

    /// Runs `executable` to its end with standard input on the null device and standard output and
    /// standard error on one pipe, which is read while the child runs, in this process's
    /// environment with `changes`. Throws `Error::posix` when it cannot start.
    virtual CompletedProcess run(const QString& executable, const QStringList& arguments,
                                 const EnvironmentChanges& changes = {}) = 0;
};

} // namespace pilvo
