#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

/// Reading processes from /proc. Every read copes with a process that ends meanwhile: it then
/// answers none.
namespace pilvo::ProcFs {

/// The facts of /proc/PID/stat the program uses.
struct ProcessStat {
    char state = '?';
    /// The kernel's flags of the process (PF_*).
    unsigned long flags = 0;
    /// Start time in clock ticks since boot.
    unsigned long long startTicks = 0;

    /// A zombie or a dead process: it has ended, only its entry is left.
    bool hasEnded() const { return state == 'Z' || state == 'X'; }
    /// A thread of the kernel's own, which never executes a program.
    bool isKernelThread() const { return (flags & kernelThreadFlag) != 0; }

    static constexpr unsigned long kernelThreadFlag = 0x00200000;
};

/// A file's device and inode.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;

    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

/// Parses the text of /proc/PID/stat; none when it is malformed. The command name in parentheses
/// may hold spaces and parentheses itself, so the fields are counted from the last ')'.
std::optional<ProcessStat> parseStat(std::string_view text);

std::optional<ProcessStat> stat(pid_t pid);

/// The id the kernel handed out last, the final field of the text of /proc/loadavg
/// ("0.52 0.58 0.59 2/467 12345"); none when it is malformed.
std::optional<pid_t> parseLastPid(std::string_view loadAverage);

/// The ids of the processes /proc lists now.
std::vector<pid_t> processes();

/// True when /proc names processes by their ids in this process's pid namespace: /proc/self is
/// then this process's own id.
bool showsOwnNamespace();

/// True when `id` names a running process, false for a thread of one or an id not in use. A
/// thread's id names a /proc entry as well, though /proc does not list it.
bool isProcess(pid_t id);

/// The "Tgid:" of the text of /proc/ID/status; none when it has none.
std::optional<pid_t> parseThreadGroup(std::string_view status);

/// The user owning the process's /proc entry (its effective user).
std::optional<uid_t> owner(pid_t pid);

/// The path of the process's executable; for a file deleted or replaced since, the path it had.
std::optional<QString> executable(pid_t pid);

/// The file the process executes, also when its path has changed since.
std::optional<FileIdentity> executableIdentity(pid_t pid);

std::optional<FileIdentity> fileIdentity(const QString& path);

/// The argument vector, argv[0] first.
std::optional<QStringList> arguments(pid_t pid);

/// The value of `name` in the environment the process started with; none when it is not set or
/// cannot be read.
std::optional<QString> environmentVariable(pid_t pid, std::string_view name);

/// Everything an open file holds, read from its start; none when reading fails.
std::optional<std::string> readAll(int descriptor);

/// The clock ticks per second of start times.
unsigned long long clockTicksPerSecond();

} // namespace pilvo::ProcFs
