/*
 * Tests preference domains kept as property list files in a home's Library/Preferences folder. A
 * domain answers reads from its cache; setValue() changes the cache and tries to merge the change
 * into the file under a lock, and synchronize() retries what is still waiting and reads the file
 * again. The tests therefore look at both sides, the domain's answers and the bytes on disk. A
 * second service on the same home, and once a real second process, plays the other writer. Much of
 * the rest is about files that are damaged, unreadable or in the way.
 */
#include "core/error.h"
#include "platform/linux/preference_service_linux.h"
#include "platform/property_list.h"
#include "support/variant_description.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace pilvo {
namespace {

const QString domainName = QStringLiteral("com.example.shared");

// Holds a temporary home with two services on it. They share nothing but the files, so what one
// learns of the other has gone through the disk.
class LinuxPreferenceDomainTest : public testing::Test {
protected:
    QString path(const QString& name = domainName) const { return service.folder() + u'/' + name + ".plist"; }

    // Gives no bytes both for an empty file and for one that cannot be opened.
    QByteArray contents(const QString& file) const {
        QFile reader(file);
        return reader.open(QIODevice::ReadOnly) ? reader.readAll() : QByteArray();
    }

    // Decodes the file itself, past every domain's cache, so it shows what was really written.
    QVariantMap stored(const QString& name = domainName) const {
        return PropertyList::decode(contents(path(name))).toMap();
    }

    // Writes as a foreign program would, without the lock and without a temporary file: the
    // existing file is truncated and filled in place.
    void place(const QString& name, const QByteArray& bytes) const {
        ASSERT_TRUE(QDir().mkpath(service.folder()));
        QFile writer(path(name));
        ASSERT_TRUE(writer.open(QIODevice::WriteOnly));
        ASSERT_EQ(writer.write(bytes), bytes.size());
    }

    QStringList folderEntries() const {
        return QDir(service.folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    // Declared first, because both services take their path from it.
    QTemporaryDir home;
    LinuxPreferenceService service{home.path()};
    // Another process's view of the same files.
    LinuxPreferenceService other{home.path()};
};

TEST_F(LinuxPreferenceDomainTest, ValuesOfEveryTypeReachASecondObjectThroughAPrivateBinaryFile) {
    const std::shared_ptr<PreferenceDomain> writer = service.domain(domainName);
    // A service hands out one object per name, so its users share a cache.
    EXPECT_EQ(service.domain(domainName), writer);
    EXPECT_TRUE(writer->values().isEmpty());
    EXPECT_TRUE(writer->synchronize()) << "a missing file is an empty domain";

    const QVariantMap values{
        {QStringLiteral("flag"), true},
        {QStringLiteral("count"), -7LL},
        {QStringLiteral("size"), 58.0},
        {QStringLiteral("name"), QStringLiteral("Grüße")},
        {QStringLiteral("bookmark"), QByteArray("\0\xff", 2)},
        {QStringLiteral("when"),
         QDateTime::fromString(QStringLiteral("2024-05-06T07:08:09.123Z"), Qt::ISODateWithMs)},
        {QStringLiteral("apps"), QVariantList{QVariantMap{{QStringLiteral("tile"), 1LL}}}},
    };
    // Each call writes on its own, so the later keys also test merging into a file that exists.
    for (auto it = values.begin(); it != values.end(); ++it) {
        writer->setValue(it.key(), it.value());
    }

    // The other service has not opened this domain yet, so its values can only come from the file.
    // They are compared as text that names the types, where a number stored under the wrong type
    // would show.
    EXPECT_EQ(describeVariant(other.domain(domainName)->values()), describeVariant(values));
    EXPECT_TRUE(contents(path()).startsWith("bplist00"));
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(path()).constData(), &status), 0);
    // The mask leaves only the permission bits: the owner may read and write, nobody else
    // anything.
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    // The lock file stays on purpose; hidden entries are listed so that a leftover temporary file
    // would be seen.
    EXPECT_EQ(folderEntries(), QStringList({QStringLiteral(".preferences.lock"), domainName + ".plist"}))
        << "no temporary file is left behind";
}

// A writer may rewrite the file in place at the same size and even put its modification time
// back; the domain still reads what it wrote, whether the file had just changed or not for long.
TEST_F(LinuxPreferenceDomainTest, AFileRewrittenInPlaceAtTheSameSizeIsReadAgain) {
    const auto domain = service.domain(domainName);
    const QString key = QStringLiteral("key");
    // The first pass rewrites the file at once, when both writes may fall into one tick of the
    // file system's clock; the second lets it age first.
    for (const bool settled : {false, true}) {
        place(domainName, PropertyList::encodeBinary(QVariantMap{{key, QStringLiteral("aaaa")}}));
        struct stat before {};
        // Keeps the times of the first version, to be put back after the rewrite.
        ASSERT_EQ(::stat(QFile::encodeName(path()).constData(), &before), 0);
        if (settled) {
            // Ages the file past any tick of the file system's clock; no event to wait for.
            std::this_thread::sleep_for(std::chrono::milliseconds(1100));
        }
        ASSERT_TRUE(domain->synchronize());
        ASSERT_EQ(domain->value(key), QVariant(QStringLiteral("aaaa")));

        place(domainName, PropertyList::encodeBinary(QVariantMap{{key, QStringLiteral("bbbb")}}));
        const timespec times[] = {before.st_atim, before.st_mtim};
        // Size, modification time and file are now as before. Only the contents differ, and the
        // change time, which utimensat cannot set.
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path()).constData(), times, 0), 0);
        ASSERT_TRUE(domain->synchronize());
        EXPECT_EQ(domain->value(key), QVariant(QStringLiteral("bbbb"))) << (settled ? "settled" : "fresh");
    }
}

