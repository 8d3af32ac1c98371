/*
 * Starts the test client as a separate process and talks to it in lines of text: commands go to
 * its input, and waitFor() collects its answers while the Qt event loop keeps running. The
 * constructor waits for the client to announce its window, so the window number can be used right
 * after construction if that line came.
 */
#include "test_window_client.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

namespace pilvo {

namespace {

constexpr std::chrono::milliseconds eventSlice{10};
constexpr std::chrono::seconds startTimeout{10};

} // namespace

bool runEventsUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const QDeadlineTimer deadline(timeout);
    while (!done()) {
        // Checked after the condition, so a condition that already holds succeeds even with a
        // timeout of zero.
        if (deadline.hasExpired()) {
            return false;
        }
        QEventLoop loop;
        // Ends the loop after 10 ms at the latest, so the condition is looked at again even when
        // no event arrives.
        QTimer::singleShot(eventSlice, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

TestWindowClient::TestWindowClient(const Rect& geometry, const QString& title) {
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(QStringLiteral(PILVO_WINDOWS_CLIENT),
                   {QString::number(geometry.minX()), QString::number(geometry.minY()),
                    QString::number(geometry.width()), QString::number(geometry.height()), title});
    process_.waitForStarted();
    if (const auto line = waitFor(QStringLiteral("window "), startTimeout)) {
        // Takes the second word, so "window 123" gives 123. Without such a line the member keeps
        // its initial value.
        window_ = line->section(QLatin1Char(' '), 1, 1).toUInt();
    }
}

TestWindowClient::~TestWindowClient() {
    send("quit");
    // A client that ignores the command for ten seconds is killed, so a hanging one cannot outlive
    // its test.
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
    runEventsUntil(
        [&] {
            while (process_.canReadLine()) {
                lines_.append(QString::fromUtf8(process_.readLine()).trimmed());
            }
            while (!lines_.isEmpty()) {
                // Lines before the match are dropped and later ones kept for the next call. Waits
                // must therefore follow the order in which the client writes.
                const QString line = lines_.takeFirst();
                if (line.startsWith(prefix)) {
                    found = line;
                    return true;
                }
            }
            // Ends the wait early when the client has exited, since no more lines will come; the
            // answer is then none, as after a timeout.
            return process_.state() == QProcess::NotRunning;
        },
        timeout);
    return found;
}

} // namespace pilvo
