/*
 * Drives a separate window program over its standard streams: commands go out as lines on its
 * input, and reports come back as lines on its output. The constructor blocks until the client has
 * reported its window, so a test can use the number at once.
 */
#include "support/test_window_client.h"

#include "support/event_wait.h"

namespace pilvo {

namespace {

constexpr std::chrono::seconds startTimeout{10};

} // namespace

QString testWindowClientProgram() {
    return QStringLiteral(PILVO_WINDOWS_CLIENT);
}

TestWindowClient::TestWindowClient(const Rect& geometry, const QString& title, const QString& program) {
    // Must be set before the start. The client's errors show in the test's own output, and its
    // standard output carries only reports.
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(program, {QString::number(geometry.minX()), QString::number(geometry.minY()),
                             QString::number(geometry.width()), QString::number(geometry.height()), title});
    process_.waitForStarted();
    if (const auto line = waitFor(QStringLiteral("window "), startTimeout)) {
        // The second word is the number: "window 4194305" gives 4194305. With no such report in
        // time, `window_` stays 0.
        window_ = line->section(QLatin1Char(' '), 1, 1).toUInt();
    }
}

TestWindowClient::~TestWindowClient() {
    send("quit");
    // The client gets ten seconds to quit by itself before it is killed.
    if (!process_.waitForFinished(static_cast<int>(std::chrono::milliseconds(startTimeout).count()))) {
        process_.kill();
        process_.waitForFinished();
    }
}

void TestWindowClient::send(const QByteArray& command) {
    process_.write(command + '\n');
    process_.waitForBytesWritten();
}

std::optional<QString> TestWindowClient::waitFor(const QString& prefix, std::chrono::milliseconds timeout) {
    std::optional<QString> found;
    (void)waitUntil(
        [&] {
            // Lines are collected before the process state is checked, so the last reports of a
            // client that has just ended are still found.
            while (process_.canReadLine()) {
                lines_.append(QString::fromUtf8(process_.readLine()).trimmed());
            }
            while (!lines_.isEmpty()) {
                const QString line = lines_.takeFirst();
                // With "a", "b", "c" waiting, asking for "b" discards "a" and leaves "c" for the
                // next call.
                if (line.startsWith(prefix)) {
                    found = line;
                    return true;
                }
            }
            // A client that has ended sends nothing more, so the wait stops early with no result.
            return process_.state() == QProcess::NotRunning;
        },
        timeout);
    return found;
}

} // namespace pilvo