TEST_F(LinuxPreferenceDomainTest, AWriteKeepsWhatAnotherProcessWroteMeanwhile) {
    const std::shared_ptr<PreferenceDomain> mine = service.domain(domainName);
    const std::shared_ptr<PreferenceDomain> theirs = other.domain(domainName);
    EXPECT_TRUE(mine->values().isEmpty());

    // Both domains have the file's state by now or read it here; this write reaches the disk but
    // not the cache of "mine".
    theirs->setValue(QStringLiteral("theirs"), 1LL);
    EXPECT_FALSE(mine->value(QStringLiteral("theirs"))) << "reads answer from the cache until synchronised";
    // The write reads the file again under the lock and adds its own key, so the key it did not
    // know of survives.
    mine->setValue(QStringLiteral("mine"), 2LL);
    EXPECT_EQ(describeVariant(stored()), "{mine=int(2),theirs=int(1)}");

    // An empty optional removes the key, from the cache and from the file.
    mine->setValue(QStringLiteral("theirs"), std::nullopt);
    EXPECT_FALSE(mine->value(QStringLiteral("theirs")));
    EXPECT_EQ(describeVariant(stored()), "{mine=int(2)}");
    // The other domain still answers from its cache until it synchronises.
    EXPECT_TRUE(theirs->value(QStringLiteral("theirs")));
    EXPECT_TRUE(theirs->synchronize());
    EXPECT_EQ(describeVariant(theirs->values()), "{mine=int(2)}");
}

TEST_F(LinuxPreferenceDomainTest, ConcurrentWritersInTwoProcessesLoseNoKey) {
    constexpr int keysPerProcess = 40;
    const auto writeKeys = [this](const QString& prefix) {
        // Made by each process for itself after the fork, so no open file or lock is shared
        // between the two.
        LinuxPreferenceService own(home.path());
        const std::shared_ptr<PreferenceDomain> domain = own.domain(domainName);
        for (int index = 0; index < keysPerProcess; ++index) {
            domain->setValue(prefix + QString::number(index), qlonglong(index));
        }
        return domain->synchronize();
    };
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child leaves through _exit, so it does not go on with the other tests or delete the
    // temporary home that the parent still uses.
    if (child == 0) {
        ::_exit(writeKeys(QStringLiteral("child-")) ? 0 : 1);
    }
    EXPECT_TRUE(writeKeys(QStringLiteral("parent-")));
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    const QVariantMap result = stored();
    // 40 keys from each process make 80. A writer that replaced the file from its own cache would
    // lose some of the other's.
    EXPECT_EQ(result.size(), 2 * keysPerProcess);
    EXPECT_EQ(result.value(QStringLiteral("child-39")), QVariant(39LL));
    EXPECT_EQ(result.value(QStringLiteral("parent-39")), QVariant(39LL));
}

