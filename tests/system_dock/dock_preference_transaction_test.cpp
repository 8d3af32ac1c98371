/*
 * Runs DockPreferenceTransaction against the preferences, lock and backup file that SystemDockTest
 * provides, and against real child processes. The usual path is withLock around capture,
 * writeBackup and setHidden, then a second withLock around readBackup and restore, which puts the
 * values back and removes the backup. The tables feed this path altered backup files and different
 * starting values. The remaining tests cover a restart that fails, a running Dock, and another
 * process that waits for the lock or dies holding it.
 */
#include "platform/property_list.h"
#include "system_dock/system_dock_fixture.h"

#include <QFile>
#include <QFileInfo>
#include <csignal>
#include <sys/stat.h>

namespace pilvo {
namespace {

using namespace std::chrono_literals;

const QString autohide = QStringLiteral("autohide");
const QString autohideDelay = QStringLiteral("autohide-delay");

/// Same keys, and for each key the same value of the same property-list type.
void expectSameValues(const QVariantMap& actual, const QVariantMap& expected) {
    EXPECT_EQ(actual.keys(), expected.keys());
    for (auto it = expected.begin(); it != expected.end(); ++it) {
        // QVariant equality alone would accept integer 2 for real 2.0, so the type is checked as
        // well.
        EXPECT_EQ(actual.value(it.key()).typeId(), it.value().typeId()) << it.key().toStdString();
        EXPECT_EQ(actual.value(it.key()), it.value()) << it.key().toStdString();
    }
}

mode_t modeOf(const QString& path) {
    // The zeroed struct makes a failed stat read as mode 0, which matches neither 0600 nor 0700.
    struct stat status {};
    ::stat(QFile::encodeName(path).constData(), &status);
    return status.st_mode & 07777;
}

/// True when /proc/locks shows `pid` holding (or, with `waiting`, waiting for) a lock on `path`.
bool locks(pid_t pid, const QString& path, bool waiting) {
    struct stat status {};
    ::stat(QFile::encodeName(path).constData(), &status);
    // A held lock reads like "1: FLOCK ADVISORY WRITE 1234 08:01:5678 0 EOF", with the process in
    // field 4 and the file in field 5. A waiting one has "->" as field 1, which moves the later
    // fields one place to the right.
    QFile table(QStringLiteral("/proc/locks"));
    if (!table.open(QIODevice::ReadOnly)) {
        return false;
    }
    for (const QByteArray& line : table.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        const qsizetype shift = fields.size() > 1 && fields[1] == "->" ? 1 : 0;
        if (fields.size() < 6 + shift || (shift == 1) != waiting) {
            continue;
        }
        // The file is given as major:minor:inode; the inode alone is compared with the one from
        // stat, so the file must exist before the call.
        const QList<QByteArray> file = fields[5 + shift].split(':');
        if (fields[4 + shift].toInt() == pid && file.size() == 3 && file[2].toULongLong() == status.st_ino) {
            return true;
        }
    }
    return false;
}

class TransactionTest : public SystemDockTest {
protected:
    DockPreferenceTransaction transaction_{services()};
};

enum class Outcome { valid, notValidated };

// A row holds a function from a valid backup to file bytes, because the valid map is first built
// in the test body.
struct BackupCase {
    const char* name;
    std::function<QByteArray(QVariantMap)> file;
    Outcome outcome;
};

QByteArray changed(QVariantMap root, const std::function<void(QVariantMap&)>& change) {
    change(root);
    return PropertyList::encodeBinary(root);
}

class BackupValidationTest : public TransactionTest, public ::testing::WithParamInterface<BackupCase> {};

TEST_P(BackupValidationTest, ReadsOnlyAValidBackupAndKeepsTheFileOtherwise) {
    const QVariantMap valid = backupOwnedBy(::getpid(), startText(::getpid()));
    QFile file(backupPath());
    transaction_.withLock([] {});
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(GetParam().file(valid));
    file.close();

    switch (GetParam().outcome) {
    case Outcome::valid:
        EXPECT_TRUE(transaction_.readBackup().has_value());
        break;
    case Outcome::notValidated:
        try {
            transaction_.readBackup();
            ADD_FAILURE() << "read an invalid backup";
        } catch (const Error& error) {
            EXPECT_EQ(error.message(),
                      "The saved Dock preferences could not be validated; they have been preserved at " +
                          backupPath() + ".");
        }
        break;
    }
    EXPECT_TRUE(QFile::exists(backupPath()));
}

QVariantMap withoutValues(QVariantMap root) {
    root[QStringLiteral("values")] = QVariantMap();
    return root;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BackupValidationTest,
    ::testing::Values(
        BackupCase{"as_written", [](QVariantMap root) { return changed(root, [](QVariantMap&) {}); },
                   Outcome::valid},
        BackupCase{"extra_top_level_key_is_ignored",
                   [](QVariantMap root) {
                       return changed(
                           root, [](QVariantMap& r) { r[QStringLiteral("note")] = QStringLiteral("x"); });
                   },
                   Outcome::valid},
        BackupCase{"name_repeated_in_missing",
                   [](QVariantMap root) {
                       return changed(withoutValues(root), [](QVariantMap& r) {
                           // Three entries name two different keys, so together they still cover
                           // exactly autohide and autohide-delay.
                           r[QStringLiteral("missing")] = QVariantList{autohide, autohide, autohideDelay};
                       });
                   },
                   Outcome::valid},
        BackupCase{"version_2",
                   [](QVariantMap root) {
                       return changed(root,
                                      [](QVariantMap& r) { r[QStringLiteral("version")] = qlonglong{2}; });
                   },
                   Outcome::notValidated},
        BackupCase{"key_saved_and_missing",
                   [](QVariantMap root) {
                       return changed(root, [](QVariantMap& r) {
                           r[QStringLiteral("missing")] = QVariantList{autohide};
                       });
                   },
                   Outcome::notValidated},
        BackupCase{"only_autohide_covered",
                   [](QVariantMap root) {
                       return changed(root, [](QVariantMap& r) {
                           QVariantMap values = r[QStringLiteral("values")].toMap();
                           values.remove(autohideDelay);
                           r[QStringLiteral("values")] = values;
                       });
                   },
                   Outcome::notValidated},
        BackupCase{"extra_key_in_values",
                   [](QVariantMap root) {
                       return changed(root, [](QVariantMap& r) {
                           QVariantMap values = r[QStringLiteral("values")].toMap();
                           // The new key gets a copy of the autohide entry, which is well formed,
                           // so its name is the one thing wrong.
                           values[QStringLiteral("tilesize")] = values[autohide];
                           r[QStringLiteral("values")] = values;
                       });
                   },
                   Outcome::notValidated},
        BackupCase{"token_missing",
                   [](QVariantMap root) {
                       return changed(root, [](QVariantMap& r) { r.remove(QStringLiteral("token")); });
                   },
                   Outcome::notValidated},
        BackupCase{"owner_id_beyond_32_bits",
                   [](QVariantMap root) {
                       // 1 << 40 is 1099511627776, whose low 32 bits are all zero; a conversion to
                       // a 32-bit process id would turn it into 0 without notice.
                       return changed(
                           root, [](QVariantMap& r) { r[QStringLiteral("ownerPID")] = qlonglong{1} << 40; });
                   },
                   Outcome::notValidated},
        BackupCase{"not_a_property_list", [](QVariantMap) { return QByteArrayLiteral("not a plist"); },
                   Outcome::notValidated}),
    RowName());

// An empty optional means that the key is not set at all, which differs from a set value such as
// false or 0.
struct ValuesCase {
    const char* name;
    std::optional<QVariant> autohideValue;
    std::optional<QVariant> delayValue;
};

class CaptureRestoreTest : public TransactionTest, public ::testing::WithParamInterface<ValuesCase> {};

TEST_P(CaptureRestoreTest, RestoreBringsBackExactlyWhatWasCaptured) {
    QVariantMap user = userDockPreferences();
    user.remove(autohide);
    user.remove(autohideDelay);
    if (GetParam().autohideValue) {
        user[autohide] = *GetParam().autohideValue;
    }
    if (GetParam().delayValue) {
        user[autohideDelay] = *GetParam().delayValue;
    }
    setDockPreferences(user);

    // The order matters: capture must see the user's values before setHidden changes them, and the
    // backup must be on disk by then so that an interruption can be undone. withLock hands on what
    // the body returns.
    const DockPreferenceBackup captured = transaction_.withLock([&] {
        DockPreferenceBackup backup = transaction_.capture();
        transaction_.writeBackup(backup);
        transaction_.setHidden();
        return backup;
    });
    // An absent value counts one: only_the_delay gives 1 + 0 = 1 and neither_key_set gives 1 + 1 =
    // 2.
    EXPECT_EQ(captured.missing.size(),
              qsizetype{!GetParam().autohideValue} + qsizetype{!GetParam().delayValue});
    EXPECT_EQ(modeOf(backupPath()), 0600U);
    EXPECT_EQ(modeOf(transaction_.folderPath()), 0700U);
    QVariantMap hidden = user;
    hidden[autohide] = true;
    hidden[autohideDelay] = qlonglong{1000};
    expectSameValues(dockPreferences(), hidden);

    transaction_.withLock([&] { transaction_.restore(*transaction_.readBackup()); });

    expectSameValues(dockPreferences(), user);
    EXPECT_FALSE(QFile::exists(backupPath()));
}

// The delay appears as real 0.25 and as integers 2 and 0, so a restore that changed the number
// type or took 0 for unset would fail.
INSTANTIATE_TEST_SUITE_P(Cases, CaptureRestoreTest,
                         ::testing::Values(ValuesCase{"boolean_and_real", false, 0.25},
                                           ValuesCase{"boolean_and_integer", true, qlonglong{2}},
                                           ValuesCase{"only_the_delay", std::nullopt, qlonglong{0}},
                                           ValuesCase{"neither_key_set", std::nullopt, std::nullopt}),
                         RowName());

class SavedValueTest : public TransactionTest, public ::testing::WithParamInterface<QVariant> {};

TEST_P(SavedValueTest, AValueThatIsNotAOneElementArrayWritesNothing) {
    QVariantMap root = backupOwnedBy(::getpid(), startText(::getpid()));
    QVariantMap values = root[QStringLiteral("values")].toMap();
    // A valid saved value is a one-element array in encoded form; here the bare 5, or a list of
    // two, is encoded instead. The entry for autohide stays valid.
    values[autohideDelay] = PropertyList::encodeBinary(GetParam());
    root[QStringLiteral("values")] = values;
    transaction_.withLock([] {});
    writeBackupFile(root);
    // Starting from hidden values makes a partial restore visible: if autohide were written before
    // the delay was checked, the comparison below would fail.
    const QVariantMap hidden = hiddenDockPreferences();
    setDockPreferences(hidden);

    try {
        transaction_.withLock([&] { transaction_.restore(*transaction_.readBackup()); });
        ADD_FAILURE() << "restored an invalid value";
    } catch (const Error& error) {
        EXPECT_EQ(error.message(),
                  "The saved value for autohide-delay is invalid. The backup was preserved.");
    }
    expectSameValues(dockPreferences(), hidden);
    EXPECT_TRUE(QFile::exists(backupPath()));
}

INSTANTIATE_TEST_SUITE_P(Cases, SavedValueTest,
                         ::testing::Values(QVariant(qlonglong{5}),
                                           QVariant(QVariantList{qlonglong{1}, qlonglong{2}})));

TEST_F(TransactionTest, AFailedRestartKeepsTheBackupForALaterRestore) {
    DockPreferenceTransaction transaction(services(failingKillall()));
    transaction.withLock([&] {
        transaction.writeBackup(transaction.capture());
        transaction.setHidden();
    });
    // Set after the hide, so that the failure hits the restore. The count of 1 leaves the second
    // restore below to succeed.
    failKillall(1);

    try {
        transaction.withLock([&] { transaction.restore(*transaction.readBackup()); });
        ADD_FAILURE() << "restored without restarting the Dock";
    } catch (const Error& error) {
        EXPECT_EQ(error.message(), "Could not restart the system Dock: boom");
    }
    // The values are already back although the restart failed; the backup is kept because the
    // restore as a whole did not finish.
    expectSameValues(dockPreferences(), userDockPreferences());
    EXPECT_TRUE(QFile::exists(backupPath()));

    transaction.withLock([&] { transaction.restore(*transaction.readBackup()); });
    EXPECT_FALSE(QFile::exists(backupPath()));
}

TEST_F(TransactionTest, RestartingEndsTheRunningDock) {
    const std::unique_ptr<ChildProcess> dock = startFakeDock();
    transaction_.restartDock();
    EXPECT_EQ(dock->exitWatch().wait(20s), ProcessExitWatch::Wait::ended);
}

TEST_F(TransactionTest, AnotherProcessRunsItsLockedBodyOnlyAfterOursEnds) {
    std::unique_ptr<ChildProcess> restorer;
    transaction_.withLock([&] {
        restorer = start(QStringLiteral(PILVO_SYSTEM_DOCK_HELPER), {QStringLiteral("--restore-system-dock")});
        ASSERT_TRUE(
            waitUntil([&] { return locks(restorer->processIdentifier(), transaction_.lockPath(), true); }));
        // Written last in our body: the other process can only restore it if it waited for us.
        transaction_.writeBackup(transaction_.capture());
        transaction_.setHidden();
    });
    ASSERT_TRUE(waitUntil([&] { return !restorer->isRunning(); }));
    // A restorer that had not waited would have found no backup and left this one behind.
    EXPECT_FALSE(QFile::exists(backupPath()));
    expectSameValues(dockPreferences(), userDockPreferences());
}

TEST_F(TransactionTest, ALockHolderKilledWithSignal9ReleasesTheLock) {
    transaction_.withLock([] {});
    // With --no-fork, flock turns into the sleep command and keeps its process id, so the process
    // we watch and kill is the one that holds the lock. A forked sleep would survive the kill with
    // the descriptor still open.
    const std::unique_ptr<ChildProcess> holder =
        start(QStringLiteral("/usr/bin/flock"), {QStringLiteral("--no-fork"), transaction_.lockPath(),
                                                 QStringLiteral("/bin/sleep"), QStringLiteral("600")});
    ASSERT_TRUE(
        waitUntil([&] { return locks(holder->processIdentifier(), transaction_.lockPath(), false); }));
    ::kill(holder->processIdentifier(), SIGKILL);
    // withLock blocks while another process holds the lock, so getting 7 back shows that the
    // kernel released it when the holder died.
    EXPECT_EQ(transaction_.withLock([] { return 7; }), 7);
}

} // namespace
} // namespace pilvo
