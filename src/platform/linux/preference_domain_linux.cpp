#include "platform/linux/preference_domain_linux.h"

#include "core/error.h"
#include "core/logger.h"
#include "platform/property_list.h"

#include <QFile>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace pilvo {

namespace {

// The dictionary that `bytes` encode; none when they hold anything else.
std::optional<QVariantMap> dictionary(const QByteArray& bytes) {
    try {
        const QVariant root = PropertyList::decode(bytes);
        if (root.typeId() == QMetaType::QVariantMap) {
            return root.toMap();
        }
    } catch (const Error&) {
    }
    return std::nullopt;
}

// A stamp this old has outlived any tick of the file system's clock.
constexpr std::chrono::nanoseconds settledAge = std::chrono::seconds(1);

// As many links as the kernel follows.
constexpr int maximumLinks = 40;

// `path` with every symbolic link that it names followed; the last target need not exist.
QString linkTarget(const QString& path) {
    QByteArray current = QFile::encodeName(path);
    for (int links = 0; links < maximumLinks; ++links) {
        struct stat status {};
        if (::lstat(current.constData(), &status) != 0 || !S_ISLNK(status.st_mode)) {
            return QFile::decodeName(current);
        }
        std::vector<char> buffer(static_cast<std::size_t>(status.st_size > 0 ? status.st_size : PATH_MAX) +
                                 1);
        const ssize_t length = ::readlink(current.constData(), buffer.data(), buffer.size());
        if (length < 0 || static_cast<std::size_t>(length) >= buffer.size()) {
            throw Error::posix(length < 0 ? errno : ENAMETOOLONG, QFile::decodeName(current));
        }
        QByteArray target(buffer.data(), length);
        if (!target.startsWith('/')) {
            target = current.left(current.lastIndexOf('/') + 1) + target;
        }
        current = target;
    }
    throw Error::posix(ELOOP, path);
}

// Moves `file` to the first of `<file>.corrupt`, `<file>.corrupt-2`, … that does not exist yet.
QString keepDamagedCopy(const QString& file) {
    const QByteArray source = QFile::encodeName(file);
    for (int attempt = 1;; ++attempt) {
        const QString copy =
            file + QStringLiteral(".corrupt") + (attempt > 1 ? u'-' + QString::number(attempt) : QString());
        if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, QFile::encodeName(copy).constData(),
                        RENAME_NOREPLACE) == 0) {
            return copy;
        }
        if (errno != EEXIST) {
            throw Error::posix(errno, copy);
        }
    }
}

} // namespace

LinuxPreferenceDomain::LinuxPreferenceDomain(QString name, QString folder)
    : CachedPreferenceDomain(std::move(name)), folder_(std::move(folder)) {}

LinuxPreferenceDomain::~LinuxPreferenceDomain() {
    writeBeforeClosing();
}

QString LinuxPreferenceDomain::path() const {
    return folder_ + u'/' + name() + QStringLiteral(".plist");
}

QString LinuxPreferenceDomain::corruptPath() const {
    return path() + QStringLiteral(".corrupt");
}

QString LinuxPreferenceDomain::lockPath() const {
    return folder_ + QStringLiteral("/.preferences.lock");
}

std::optional<QVariantMap> LinuxPreferenceDomain::readFile(const QString& file) {
    std::optional<QByteArray> bytes;
    try {
        bytes = files_.read(file);
    } catch (const Error& error) {
        throw UnreadableStoreError(error);
    }
    if (!bytes) {
        return QVariantMap();
    }
    return dictionary(*bytes);
}

// Timers synchronise some domains every few seconds; an unchanged file is not read and decoded
// again, and a missing one not opened. The stamp is taken before the read, so a change meanwhile
// makes the next stamp differ.
QVariantMap LinuxPreferenceDomain::load() {
    int error = 0;
    const std::optional<FileStamp> stamp = FileStamp::of(path(), &error);
    if (stamp && loaded_ && loaded_->stamp == *stamp) {
        return loaded_->content;
    }
    loaded_.reset();
    if (!stamp && error == ENOENT) {
        return {};
    }
    std::optional<QVariantMap> content = readFile(path());
    if (!content) {
        throw Error(QStringLiteral("“%1” holds no property-list dictionary.").arg(path()));
    }
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    if (stamp && stamp->isSettled(std::chrono::nanoseconds(now).count(), settledAge.count())) {
        loaded_ = Loaded{*stamp, *content};
    }
    return std::move(*content);
}

QVariantMap LinuxPreferenceDomain::commit(const PreferenceChanges& changes) {
    files_.makeDirectory(folder_);
    const std::unique_ptr<LockFile> lock = locks_.open(lockPath());
    lock->lockExclusive();
    const QString file = linkTarget(path());
    std::optional<QVariantMap> content = readFile(file);
    if (!content) {
        // Replacing the damaged file would lose whatever it still holds.
        const QString copy = keepDamagedCopy(file);
        logger().error(
            QStringLiteral("“%1” holds no property-list dictionary; kept as “%2”").arg(file, copy));
        content.emplace();
    }
    QVariantMap result = applied(std::move(*content), changes);
    files_.writeAtomically(file, PropertyList::encodeBinary(result));
    return result;
}

} // namespace pilvo
