/*
 * Starts child processes with posix_spawn in three ways: with output piped to a child object, run
 * to completion with the output collected, or as an application in its own session. Each way lists
 * what happens to the child's descriptors, picks its grouping and hands both to spawn(), which
 * builds the argument and environment arrays. The piped ways close their own copy of the write end
 * right after the spawn, because the end of the output shows only when no writer is left. Errors
 * surface as exceptions, and a pid that is returned still has to be collected.
 */
#include "platform/linux/process_launcher_linux.h"

#include "core/error.h"
#include "platform/linux/child_process_linux.h"
#include "platform/linux/file_descriptor.h"
#include "platform/termination_signal_set.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace pilvo {

namespace {

constexpr char nullDevice[] = "/dev/null";

// Owns the list of descriptor steps the child performs before it executes the program. The steps
// run in the order they were added, so closing the remaining descriptors has to come last: the
// pipe's write end must still be open when it is duplicated.
class SpawnFileActions {
public:
    SpawnFileActions() { posix_spawn_file_actions_init(&actions_); }
    ~SpawnFileActions() { posix_spawn_file_actions_destroy(&actions_); }
    SpawnFileActions(const SpawnFileActions&) = delete;
    SpawnFileActions& operator=(const SpawnFileActions&) = delete;

    void openNullDevice(int target, int flags) {
        posix_spawn_file_actions_addopen(&actions_, target, nullDevice, flags, 0);
    }
    // The copy at `target` does not inherit close-on-exec, so it survives into the program
    // although the pipe itself was made with that flag.
    void duplicate(int source, int target) { posix_spawn_file_actions_adddup2(&actions_, source, target); }
    void changeDirectory(const QByteArray& path) {
        posix_spawn_file_actions_addchdir_np(&actions_, path.constData());
    }

    // Descriptors this process inherited without close-on-exec must not reach the child either.
    void closeTheRest() { posix_spawn_file_actions_addclosefrom_np(&actions_, STDERR_FILENO + 1); }

    const posix_spawn_file_actions_t* get() const { return &actions_; }

private:
    posix_spawn_file_actions_t actions_;
};

// Where a child stands among this process's jobs.
enum class Grouping { inherited, ownProcessGroup, ownSession };

// The program blocks its termination signals and may ignore signals; a child must start clean.
class SpawnAttributes {
public:
    explicit SpawnAttributes(Grouping grouping) {
        posix_spawnattr_init(&attributes_);
        sigset_t empty;
        sigemptyset(&empty);
        posix_spawnattr_setsigmask(&attributes_, &empty);
        // Exec resets caught signals by itself but leaves ignored ones ignored, so the termination
        // signals are put back to their default action explicitly.
        const sigset_t defaults = terminationSignalSet();
        posix_spawnattr_setsigdefault(&attributes_, &defaults);
        // A value stored in the attributes takes effect only when its flag is set as well.
        short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
        if (grouping == Grouping::ownProcessGroup) {
            flags |= POSIX_SPAWN_SETPGROUP;
            // Group 0 stands for a new group whose id is the child's own pid. Signals sent to this
            // process's group, such as a terminal's Ctrl-C, then pass the child by.
            posix_spawnattr_setpgroup(&attributes_, 0);
        } else if (grouping == Grouping::ownSession) {
            flags |= POSIX_SPAWN_SETSID;
        }
        posix_spawnattr_setflags(&attributes_, flags);
    }
    ~SpawnAttributes() { posix_spawnattr_destroy(&attributes_); }
    SpawnAttributes(const SpawnAttributes&) = delete;
    SpawnAttributes& operator=(const SpawnAttributes&) = delete;

    const posix_spawnattr_t* get() const { return &attributes_; }

private:
    posix_spawnattr_t attributes_;
};

struct Pipe {
    FileDescriptor readEnd;
    FileDescriptor writeEnd;
};

Pipe makePipe() {
    int ends[2];
    // Close-on-exec is set atomically with the creation. Otherwise a program started from another
    // thread at that moment could inherit the write end and hold back the end of file.
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        throw Error::posix(errno, QStringLiteral("pipe"));
    }
    return {FileDescriptor(ends[0]), FileDescriptor(ends[1])};
}

// "NAME=value" entries of this process's environment with `changes`; they outlive the spawn.
std::vector<QByteArray> environmentWith(const EnvironmentChanges& changes) {
    // The "=" is part of the comparison, so the name "PATH" matches "PATH=/bin" but not
    // "PATHS=/bin".
    const auto named = [](const QByteArray& entry, const QString& name) {
        return entry.startsWith(name.toLocal8Bit() + '=');
    };
    std::vector<QByteArray> entries;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const QByteArray text(*entry);
        // Variables about to be set are dropped here too, so the child does not see the old entry
        // beside the new one. A name in both `removed` and `set` ends up set.
        const bool replaced =
            std::ranges::any_of(changes.removed, [&](const QString& name) { return named(text, name); }) ||
            std::ranges::any_of(changes.set, [&](const auto& pair) { return named(text, pair.first); });
        if (!replaced) {
            entries.push_back(text);
        }
    }
    for (const auto& [name, value] : changes.set) {
        entries.push_back(name.toLocal8Bit() + '=' + value.toLocal8Bit());
    }
    return entries;
}

