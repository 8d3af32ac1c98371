#include "platform/linux/preference_domain_linux.h"

#include "core/error.h"
#include "core/logger.h"
#include "platform/property_list.h"

#include <QFile>
#include <cerrno>
#include <cstdio>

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

} // namespace

LinuxPreferenceDomain::LinuxPreferenceDomain(QString name, QString folder)
    : CachedPreferenceDomain(std::move(name)), folder_(std::move(folder)) {}

QString LinuxPreferenceDomain::path() const {
    return folder_ + u'/' + name() + QStringLiteral(".plist");
}

QString LinuxPreferenceDomain::corruptPath() const {
    return path() + QStringLiteral(".corrupt");
}

QString LinuxPreferenceDomain::lockPath() const {
    return folder_ + QStringLiteral("/.preferences.lock");
}

std::optional<QVariantMap> LinuxPreferenceDomain::readFile() {
    const std::optional<QByteArray> bytes = files_.read(path());
    if (!bytes) {
        return QVariantMap();
    }
    return dictionary(*bytes);
}

QVariantMap LinuxPreferenceDomain::load() {
    std::optional<QVariantMap> content = readFile();
    if (!content) {
        throw Error(QStringLiteral("“%1” holds no property-list dictionary.").arg(path()));
    }
    return std::move(*content);
}

QVariantMap LinuxPreferenceDomain::commit(const PreferenceChanges& changes) {
    files_.makeDirectory(folder_);
    const std::unique_ptr<LockFile> lock = locks_.open(lockPath());
    lock->lockExclusive();
    std::optional<QVariantMap> content = readFile();
    if (!content) {
        // Replacing the damaged file would lose whatever it still holds.
        if (std::rename(QFile::encodeName(path()).constData(),
                        QFile::encodeName(corruptPath()).constData()) != 0) {
            throw Error::posix(errno, corruptPath());
        }
        logger().error(QStringLiteral("“%1” holds no property-list dictionary; kept as “%2”")
                           .arg(path(), corruptPath()));
        content.emplace();
    }
    QVariantMap result = applied(std::move(*content), changes);
    files_.writeAtomically(path(), PropertyList::encodeBinary(result));
    return result;
}

} // namespace pilvo
