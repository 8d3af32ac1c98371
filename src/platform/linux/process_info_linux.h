#pragma once

#include "platform/process_info.h"

namespace pilvo {

/// Process facts from /proc. The program runs without a bundle on Linux: there is no main bundle
/// identifier, and the main bundle's path is the executable's folder.
class LinuxProcessInfo final : public ProcessInfo {
public:
    LinuxProcessInfo();

    pid_t processIdentifier() const override;
    /// From the start ticks t of /proc/PID/stat: t / CLK_TCK, ":", (t % CLK_TCK) * 1000000 / CLK_TCK.
    std::optional<QString> startText(pid_t pid) const override;
    QString executablePath() const override { return executablePath_; }
    QString userName() const override;
    std::optional<QString> mainBundleIdentifier() const override { return std::nullopt; }
    QString mainBundlePath() const override;

private:
    QString executablePath_;
};

} // namespace pilvo
