// Starts the real program with a temporary home and checks that the user's system Dock values
// come back after it ends, by SIGTERM and by SIGKILL.
#include "system_dock/system_dock_fixture.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <csignal>

namespace pilvo {
namespace {

using namespace std::chrono_literals;

struct EndingCase {
    const char* name;
    int signal;
};

class DockTakeoverTest : public SystemDockTest, public ::testing::WithParamInterface<EndingCase> {};

TEST_P(DockTakeoverTest, TheUsersValuesComeBackExactly) {
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home_.path());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(environment);
    QByteArray errors;
    QObject::connect(&program, &QProcess::readyReadStandardError,
                     [&] { errors += program.readAllStandardError(); });
    program.start(QStringLiteral(PILVO_EXECUTABLE), {});
    ASSERT_TRUE(waitUntil([&] { return errors.contains("Pilvo ready."); }, 60s)) << errors.toStdString();

    EXPECT_TRUE(errors.contains("native Dock replaced: true")) << errors.toStdString();
    const QVariantMap hiding = dockPreferences();
    EXPECT_EQ(hiding.value(QStringLiteral("autohide")), QVariant(true));
    EXPECT_EQ(hiding.value(QStringLiteral("autohide-delay")), QVariant(qlonglong{1000}));
    EXPECT_EQ(backupFile().value(QStringLiteral("ownerPID")).toLongLong(), program.processId());

    ::kill(static_cast<pid_t>(program.processId()), GetParam().signal);
    ASSERT_TRUE(program.waitForFinished(60000));
    ASSERT_TRUE(waitUntil([&] { return !QFile::exists(backupPath()); }, 60s));

    const QVariantMap restored = dockPreferences();
    EXPECT_EQ(restored, userDockPreferences());
    for (const QString& key : restored.keys()) {
        EXPECT_EQ(restored.value(key).typeId(), userDockPreferences().value(key).typeId())
            << key.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Endings, DockTakeoverTest,
                         ::testing::Values(EndingCase{"terminated", SIGTERM}, EndingCase{"killed", SIGKILL}),
                         RowName());

} // namespace
} // namespace pilvo
