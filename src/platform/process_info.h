#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <sys/types.h>

namespace pilvo {

/// Facts about this process and others of the user.
class ProcessInfo {
public:
    virtual ~ProcessInfo() = default;

    virtual pid_t processIdentifier() const = 0;

    /// A process's start time as "seconds:microseconds" since boot; none when the process is gone
    /// (or a zombie). Equal texts mean the same process.
    virtual std::optional<QString> startText(pid_t pid) const = 0;

    /// The absolute path of this process's executable.
    virtual QString executablePath() const = 0;

    virtual QString userName() const = 0;

    /// The main bundle's identifier; none when the program runs without a bundle.
    virtual std::optional<QString> mainBundleIdentifier() const = 0;

    /// The main bundle's path; without a bundle, the executable's folder.
    virtual QString mainBundlePath() const = 0;
};

} // namespace pilvo
