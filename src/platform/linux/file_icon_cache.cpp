#include "platform/linux/file_icon_cache.h"

#include "platform/file_system.h"

#include <QApplication>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QIcon>
#include <QPainter>
#include <algorithm>

namespace pilvo {

namespace {

const QString bundleSuffix = QStringLiteral("app");
const QString applicationIconName = QStringLiteral("application-x-executable");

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

// The file type icons come from the widgets' icon provider, which needs the widgets' application
// object; without one the icon stays blank.
QIcon themeIcon(const QString& path, bool isApplication) {
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
        return {};
    }
    const QFileIconProvider provider;
    QIcon icon = isApplication ? QIcon::fromTheme(applicationIconName) : provider.icon(QFileInfo(path));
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
        entry = {source, makeImageRef(render(path, source, pixelSize))};
    }
    return entry.icon;
}

FileIconCache::Source FileIconCache::sourceOf(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists()) {
        return {Kind::missing, nullptr};
    }
    if (!info.isDir()) {
        return {Kind::file, nullptr};
    }
    if (info.suffix().compare(bundleSuffix, Qt::CaseInsensitive) != 0) {
        return {Kind::folder, nullptr};
    }
    const auto& bundle = bundles_.bundle(path);
    const auto iconPath = bundle ? bundle->iconPath() : std::nullopt;
    return {Kind::bundle, iconPath ? images_.image(*iconPath) : nullptr};
}

QImage FileIconCache::render(const QString& path, const Source& source, int pixelSize) {
    if (source.bundleIcon) {
        return fitted(*source.bundleIcon, pixelSize);
    }
    const QIcon icon = themeIcon(path, source.kind == Kind::bundle);
    return fitted(icon.pixmap(QSize(pixelSize, pixelSize)).toImage(), pixelSize);
}

} // namespace pilvo
