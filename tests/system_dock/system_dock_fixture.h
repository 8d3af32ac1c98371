#pragma once

#include "app/host_system_dock_services.h"
#include "support/event_wait.h"
#include "system_dock/dock_preference_transaction.h"

#include <QTemporaryDir>
#include <QVariantMap>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace pilvo {

/// Everything the child writes until it closes its output.
QByteArray readToEnd(ChildProcess& child);

/// Names a parameterised test after its row's `name`.
struct RowName {
    template <typename Row> std::string operator()(const ::testing::TestParamInfo<Row>& row) const {
        return row.param.name;
    }
};

/// A fresh $HOME per test with the user's own system Dock preferences, and the real host services.
class SystemDockTest : public ::testing::Test {
protected:
    SystemDockTest();
    ~SystemDockTest() override;

    /// What the user had before the dock ran: other keys besides the two managed ones.
    static QVariantMap userDockPreferences();
    /// The user's preferences with the hiding values written over the managed keys.
    static QVariantMap hiddenDockPreferences();

    /// The host's services with the test helper as recovery helper.
    SystemDockServices services(std::shared_ptr<Killall> killall = nullptr) const;

    /// The system Dock's preferences as another process reads them from their file.
    QVariantMap dockPreferences() const;
    void setDockPreferences(const QVariantMap& values) const;

    QString backupPath() const;
    QVariantMap backupFile() const;
    void writeBackupFile(const QVariantMap& root) const;
    /// A valid backup of the user's preferences owned by `pid` with `start`.
    QVariantMap backupOwnedBy(pid_t pid, const QString& start) const;

    std::unique_ptr<ChildProcess> start(const QString& executable, const QStringList& arguments) const;
    /// A process that only sleeps, to stand in for another running dock.
    std::unique_ptr<ChildProcess> startSleeper() const;
    /// A copy of sleep named "Dock", for killall to find.
    std::unique_ptr<ChildProcess> startFakeDock() const;
    /// An executable shell script in the temporary home.
    QString writeScript(const QString& name, const QString& body) const;
    /// killall through a script that fails with " boom " as many times as `failKillall` said.
    std::shared_ptr<Killall> failingKillall() const;
    void failKillall(int times) const;
    QString killallFailuresPath() const;

    QString startText(pid_t pid) const;

    QTemporaryDir home_;

private:
    QByteArray previousHome_;
};

} // namespace pilvo