// The result points into the byte arrays of `storage`, which must stay alive and unchanged until
// the spawn has returned. The closing null pointer marks the end of the array for exec.
std::vector<char*> pointers(std::vector<QByteArray>& storage) {
    std::vector<char*> result;
    for (QByteArray& entry : storage) {
        result.push_back(entry.data());
    }
    result.push_back(nullptr);
    return result;
}

pid_t spawn(const QString& executable, const QStringList& arguments, const SpawnFileActions& actions,
            const SpawnAttributes& attributes, const EnvironmentChanges& changes = {}) {
    const QByteArray path = QFile::encodeName(executable);
    // The path itself becomes argv[0]; `arguments` holds only what follows it.
    std::vector<QByteArray> storage{path};
    for (const QString& argument : arguments) {
        storage.push_back(argument.toLocal8Bit());
    }
    std::vector<char*> argv = pointers(storage);
    std::vector<QByteArray> environment = environmentWith(changes);
    std::vector<char*> envp = pointers(environment);
    pid_t pid = 0;
    const int result =
        ::posix_spawn(&pid, path.constData(), actions.get(), attributes.get(), argv.data(), envp.data());
    // posix_spawn returns the error number instead of setting errno, so `result` goes into the
    // exception.
    if (result != 0) {
        throw Error::posix(result, executable);
    }
    return pid;
}

// Collects the child, after which its pid may be reused and must not be signalled. Death by a
// signal is reported the way shells do it: SIGKILL, number 9, gives 137, while a normal exit with
// 3 gives 3.
int waitForExitStatus(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            throw Error::posix(errno, QStringLiteral("waitpid"));
        }
    }
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
}

// Reads to the end of the output, which comes when the child (and anything it started) closed it;
// reading while the child runs keeps a full pipe from stalling it.
QByteArray readToEnd(int descriptor) {
    QByteArray output;
    char buffer[4096];
    for (;;) {
        const ssize_t count = ::read(descriptor, buffer, sizeof buffer);
        if (count > 0) {
            // End of file and a failed read both end the loop with the bytes gathered so far; only
            // an interrupted read is tried again.
            output.append(buffer, count);
        } else if (count == 0 || errno != EINTR) {
            return output;
        }
    }
}

} // namespace

std::unique_ptr<ChildProcess> LinuxProcessLauncher::start(const QString& executable,
                                                          const QStringList& arguments) {
    Pipe pipe = makePipe();
    SpawnFileActions actions;
    actions.openNullDevice(STDIN_FILENO, O_RDONLY);
    actions.duplicate(pipe.writeEnd.get(), STDOUT_FILENO);
    actions.openNullDevice(STDERR_FILENO, O_WRONLY);
    actions.closeTheRest();
    const pid_t pid = spawn(executable, arguments, actions, SpawnAttributes(Grouping::ownProcessGroup));
    // Only the child may hold the write end, so the read end sees the end of file when it exits.
    pipe.writeEnd.reset();
    try {
        return std::make_unique<LinuxChildProcess>(pid, std::move(pipe.readEnd), interruption_);
    } catch (const Error&) {
        ::kill(pid, SIGKILL);
        // No child object exists to collect the process at this point, so it would remain as a
        // zombie. The wait is short because SIGKILL cannot be blocked or ignored.
        waitForExitStatus(pid);
        throw;
    }
}

CompletedProcess LinuxProcessLauncher::run(const QString& executable, const QStringList& arguments,
                                           const EnvironmentChanges& changes) {
    Pipe pipe = makePipe();
    SpawnFileActions actions;
    actions.openNullDevice(STDIN_FILENO, O_RDONLY);
    actions.duplicate(pipe.writeEnd.get(), STDOUT_FILENO);
    // Both streams share one pipe, so the output holds them interleaved in the order they were
    // written.
    actions.duplicate(pipe.writeEnd.get(), STDERR_FILENO);
    actions.closeTheRest();
    const pid_t pid = spawn(executable, arguments, actions, SpawnAttributes(Grouping::inherited), changes);
    // With this copy left open, readToEnd() would wait forever for the end of file.
    pipe.writeEnd.reset();
    CompletedProcess completed;
    // Reading comes before waiting: a child that fills the pipe blocks until somebody reads, and
    // would never exit if this process were already waiting for it.
    completed.output = readToEnd(pipe.readEnd.get());
    completed.exitStatus = waitForExitStatus(pid);
    return completed;
}

pid_t LinuxProcessLauncher::startApplication(const QString& executable, const QStringList& arguments,
                                             const QString& workingDirectory) {
    SpawnFileActions actions;
    actions.openNullDevice(STDIN_FILENO, O_RDONLY);
    // The directory changes before the program is executed, so a relative `executable` is looked
    // up from `workingDirectory`, not from this process's directory.
    actions.changeDirectory(QFile::encodeName(workingDirectory));
    actions.closeTheRest();
    return spawn(executable, arguments, actions, SpawnAttributes(Grouping::ownSession));
}

} // namespace pilvo