TEST_F(LinuxPreferenceDomainTest, ADamagedFileReadsAsEmptyAndIsKeptAsideBeforeTheNextWrite) {
    // The second row is a valid property list, but its top level is not a dictionary. That counts
    // as damage just like unreadable bytes.
    const std::vector<std::pair<const char*, QByteArray>> rows{
        {"bytes that are no property list", QByteArrayLiteral("bplist00 torn off")},
        {"an array instead of a dictionary", PropertyList::encodeBinary(QVariantList{1LL})},
        {"an empty file", QByteArray()},
    };
    int row = 0;
    for (const auto& [name, bytes] : rows) {
        SCOPED_TRACE(name);
        // A new name for each row, so that the copy kept aside gets the plain ".corrupt" ending
        // each time.
        const QString domain = QStringLiteral("com.example.damaged%1").arg(++row);
        place(domain, bytes);
        const std::shared_ptr<PreferenceDomain> preferences = service.domain(domain);
        EXPECT_TRUE(preferences->values().isEmpty());
        // Damage is reported as a failure, unlike a file that does not exist.
        EXPECT_FALSE(preferences->synchronize());
        EXPECT_EQ(contents(path(domain)), bytes) << "reading leaves the file alone";

        // Writing first puts the damaged bytes aside and then starts a new file that holds only
        // this key.
        preferences->setValue(QStringLiteral("key"), true);
        EXPECT_EQ(contents(path(domain) + ".corrupt"), bytes);
        EXPECT_EQ(describeVariant(stored(domain)), "{key=true}");
        EXPECT_TRUE(preferences->synchronize());
    }
}

