/*
 * Turns an application bundle's Info.plist into a Bundle value, maps an executable's path back to
 * its bundle folder, and picks the icon and name to show. Bundle::read decodes the property list
 * once and copies entries out through text() and flag(), so an entry of an unexpected type becomes
 * none or false and does not fail the read. iconPath() and localizedName() work from those stored
 * fields, while pathForExecutable() judges the text of the path alone and looks at no file.
 */
#include "platform/bundle.h"

#include "core/error.h"
#include "platform/file_system.h"
#include "platform/property_list.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QVariantMap>

namespace pilvo {

namespace {

// Info.plist files hold a few kilobytes; anything far larger is not one worth reading.
constexpr qint64 maximumInfoSize = 4 * 1024 * 1024;

const QString bundleSuffix = QStringLiteral(".app");
const QStringList iconSuffixes{QString(), QStringLiteral(".png"), QStringLiteral(".icns"),
                               QStringLiteral(".svg")};

std::optional<QVariantMap> readInfo(const QString& path) {
    QFile file(path + QStringLiteral("/Contents/Info.plist"));
    if (!file.open(QIODevice::ReadOnly) || file.size() > maximumInfoSize) {
        return std::nullopt;
    }
    try {
        // The read is capped again because the file can grow after its size was checked.
        const QVariant root = PropertyList::decode(file.read(maximumInfoSize));
        if (root.typeId() == QMetaType::QVariantMap) {
            return root.toMap();
        }
    } catch (const Error&) {
    }
    return std::nullopt;
}

// A missing key, a value of another type and an empty string all give none, which lets
// localizedName() fall through to the next name.
std::optional<QString> text(const QVariantMap& info, const QString& key) {
    const QVariant value = info.value(key);
    if (value.typeId() != QMetaType::QString || value.toString().isEmpty()) {
        return std::nullopt;
    }
    return value.toString();
}

// Bundles write these flags as Booleans, numbers or texts ("1", "YES", "true").
bool flag(const QVariantMap& info, const QString& key) {
    const QVariant value = info.value(key);
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::LongLong:
        return value.toLongLong() != 0;
    case QMetaType::Double:
        return value.toDouble() != 0;
    case QMetaType::QString: {
        const QString text = value.toString();
        return text == QLatin1String("1") || text.compare(QLatin1String("YES"), Qt::CaseInsensitive) == 0 ||
               text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    }
    default:
        return false;
    }
}

} // namespace

std::optional<Bundle> Bundle::read(const QString& path) {
    const auto info = readInfo(path);
    if (!info) {
        return std::nullopt;
    }
    Bundle bundle;
    bundle.path = FileSystem::standardPath(path);
    bundle.identifier = text(*info, QStringLiteral("CFBundleIdentifier"));
    bundle.name = text(*info, QStringLiteral("CFBundleName"));
    bundle.displayName = text(*info, QStringLiteral("CFBundleDisplayName"));
    bundle.executableName = text(*info, QStringLiteral("CFBundleExecutable"));
    bundle.iconFile = text(*info, QStringLiteral("CFBundleIconFile"));
    bundle.isUIElement = flag(*info, QStringLiteral("LSUIElement"));
    bundle.isBackgroundOnly = flag(*info, QStringLiteral("LSBackgroundOnly"));
    return bundle;
}

std::optional<QString> Bundle::pathForExecutable(const QString& executablePath) {
    // The workspace asks for every process each second; most paths fail this cheap test.
    if (!executablePath.contains(QLatin1String("/MacOS"))) {
        return std::nullopt;
    }
    const QString executable = FileSystem::standardPath(executablePath);
    const QString macOS = QFileInfo(executable).path();
    const QString contents = QFileInfo(macOS).path();
    const QString bundle = QFileInfo(contents).path();
    // The quick test above also lets through paths holding "/MacOSX", so each folder is compared
    // exactly here. "/Apps/Foo.app/Contents/MacOS/Foo" gives "/Apps/Foo.app"; a tool in a
    // subfolder of MacOS gives none, and so does a folder called just ".app", whose 4 characters
    // are no more than the suffix.
    if (QFileInfo(macOS).fileName() != QLatin1String("MacOS") ||
        QFileInfo(contents).fileName() != QLatin1String("Contents") ||
        !bundle.endsWith(bundleSuffix, Qt::CaseInsensitive) ||
        QFileInfo(bundle).fileName().size() <= bundleSuffix.size()) {
        return std::nullopt;
    }
    return bundle;
}

std::optional<QString> Bundle::iconPath() const {
    if (!iconFile) {
        return std::nullopt;
    }
    const QString resources = path + QStringLiteral("/Contents/Resources/");
    for (const QString& suffix : iconSuffixes) {
        // standardPath() folds ".." by text, so an icon name of "../Info.plist" becomes
        // "Contents/Info.plist" and fails the prefix test. The prefix can match only while `path`
        // is itself in standard form, as read() stores it.
        const QString candidate = FileSystem::standardPath(resources + *iconFile + suffix);
        // The name comes from the bundle: it must not lead out of its resources.
        if (candidate.startsWith(resources) && QFileInfo(candidate).isFile()) {
            return candidate;
        }
    }
    return std::nullopt;
}

QString Bundle::localizedName() const {
    if (displayName) {
        return *displayName;
    }
    if (name) {
        return *name;
    }
    // Standardising drops a trailing slash, which would otherwise leave fileName() empty.
    const QString folder = QFileInfo(FileSystem::standardPath(path)).fileName();
    return folder.endsWith(bundleSuffix, Qt::CaseInsensitive) ? folder.chopped(bundleSuffix.size()) : folder;
}

} // namespace pilvo
