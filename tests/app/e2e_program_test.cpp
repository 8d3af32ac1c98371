#include "platform/property_list.h"
#include "support/event_wait.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>

namespace pilvo {
namespace {

// The real program in a home of its own, without a display.
class RunningDock {
public:
    explicit RunningDock(const QString& home) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.remove(QStringLiteral("DISPLAY"));
        process_.setProcessEnvironment(environment);
        QObject::connect(&process_, &QProcess::readyReadStandardError,
                         [this] { errors_ += QString::fromUtf8(process_.readAllStandardError()); });
        process_.start(QStringLiteral(PILVO_EXECUTABLE), {});
    }

    ~RunningDock() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished();
        }
    }

    bool waitForOutput(const QString& text) {
        return waitUntil([&] { return errors_.contains(text); }, std::chrono::seconds(30));
    }

    bool waitForExit() {
        return waitUntil([&] { return process_.state() == QProcess::NotRunning; }, std::chrono::seconds(30));
    }

    void signal(int number) { ::kill(static_cast<pid_t>(process_.processId()), number); }

    QProcess& process() { return process_; }
    const QString& errors() const { return errors_; }

private:
    QProcess process_;
    QString errors_;
};

void writeProgramDefaults(const QString& home, const QVariantMap& values) {
    ASSERT_TRUE(QDir(home).mkpath(QStringLiteral("Library/Preferences")));
    QFile file(home + QStringLiteral("/Library/Preferences/com.quorvalen.Pilvo.plist"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(PropertyList::encodeBinary(values));
}

TEST(ProgramTest, ReportsReadyAndEndsInOrderOnTerminationSignals) {
    struct Case {
        int signal;
        bool replaceSystemDock;
    };
    for (const Case c : {Case{SIGTERM, false}, Case{SIGINT, false}, Case{SIGTERM, true}}) {
        QTemporaryDir home;
        writeProgramDefaults(home.path(), {{QStringLiteral("replaceSystemDock"), c.replaceSystemDock}});
        RunningDock dock(home.path());
        const int signal = c.signal;
        // The offscreen platform has one screen.
        const QString ready =
            QStringLiteral("Pilvo ready. Displays: 1, native Dock replaced: %1")
                .arg(c.replaceSystemDock ? QStringLiteral("true") : QStringLiteral("false"));
        ASSERT_TRUE(dock.waitForOutput(ready)) << ready.toStdString() << "\n" << dock.errors().toStdString();
        dock.signal(signal);
        ASSERT_TRUE(dock.waitForExit()) << signal;
        EXPECT_EQ(dock.process().exitStatus(), QProcess::NormalExit) << signal;
        EXPECT_EQ(dock.process().exitCode(), 0) << dock.errors().toStdString();
    }
}

TEST(ProgramTest, ASecondCopyQuitsAndTheFirstKeepsRunning) {
    QTemporaryDir home;
    RunningDock first(home.path());
    ASSERT_TRUE(first.waitForOutput(QStringLiteral("Pilvo ready.")));

    RunningDock second(home.path());
    ASSERT_TRUE(second.waitForExit());
    EXPECT_EQ(second.process().exitCode(), 0);
    EXPECT_FALSE(second.errors().contains(QStringLiteral("Pilvo ready."))) << second.errors().toStdString();
    EXPECT_EQ(first.process().state(), QProcess::Running);

    first.signal(SIGTERM);
    ASSERT_TRUE(first.waitForExit());
    EXPECT_EQ(first.process().exitCode(), 0);
}

} // namespace
} // namespace pilvo