TEST_F(LinuxPreferenceDomainTest, AMissingFileReadsAsEmptyUntilItAppearsButAFolderInTheWayFails) {
    const auto domain = service.domain(domainName);
    EXPECT_TRUE(domain->synchronize());
    EXPECT_TRUE(domain->values().isEmpty());
    // The domain has already read as empty; that must not stop it from finding the file later.
    place(domainName, PropertyList::encodeBinary(QVariantMap{{QStringLiteral("key"), 1LL}}));
    EXPECT_TRUE(domain->synchronize());
    EXPECT_EQ(domain->value(QStringLiteral("key")), QVariant(1LL));

    QTemporaryDir blockedHome;
    ASSERT_TRUE(blockedHome.isValid());
    // A path that leads through a plain file fails with a different error from a file that is not
    // there, so it must not be taken for an empty domain.
    QFile blocker(blockedHome.filePath(QStringLiteral("Library")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the preference folder's parent belongs
    blocker.close();
    LinuxPreferenceService blocked(blockedHome.path());
    EXPECT_FALSE(blocked.domain(domainName)->synchronize()) << "only a missing file reads as empty";
}

TEST_F(LinuxPreferenceDomainTest, AFileThatCannotBeReadIsNeverReplacedAndTheChangeWaits) {
    // A folder in the file's place stops both reading and replacing, and does so for any user.
    ASSERT_TRUE(QDir().mkpath(path()));
    const std::shared_ptr<PreferenceDomain> domain = service.domain(domainName);
    EXPECT_TRUE(domain->values().isEmpty());
    // The write fails without an exception. The value stays in the cache and waits for a later
    // attempt.
    domain->setValue(QStringLiteral("key"), 3LL);
    EXPECT_EQ(domain->value(QStringLiteral("key")), QVariant(3LL));
    EXPECT_FALSE(domain->synchronize());
    EXPECT_TRUE(QFileInfo(path()).isDir());

    // With the folder gone, synchronising writes the waiting change without another setValue().
    ASSERT_TRUE(QDir(path()).removeRecursively());
    EXPECT_TRUE(domain->synchronize());
    EXPECT_EQ(describeVariant(stored()), "{key=int(3)}");
}

TEST_F(LinuxPreferenceDomainTest, AChangeMadeBeforeAnUnreadableFileCouldBeReadLeavesItsStoredValues) {
    const QString pins = QStringLiteral("persistent-apps");
    ASSERT_TRUE(QDir().mkpath(path()));
    const std::shared_ptr<PreferenceDomain> domain = service.domain(domainName);
    // Captured from before the first read, so that every failed attempt of this domain is counted.
    testing::internal::CaptureStderr();
    EXPECT_TRUE(domain->values().isEmpty());
    // Set while the stored values are unknown, as an import of defaults would do when it finds no
    // pins.
    domain->setValue(pins, QVariantList{QStringLiteral("imported")});
    domain->setValue(QStringLiteral("fresh"), 1LL);
    EXPECT_FALSE(domain->synchronize());
    EXPECT_FALSE(domain->synchronize());
    const QString log = QString::fromStdString(testing::internal::GetCapturedStderr());
    // Reading was tried several times, but the failure is logged once, not on each attempt.
    EXPECT_EQ(log.count(QStringLiteral("Could not read the preferences")), 1) << log.toStdString();
    EXPECT_TRUE(QFileInfo(path()).isDir());

    ASSERT_TRUE(QDir(path()).removeRecursively());
    // The file that appears has a value of its own for the same key.
    place(domainName, PropertyList::encodeBinary(QVariantMap{{pins, QVariantList{QStringLiteral("real")}}}));
    EXPECT_TRUE(domain->synchronize());
    // A change made before the file could be read gives way to a stored value: the pins stay
    // "real", not "imported". The key "fresh" was not in the file and is added.
    EXPECT_EQ(describeVariant(stored()), "{fresh=int(1),persistent-apps=[text(real)]}");
    EXPECT_EQ(describeVariant(domain->values()), describeVariant(stored()));
}

TEST_F(LinuxPreferenceDomainTest, AWriteThatFailedIsWrittenWhenTheDomainCloses) {
    const QString lockFolder = service.folder() + QStringLiteral("/.preferences.lock");
    {
        LinuxPreferenceService closing(home.path());
        const std::shared_ptr<PreferenceDomain> domain = closing.domain(domainName);
        // A folder in place of the lock file makes locking fail, and without the lock nothing is
        // written.
        ASSERT_TRUE(QDir().mkpath(lockFolder));
        domain->setValue(QStringLiteral("key"), 5LL);
        EXPECT_FALSE(domain->synchronize());
        EXPECT_FALSE(QFile::exists(path()));
        // Has to go before the block ends, because the waiting change is written when the domain
        // is destroyed there.
        ASSERT_TRUE(QDir().rmdir(lockFolder));
    }
    EXPECT_EQ(describeVariant(stored()), "{key=int(5)}");
}

TEST_F(LinuxPreferenceDomainTest, ASymbolicLinkIsWrittenThroughToTheFileItLeadsTo) {
    const QString target = home.path() + QStringLiteral("/shared/dock.plist");
    ASSERT_TRUE(QDir().mkpath(home.path() + QStringLiteral("/shared")));
    ASSERT_TRUE(QDir().mkpath(service.folder()));
    // The link is relative to its own folder, Library/Preferences, so two steps up lead to the
    // home.
    ASSERT_EQ(::symlink("../../shared/dock.plist", QFile::encodeName(path()).constData()), 0);

    service.domain(domainName)->setValue(QStringLiteral("first"), true);
    EXPECT_EQ(describeVariant(PropertyList::decode(contents(target)).toMap()), "{first=true}")
        << "a link that leads nowhere yet gets its file";
    other.domain(domainName)->setValue(QStringLiteral("second"), 2LL);
    // Renaming a new file over the link would have replaced the link itself; the write has to go
    // to the file it leads to.
    EXPECT_TRUE(QFileInfo(path()).isSymLink());
    EXPECT_EQ(describeVariant(PropertyList::decode(contents(target)).toMap()), "{first=true,second=int(2)}");
    // The folder of the target is checked too, since a temporary file could have been left there.
    EXPECT_EQ(QDir(home.path() + QStringLiteral("/shared")).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("dock.plist")});
}

TEST_F(LinuxPreferenceDomainTest, EveryDamagedFileIsKeptUnderANameOfItsOwn) {
    const std::shared_ptr<PreferenceDomain> domain = service.domain(domainName);
    const QList<QByteArray> damaged{QByteArrayLiteral("first damage"), QByteArrayLiteral("second damage"),
                                    QByteArrayLiteral("third damage")};
    // Each round damages the file again after the domain repaired it. The value set is the same
    // each time, so setting a value the cache already holds must still look at the file and write
    // it.
    for (const QByteArray& bytes : damaged) {
        place(domainName, bytes);
        domain->setValue(QStringLiteral("key"), true);
    }
    EXPECT_EQ(contents(path() + ".corrupt"), damaged[0]);
    // The first free name is taken: .corrupt, then .corrupt-2, then .corrupt-3. No earlier copy is
    // overwritten.
    EXPECT_EQ(contents(path() + ".corrupt-2"), damaged[1]);
    EXPECT_EQ(contents(path() + ".corrupt-3"), damaged[2]);
    EXPECT_EQ(describeVariant(stored()), "{key=true}");
}

TEST_F(LinuxPreferenceDomainTest, AnXMLFileIsReadAndRewrittenAsBinaryWithItsKeys) {
    // Reading accepts both formats, while writing always gives the binary one, so the first change
    // converts the file.
    place(domainName, PropertyList::encodeXML(QVariantMap{{QStringLiteral("old"), QStringLiteral("kept")}}));
    const std::shared_ptr<PreferenceDomain> domain = service.domain(domainName);
    EXPECT_EQ(domain->value(QStringLiteral("old")), QVariant(QStringLiteral("kept")));
    domain->setValue(QStringLiteral("new"), false);
    EXPECT_TRUE(contents(path()).startsWith("bplist00"));
    EXPECT_EQ(describeVariant(stored()), "{new=false,old=text(kept)}");
}

TEST_F(LinuxPreferenceDomainTest, AValueThatCannotBeStoredIsRefusedAndBlocksNoLaterWrite) {
    const std::shared_ptr<PreferenceDomain> domain = service.domain(domainName);
    // A plain int is refused; the whole numbers stored elsewhere are 64-bit ones.
    EXPECT_THROW(domain->setValue(QStringLiteral("bad"), QVariant(5)), Error);
    // The refused value must not stay among the waiting changes, or each later write would fail
    // with it.
    domain->setValue(QStringLiteral("good"), true);
    EXPECT_TRUE(domain->synchronize());
    EXPECT_EQ(describeVariant(stored()), "{good=true}");
}

TEST_F(LinuxPreferenceDomainTest, InvalidNamesGiveAnEmptyDomainThatWritesNothing) {
    // An empty name, a slash and two dots in a row are all refused, which keeps the file inside
    // the preference folder.
    for (const QString& name : {QString(), QStringLiteral("a/b"), QStringLiteral(".."),
                                QStringLiteral("../escape"), QStringLiteral("com..example")}) {
        SCOPED_TRACE(name.toStdString());
        const std::shared_ptr<PreferenceDomain> domain = service.domain(name);
        domain->setValue(QStringLiteral("key"), true);
        // The value is not even kept in memory, unlike one whose write merely failed.
        EXPECT_FALSE(domain->value(QStringLiteral("key")));
        EXPECT_FALSE(domain->synchronize());
    }
    // Not even the preference folder may have been created.
    EXPECT_TRUE(QDir(home.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

TEST(LinuxPreferenceServiceTest, TheFolderIsInTheHomeNamedAtConstruction) {
    const QByteArray saved = qgetenv("HOME");
    qputenv("HOME", "/home/someone");
    const LinuxPreferenceService service;
    // HOME is put back before the folder is asked for, so the answer must have been settled when
    // the service was made.
    qputenv("HOME", saved);
    EXPECT_EQ(service.folder(), QStringLiteral("/home/someone/Library/Preferences"));
}

} // namespace
} // namespace pilvo
