#include "platform/linux/file_icon_cache.h"

#include "platform/file_system.h"
#include "platform/linux/image_file_cache.h"

#include <QApplication>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QIcon>
#include <QPainter>
#include <QPixmapCache>
#include <QStandardPaths>
#include <algorithm>

namespace pilvo {

namespace {

const QString bundleSuffix = QStringLiteral("app");
const QString applicationIconName = QStringLiteral("application-x-executable");
// The theme of applications' own icons, which names no file icons; the fallback is installed with
// the program.
const QString iconsFolder = QStringLiteral("icons");
const QString baseIconTheme = QStringLiteral("hicolor");
const QString fallbackIconTheme = QStringLiteral("Adwaita");

// `image` scaled to fit a transparent square of `pixelSize`, centred.
QImage fitted(const QImage& image, int pixelSize) {
    QImage square(pixelSize, pixelSize, QImage::Format_ARGB32_Premultiplied);
    square.fill(Qt::transparent);
    if (!image.isNull()) {
        const QImage scaled =
            image.scaled(pixelSize, pixelSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        QPainter painter(&square);
        painter.drawImage((pixelSize - scaled.width()) / 2, (pixelSize - scaled.height()) / 2, scaled);
    }
    return square;
}

// Sessions without a desktop environment name no theme, and some platforms (the offscreen one) do not
// search the system's icon folders.
void useInstalledIconTheme() {
    if (!QIcon::themeName().isEmpty() && QIcon::themeName() != baseIconTheme) {
        return;
    }
    QStringList paths = QIcon::themeSearchPaths();
    for (const QString& folder : QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, iconsFolder,
                                                           QStandardPaths::LocateDirectory)) {
        if (!paths.contains(folder)) {
            paths.append(folder);
        }
    }
    QIcon::setThemeSearchPaths(paths);
    QIcon::setThemeName(fallbackIconTheme);
}

// Theme icons need the widgets' application object; without one icons stay blank.
bool themeIconsAvailable() {
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
        return false;
    }
    useInstalledIconTheme();
    return true;
}

// The theme's icon drawn at `pixelSize`, fitted. The toolkit keeps the icons it looks up by name with
// the picture files they loaded, and its pixmap cache keeps every file and scaled copy as well, all
// for the whole run and often far larger than asked for. Drawing through a copy of one's own loads
// the file into the copy, which lets go of it; the cached pictures are dropped once drawn.
QImage themePicture(QIcon icon, int pixelSize) {
    icon.setIsMask(icon.isMask()); // detaches: the copy looks its files up afresh
    QImage picture = fitted(icon.pixmap(QSize(pixelSize, pixelSize)).toImage(), pixelSize);
    QPixmapCache::clear();
    return picture;
}

QIcon themeIcon(const QString& path, const std::optional<QString>& name) {
    if (!themeIconsAvailable()) {
        return {};
    }
    const QFileIconProvider provider;
    QIcon icon = name ? QIcon::fromTheme(*name) : provider.icon(QFileInfo(path));
    if (icon.isNull()) {
        icon = provider.icon(QAbstractFileIconProvider::File);
    }
    return icon;
}

} // namespace

ImageRef FileIconCache::icon(const QString& filePath, int pixelSize) {
    const QString path = FileSystem::standardPath(filePath);
    pixelSize = std::max(pixelSize, 1);
    const Source source = sourceOf(path);
    Entry& entry = entries_[{path, pixelSize}];
    if (!entry.icon || entry.source != source) {
        entry = {source, render(path, source, pixelSize)};
    }
    return entry.icon;
}

ImageRef FileIconCache::namedIcon(const QString& name, int pixelSize) {
    pixelSize = std::max(pixelSize, 1);
    const auto key = std::pair(name, pixelSize);
    if (const auto cached = namedIcons_.find(key); cached != namedIcons_.end()) {
        return cached->second;
    }
    ImageRef icon;
    if (const QIcon themed = themeIconsAvailable() ? QIcon::fromTheme(name) : QIcon(); !themed.isNull()) {
        icon = makeImageRef(themePicture(themed, pixelSize));
    }
    namedIcons_.emplace(key, icon);
    return icon;
}

FileIconCache::Kind FileIconCache::kindOf(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists()) {
        return Kind::missing;
    }
    if (!info.isDir()) {
        return Kind::file;
    }
    return info.suffix().compare(bundleSuffix, Qt::CaseInsensitive) == 0 ? Kind::bundle : Kind::folder;
}

FileIconCache::Source FileIconCache::bundleSource(const std::optional<Bundle>& bundle) {
    const auto iconPath = bundle ? bundle->iconPath() : std::nullopt;
    return {Kind::bundle, iconPath, iconPath ? FileStamp::of(*iconPath) : std::nullopt};
}

FileIconCache::Source FileIconCache::sourceOf(const QString& path) {
    const Kind kind = kindOf(path);
    return kind == Kind::bundle ? bundleSource(bundles_.bundle(path))
                                : Source{kind, std::nullopt, std::nullopt};
}

// Stamps are taken before the files are read: a file replaced meanwhile is read again later.
FileIconCache::Reading FileIconCache::read(const QString& filePath, int pixelSize) {
    Reading reading;
    reading.path = FileSystem::standardPath(filePath);
    reading.pixelSize = std::max(pixelSize, 1);
    const Kind kind = kindOf(reading.path);
    if (kind != Kind::bundle) {
        reading.source = {kind, std::nullopt, std::nullopt};
        return reading;
    }
    reading.infoStamp = BundleCache::infoStamp(reading.path);
    reading.bundle = reading.infoStamp ? Bundle::read(reading.path) : std::nullopt;
    reading.source = bundleSource(reading.bundle);
    reading.icon = fittedBundleIcon(reading.source, reading.pixelSize);
    return reading;
}

void FileIconCache::store(const Reading& reading) {
    if (reading.source.kind == Kind::bundle) {
        bundles_.insert(reading.path, reading.infoStamp, reading.bundle);
    }
    if (reading.icon) {
        entries_[{reading.path, reading.pixelSize}] = {reading.source, reading.icon};
    }
}

std::optional<QString> FileIconCache::themeIconName(Kind kind) {
    switch (kind) {
    case Kind::bundle:
        return applicationIconName;
    default:
        return std::nullopt;
    }
}

// A bundle's icon file is read for the fitted copy only: its full picture, often many times
// larger, is not kept.
ImageRef FileIconCache::fittedBundleIcon(const Source& source, int pixelSize) {
    if (!source.bundleIcon) {
        return nullptr;
    }
    const QImage image = ImageFileCache::load(*source.bundleIcon);
    return image.isNull() ? nullptr : makeImageRef(fitted(image, pixelSize));
}

// Files of one type share the picture of their theme icon, and so the dock's work on it.
ImageRef FileIconCache::render(const QString& path, const Source& source, int pixelSize) {
    if (ImageRef bundleIcon = fittedBundleIcon(source, pixelSize)) {
        return bundleIcon;
    }
    const QIcon icon = themeIcon(path, themeIconName(source.kind));
    const auto draw = [&] { return makeImageRef(themePicture(icon, pixelSize)); };
    if (icon.name().isEmpty()) {
        return draw();
    }
    ImageRef& shared = themeIcons_[{icon.name(), pixelSize}];
    if (!shared) {
        shared = draw();
    }
    return shared;
}

} // namespace pilvo
