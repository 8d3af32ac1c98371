/*
 * Answers questions about processes from the text files and links under /proc. Most queries build
 * a path from the process ID, read the whole file or link and pass it to a small parser; the stat,
 * load average and status parsers take plain text, so they work without a live process. A process
 * can end between two calls, so a file that is gone or malformed gives an empty result, not an
 * exception. No results are kept between calls except the clock rate.
 */
#include "platform/linux/proc_fs.h"

#include "platform/linux/file_descriptor.h"

#include <QFile>
#include <array>
#include <cerrno>
#include <charconv>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

extern "C" {
#include <sys/pidfd.h>
}

namespace pilvo::ProcFs {

namespace {

// Fields of /proc/PID/stat after the command name: the state is field 3, the flags field 9, the
// start time field 22.
constexpr std::size_t stateField = 0;
// Indexes count from the state, so field 9 is index 6 and field 22 is index 19.
constexpr std::size_t flagsField = 9 - 3;
constexpr std::size_t startTimeField = 22 - 3;

const QString deletedSuffix = QStringLiteral(" (deleted)");

std::string entryPath(pid_t pid, const char* name) {
    return "/proc/" + std::to_string(pid) + "/" + name;
}

std::optional<std::string> readFile(const std::string& path) {
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    return file.isValid() ? readAll(file.get()) : std::nullopt;
}

// True when the whole of `text` is a decimal number, which is then in `number`.
template <typename Number> bool parseNumber(std::string_view text, Number& number) {
    // Checking the end refuses trailing text: "12a" parses as 12 but stops before the "a". Empty
    // text and numbers too large for the type fail through the error code.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    return error == std::errc() && end == text.data() + text.size();
}

std::optional<pid_t> parsePid(std::string_view text) {
    pid_t pid = 0;
    if (!parseNumber(text, pid) || pid <= 0) {
        return std::nullopt;
    }
    return pid;
}

struct FolderCloser {
    void operator()(DIR* folder) const { closedir(folder); }
};

// An inode number is unique only within its device, so both are needed. Links are followed to the
// file they lead to.
std::optional<FileIdentity> identityOf(const char* path) {
    struct stat status {};
    if (::stat(path, &status) != 0) {
        return std::nullopt;
    }
    return FileIdentity{status.st_dev, status.st_ino};
}

} // namespace

std::optional<ProcessStat> parseStat(std::string_view text) {
    // The command name may itself hold spaces and parentheses, so only the last one ends it: in
    // "42 (a) b) S 1" the fields start at " S 1".
    const std::size_t close = text.rfind(')');
    if (close == std::string_view::npos) {
        return std::nullopt;
    }
    std::vector<std::string_view> fields;
    std::string_view rest = text.substr(close + 1);
    // Stops once index 19 is stored, leaving later fields unsplit; a text with fewer than 20
    // fields gives none.
    while (fields.size() <= startTimeField) {
        const std::size_t begin = rest.find_first_not_of(" \n");
        if (begin == std::string_view::npos) {
            return std::nullopt;
        }
        rest.remove_prefix(begin);
        // With no separator left the search returns npos, and the minimum makes the field run to
        // the end of the text.
        const std::size_t end = std::min(rest.find_first_of(" \n"), rest.size());
        fields.push_back(rest.substr(0, end));
        rest.remove_prefix(end);
    }
    const std::string_view state = fields[stateField];
    ProcessStat result;
    if (state.size() != 1 || !parseNumber(fields[flagsField], result.flags) ||
        !parseNumber(fields[startTimeField], result.startTicks)) {
        return std::nullopt;
    }
    result.state = state.front();
    return result;
}

std::optional<ProcessStat> stat(pid_t pid) {
    const auto text = readFile(entryPath(pid, "stat"));
    return text ? parseStat(*text) : std::nullopt;
}

std::optional<pid_t> parseLastPid(std::string_view loadAverage) {
    while (loadAverage.ends_with('\n')) {
        loadAverage.remove_suffix(1);
    }
    // The last PID is the final field: "0.10 0.20 0.30 1/250 4321" gives 4321.
    const std::size_t space = loadAverage.rfind(' ');
    return space == std::string_view::npos ? std::nullopt : parsePid(loadAverage.substr(space + 1));
}

std::vector<pid_t> processes() {
    std::vector<pid_t> pids;
    const std::unique_ptr<DIR, FolderCloser> folder(opendir("/proc"));
    if (!folder) {
        return pids;
    }
    while (const dirent* entry = readdir(folder.get())) {
        // Names that are not wholly a positive number, such as "self" or "..", are skipped.
        if (const auto pid = parsePid(entry->d_name)) {
            pids.push_back(*pid);
        }
    }
    return pids;
}

std::optional<pid_t> parseThreadGroup(std::string_view status) {
    constexpr std::string_view label = "Tgid:";
    for (std::size_t line = 0; line < status.size();) {
        const std::size_t end = std::min(status.find('\n', line), status.size());
        std::string_view text = status.substr(line, end - line);
        // The label counts only at the start of a line, so the same text inside another value is
        // passed over.
        if (text.starts_with(label)) {
            text.remove_prefix(label.size());
            const std::size_t begin = text.find_first_not_of(" \t");
            return begin == std::string_view::npos ? std::nullopt : parsePid(text.substr(begin));
        }
        line = end + 1;
    }
    return std::nullopt;
}

// The link /proc/self holds the caller's PID as the mounted /proc numbers it. It differs from
// getpid() when that mount belongs to another PID namespace, and PIDs read there would then not
// fit this process's system calls.
bool showsOwnNamespace() {
    std::array<char, 32> buffer{};
    const ssize_t length = ::readlink("/proc/self", buffer.data(), buffer.size());
    return length > 0 &&
           parsePid(std::string_view(buffer.data(), static_cast<std::size_t>(length))) == getpid();
}

// A pidfd names only a process (a thread group's leader): opening one tells a process from a
// thread at the cost of two calls. Without pidfds the status file tells.
bool isProcess(pid_t id) {
    const FileDescriptor pidfd(::pidfd_open(id, 0));
    // ENOSYS alone leads to the status file; any other failure counts as "not a process".
    if (pidfd.isValid() || errno != ENOSYS) {
        return pidfd.isValid();
    }
    const auto text = readFile(entryPath(id, "status"));
    // A thread's status names its leader: for thread 4322 of process 4321 this compares 4321 with
    // 4322 and gives false.
    return text && parseThreadGroup(*text) == id;
}

std::optional<uid_t> owner(pid_t pid) {
    struct stat status {};
    // The empty name leaves the path of the process's own folder, such as "/proc/42/".
    if (::stat(entryPath(pid, "").c_str(), &status) != 0) {
        return std::nullopt;
    }
    return status.st_uid;
}

std::optional<QString> executable(pid_t pid) {
    std::array<char, PATH_MAX> buffer{};
    const ssize_t length = ::readlink(entryPath(pid, "exe").c_str(), buffer.data(), buffer.size());
    // readlink cuts a long target without an error, so a completely filled buffer may hold only
    // part of the path and is refused.
    if (length <= 0 || static_cast<std::size_t>(length) == buffer.size()) {
        return std::nullopt;
    }
    QString path = QFile::decodeName(QByteArray(buffer.data(), length));
    // The kernel adds this suffix once the running file is unlinked, for example when an update
    // replaces it; the result is the path it had.
    if (path.endsWith(deletedSuffix)) {
        path.chop(deletedSuffix.size());
    }
    return path;
}

// Following the exe link reaches the file that is really running, even after its path was removed
// or reused. Comparing this with fileIdentity of the path tells whether both are still the same
// file.
std::optional<FileIdentity> executableIdentity(pid_t pid) {
    return identityOf(entryPath(pid, "exe").c_str());
}

std::optional<FileIdentity> fileIdentity(const QString& path) {
    return identityOf(QFile::encodeName(path).constData());
}

std::optional<QStringList> arguments(pid_t pid) {
    const auto text = readFile(entryPath(pid, "cmdline"));
    if (!text) {
        return std::nullopt;
    }
    QStringList result;
    std::string_view rest(*text);
    // Each argument ends in a null byte, and empty ones are kept: "a", null, null, "b", null gives
    // "a", "" and "b". An empty file, as kernel threads have, gives an empty list, not none.
    while (!rest.empty()) {
        const std::size_t end = std::min(rest.find('\0'), rest.size());
        result.append(QFile::decodeName(QByteArray(rest.data(), static_cast<qsizetype>(end))));
        // The last argument may lack its null byte; the minimum then keeps the removal within the
        // text.
        rest.remove_prefix(std::min(end + 1, rest.size()));
    }
    return result;
}

std::optional<QString> environmentVariable(pid_t pid, std::string_view name) {
    const auto text = readFile(entryPath(pid, "environ"));
    if (!text) {
        return std::nullopt;
    }
    std::string_view rest(*text);
    while (!rest.empty()) {
        const std::size_t end = std::min(rest.find('\0'), rest.size());
        const std::string_view entry = rest.substr(0, end);
        // The size test comes first so that the index is in range. The "=" must follow at once:
        // "HOMEX=1" does not match HOME, while "HOME=" matches and gives an empty value.
        if (entry.size() > name.size() && entry.starts_with(name) && entry[name.size()] == '=') {
            const std::string_view value = entry.substr(name.size() + 1);
            return QFile::decodeName(QByteArray(value.data(), static_cast<qsizetype>(value.size())));
        }
        rest.remove_prefix(std::min(end + 1, rest.size()));
    }
    return std::nullopt;
}

std::optional<std::string> readAll(int descriptor) {
    std::string text;
    std::array<char, 4096> buffer{};
    for (;;) {
        // Files in /proc report no useful size, so reading goes on until nothing comes. The offset
        // is what has been gathered so far: reading starts at the beginning wherever the
        // descriptor stands and leaves its position alone.
        const ssize_t count =
            ::pread(descriptor, buffer.data(), buffer.size(), static_cast<off_t>(text.size()));
        if (count == 0) {
            return text;
        }
        // An interrupted read falls through both tests and is tried again at the same offset.
        if (count < 0 && errno != EINTR) {
            return std::nullopt;
        }
        if (count > 0) {
            text.append(buffer.data(), static_cast<std::size_t>(count));
        }
    }
}

unsigned long long clockTicksPerSecond() {
    // Asked of the system once. Dividing a process's start ticks by this gives seconds: 250 ticks
    // at 100 per second are 2.5.
    static const unsigned long long ticks = [] {
        const long value = sysconf(_SC_CLK_TCK);
        return value > 0 ? static_cast<unsigned long long>(value) : 100ULL;
    }();
    return ticks;
}

} // namespace pilvo::ProcFs
