#include "system_dock/system_dock_fixture.h"

#include "platform/property_list.h"

#include <QDir>
#include <QFile>
#include <sys/stat.h>

namespace pilvo {

namespace {

const QString dockPlist = QStringLiteral("/Library/Preferences/com.apple.dock.plist");

// A file that cannot be opened gives the same empty bytes as an empty one, so tests that care
// about existence ask QFile::exists().
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A failed assertion returns from this function alone; the caller runs on, with the test
    // marked as failed.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

} // namespace

QByteArray readToEnd(ChildProcess& child) {
    QByteArray output;
    // The 20 seconds apply to each read, not to the whole output, so a child that keeps writing
    // can take longer.
    while (const std::optional<QByteArray> chunk = child.readOutput(4096, std::chrono::seconds(20))) {
        if (chunk->isEmpty()) {
            break;
        }
        output += *chunk;
    }
    return output;
}

SystemDockTest::SystemDockTest() : previousHome_(qgetenv("HOME")) {
    qputenv("HOME", QFile::encodeName(home_.path()));
    setDockPreferences(userDockPreferences());
}

SystemDockTest::~SystemDockTest() {
    // This runs before the members are destroyed, so HOME no longer names the temporary directory
    // when that is removed.
    qputenv("HOME", previousHome_);
}

QVariantMap SystemDockTest::userDockPreferences() {
    return {{QStringLiteral("autohide"), false},
            {QStringLiteral("autohide-delay"), 0.25},
            {QStringLiteral("orientation"), QStringLiteral("bottom")},
            {QStringLiteral("tilesize"), qlonglong{48}}};
}

QVariantMap SystemDockTest::hiddenDockPreferences() {
    // Starting from the full set keeps the unmanaged keys, so comparing whole maps also catches a
    // key that was lost or changed on the way.
    QVariantMap hidden = userDockPreferences();
    hidden[QStringLiteral("autohide")] = true;
    hidden[QStringLiteral("autohide-delay")] = qlonglong{1000};
    return hidden;
}

SystemDockServices SystemDockTest::services(std::shared_ptr<Killall> killall) const {
    return hostSystemDockServices(QStringLiteral(PILVO_SYSTEM_DOCK_HELPER), std::move(killall));
}

QVariantMap SystemDockTest::dockPreferences() const {
    return PropertyList::decode(readFile(home_.path() + dockPlist)).toMap();
}

void SystemDockTest::setDockPreferences(const QVariantMap& values) const {
    writeFile(home_.path() + dockPlist, PropertyList::encodeBinary(values));
}

QString SystemDockTest::backupPath() const {
    // The path comes from the production class, so the tests follow it if the location changes.
    return DockPreferenceTransaction(services()).backupPath();
}

QVariantMap SystemDockTest::backupFile() const {
    return PropertyList::decode(readFile(backupPath())).toMap();
}

void SystemDockTest::writeBackupFile(const QVariantMap& root) const {
    writeFile(backupPath(), PropertyList::encodeBinary(root));
}

QVariantMap SystemDockTest::backupOwnedBy(pid_t pid, const QString& start) const {
    DockPreferenceBackup backup;
    backup.token = QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF");
    backup.ownerPID = pid;
    backup.ownerStart = start;
    for (const QString& key : managedDockKeys) {
        // Each value is wrapped in a list of one and encoded by itself: autohide is stored as the
        // bytes of a property list holding [false]. The values are the user's, whatever the
        // preferences file holds at the moment.
        backup.values.insert(key, PropertyList::encodeBinary(QVariantList{userDockPreferences().value(key)}));
    }
    return backup.propertyList();
}

std::unique_ptr<ChildProcess> SystemDockTest::start(const QString& executable,
                                                    const QStringList& arguments) const {
    return LinuxProcessLauncher().start(executable, arguments);
}

std::unique_ptr<ChildProcess> SystemDockTest::startSleeper() const {
    // 600 seconds outlasts the 20-second waits in the tests, yet a leftover process still ends by
    // itself.
    return start(QStringLiteral("/bin/sleep"), {QStringLiteral("600")});
}

std::unique_ptr<ChildProcess> SystemDockTest::startFakeDock() const {
    const QString path = home_.path() + QStringLiteral("/Dock");
    // A second call reuses the copy and starts another process from it.
    if (!QFile::exists(path)) {
        QFile::copy(QStringLiteral("/bin/sleep"), path);
    }
    return start(path, {QStringLiteral("600")});
}

QString SystemDockTest::writeScript(const QString& name, const QString& body) const {
    const QString path = home_.path() + u'/' + name;
    // The file has to exist before its mode can be changed, and it needs the execute bit to be
    // started by path.
    writeFile(path, (QStringLiteral("#!/bin/sh\n") + body + u'\n').toUtf8());
    ::chmod(QFile::encodeName(path).constData(), 0755);
    return path;
}

QString SystemDockTest::killallFailuresPath() const {
    return home_.path() + QStringLiteral("/killall-failures");
}

void SystemDockTest::failKillall(int times) const {
    writeFile(killallFailuresPath(), QByteArray::number(times));
}

std::shared_ptr<Killall> SystemDockTest::failingKillall() const {
    // The script reads this file on every run, so it must exist first. Zero lets calls through;
    // tests raise the count afterwards.
    failKillall(0);
    // With a count of 2, the first call stores 1 and fails, the second stores 0 and fails, and the
    // third hands its arguments to the real killall. The spaces around "boom" show whether the
    // caller trims the output.
    const QString script = writeScript(QStringLiteral("killall"), QStringLiteral(R"(left=$(cat '%1')
if [ "$left" -gt 0 ]; then echo $((left - 1)) > '%1'; echo ' boom '; exit 1; fi
exec /usr/bin/killall "$@")")
                                                                      .arg(killallFailuresPath()));
    return std::make_shared<LinuxKillall>(std::make_shared<LinuxProcessLauncher>(), script);
}

QString SystemDockTest::startText(pid_t pid) const {
    // An id without a start text gives an empty string instead of failing.
    return LinuxProcessInfo().startText(pid).value_or(QString());
}

} // namespace pilvo
