#pragma once

#include "core/geometry.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <chrono>
#include <cstdint>
#include <optional>
#include <sys/types.h>

namespace pilvo {

/// The small X client's executable.
QString testWindowClientProgram();

/// One window of the small X client of the tests (tests/windows_client), started at a
/// client-area geometry. Its reports arrive while the event loop runs.
class TestWindowClient {
public:
    /// `program` is the client or a copy of it (in an application bundle, say).
    explicit TestWindowClient(const Rect& geometry,
                              const QString& title = QStringLiteral("Pilvo test window"),
                              const QString& program = testWindowClientProgram());
    ~TestWindowClient();
    TestWindowClient(const TestWindowClient&) = delete;
    TestWindowClient& operator=(const TestWindowClient&) = delete;

    pid_t pid() const { return static_cast<pid_t>(process_.processId()); }
    std::uint32_t window() const { return window_; }

    void send(const QByteArray& command);

    /// Waits for the next report starting with `prefix`, skipping others; none on time-out.
    std::optional<QString> waitFor(const QString& prefix, std::chrono::milliseconds timeout);

private:
    QProcess process_;
    QStringList lines_;
    std::uint32_t window_ = 0;
};

} // namespace pilvo
