/*
 * Reads the system Dock's preferences into pins, or supplies a small starting list. Each entry
 * goes through tileData() and tilePath() to a path, and entryPin() adds its kind and label. An
 * entry that has an unexpected shape or points to nothing on disk is skipped, without affecting
 * the others.
 */
#include "model/system_dock_pins.h"

#include "model/pin_list.h"
#include "platform/file_system.h"

#include <QUrl>
#include <QVariantList>

namespace pilvo::SystemDockPins {

namespace {

// A value of another type becomes an empty map, so nested lookups can be chained and simply end in
// an invalid value.
QVariantMap mapValue(const QVariant& value) {
    return value.typeId() == QMetaType::QVariantMap ? value.toMap() : QVariantMap();
}

// A leading slash marks a plain path; anything else must parse as a file URL of this machine (no
// host or "localhost").
std::optional<QString> entryPath(const QVariant& urlText) {
    if (urlText.typeId() != QMetaType::QString) {
        return std::nullopt;
    }
    const QString text = urlText.toString();
    if (text.startsWith(QLatin1Char('/'))) {
        return text;
    }
    QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || !url.isLocalFile()) {
        return std::nullopt;
    }
    if (url.host().compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0) {
        // With a host set, toLocalFile() would return "//localhost/…" instead of the plain path.
        url.setHost(QString());
    }
    return url.host().isEmpty() ? std::optional(url.toLocalFile()) : std::nullopt;
}

std::optional<Pin> entryPin(const QVariant& entry) {
    const QVariantMap tile = tileData(entry);
    const std::optional<QString> path = tilePath(tile);
    if (!path || !FileSystem::exists(*path)) {
        return std::nullopt;
    }
    const QVariant label = tile.value(QStringLiteral("file-label"));
    // The kind is worked out from the standardised path, the same one that is stored in the pin.
    const QString standard = FileSystem::standardPath(*path);
    return Pin{standard, PinList::kind(standard),
               label.typeId() == QMetaType::QString ? std::optional(label.toString()) : std::nullopt};
}

} // namespace

QVariantMap tileData(const QVariant& entry) {
    return mapValue(mapValue(entry).value(QStringLiteral("tile-data")));
}

std::optional<QString> tilePath(const QVariantMap& tileData) {
    return entryPath(
        mapValue(tileData.value(QStringLiteral("file-data"))).value(QStringLiteral("_CFURLString")));
}

std::vector<Pin> imported(const QVariantMap& domain) {
    std::vector<Pin> pins;
    // Applications are read first, which gives the imported list the order that PinList keeps. A
    // missing key yields an invalid value and is skipped.
    for (const QString& key : {QStringLiteral("persistent-apps"), QStringLiteral("persistent-others")}) {
        const QVariant entries = domain.value(key);
        if (entries.typeId() != QMetaType::QVariantList) {
            continue;
        }
        for (const QVariant& entry : entries.toList()) {
            if (std::optional<Pin> pin = entryPin(entry)) {
                pins.push_back(std::move(*pin));
            }
        }
    }
    return pins;
}

// Never empty, because the applications folder is added unconditionally; the other two appear only
// when their paths are known.
std::vector<Pin> fallback(const std::optional<QString>& safariPath,
                          const std::optional<QString>& downloadsPath) {
    std::vector<Pin> pins;
    if (safariPath) {
        pins.push_back({*safariPath, DockItem::Kind::application, std::nullopt});
    }
    pins.push_back({QStringLiteral("/Applications"), DockItem::Kind::folder, std::nullopt});
    if (downloadsPath) {
        pins.push_back({*downloadsPath, DockItem::Kind::folder, std::nullopt});
    }
    return pins;
}

} // namespace pilvo::SystemDockPins
