#pragma once

#include "platform/process_info.h"

#include <map>

namespace pilvo {

/// Scriptable process facts for tests. Every process id without a start text counts as gone; this
/// process starts with one.
class FakeProcessInfo final : public ProcessInfo {
public:
    FakeProcessInfo();

    void setProcessIdentifier(pid_t pid);
    /// The start text of `pid`; none makes the process gone.
    void setStartText(pid_t pid, const std::optional<QString>& text);
    void setExecutablePath(const QString& path) { executablePath_ = path; }
    void setUserName(const QString& name) { userName_ = name; }
    void setMainBundleIdentifier(const std::optional<QString>& identifier) {
        mainBundleIdentifier_ = identifier;
    }
    void setMainBundlePath(const QString& path) { mainBundlePath_ = path; }

    int startTextCalls() const { return startTextCalls_; }

    pid_t processIdentifier() const override { return processIdentifier_; }
    std::optional<QString> startText(pid_t pid) const override;
    QString executablePath() const override { return executablePath_; }
    QString userName() const override { return userName_; }
    std::optional<QString> mainBundleIdentifier() const override { return mainBundleIdentifier_; }
    QString mainBundlePath() const override { return mainBundlePath_; }

private:
    pid_t processIdentifier_ = 4242;
    std::map<pid_t, QString> startTexts_;
    QString executablePath_ = QStringLiteral("/opt/pilvo/bin/pilvo");
    QString userName_ = QStringLiteral("tester");
    std::optional<QString> mainBundleIdentifier_;
    QString mainBundlePath_ = QStringLiteral("/opt/pilvo/bin");
    mutable int startTextCalls_ = 0;
};

} // namespace pilvo
