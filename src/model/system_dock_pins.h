#pragma once

#include "model/pin.h"

#include <QString>
#include <QVariantMap>
#include <optional>
#include <vector>

namespace pilvo::SystemDockPins {

/// The system Dock's preference domain.
inline const QString domainName = QStringLiteral("com.apple.dock");

/// The items of "persistent-apps" and then "persistent-others" in the system Dock's preferences
/// `domain`, in order: each a path (or a file URL, "file:///…" or "file://localhost/…") to
/// something that exists, titled by its "file-label". Malformed entries, other URLs (another host's
/// files among them) and missing files are skipped.
std::vector<Pin> imported(const QVariantMap& domain);

/// The "tile-data" dictionary of one entry of "persistent-apps" or "persistent-others"; empty when
/// the entry holds none.
QVariantMap tileData(const QVariant& entry);

/// The path a tile's "file-data" names in "_CFURLString": a plain path (beginning with "/") as it
/// is, a file URL as its local path. None for a missing or malformed value and for other URLs.
std::optional<QString> tilePath(const QVariantMap& tileData);

/// The pins used when the import finds nothing: Safari when it is installed at `safariPath`,
/// "/Applications" and the Downloads folder when there is one.
std::vector<Pin> fallback(const std::optional<QString>& safariPath,
                          const std::optional<QString>& downloadsPath);

/// Safari's bundle identifier, looked up for the fallback.
inline const QString safariBundleID = QStringLiteral("com.apple.Safari");

} // namespace pilvo::SystemDockPins
