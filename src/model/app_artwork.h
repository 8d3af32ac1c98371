#pragma once

#include "platform/appearance.h"
#include "platform/image.h"
#include "platform/preference_domain.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <optional>

namespace pilvo {

/// Application icons for the dock model: the icon one outside application chose for itself, and
/// icons that keep their object identity while their pixels stay the same. Main thread only.
class AppArtwork {
public:
    /// `preferences` reads the outside application's own domain (null: no icon is selected);
    /// `appearance` tells which variant of its icon to draw (light when null or undecided). Both
    /// must outlive the object.
    AppArtwork(PreferenceService* preferences, AppearanceService* appearance);

    /// The icon the application with `bundleID` stores as its dock icon choice, loaded from its
    /// bundle at `bundlePath`; none for any other application, a missing or unlisted choice, or a
    /// file that cannot be read.
    ImageRef selectedIcon(const QString& bundlePath, const std::optional<QString>& bundleID);

    /// The image last handed out for `id` while `image` renders to the same pixels at 128 x 128;
    /// otherwise a new handle for `image`, remembered for `id`.
    ImageRef stableImage(const ImageRef& image, const QString& id);

    /// Forgets every id not in `ids`.
    void retain(const QSet<QString>& ids);

    /// The one application whose icon choice is honoured.
    static inline const QString selectingBundleID = QStringLiteral("com.openai.codex");

private:
    struct Entry {
        /// Of `image`; worked out only once another image is compared with it, so that the first
        /// icon of an id costs no rendering.
        std::optional<QByteArray> digest;
        ImageRef image;
        /// The image last passed for the id and its contents key: passed again unchanged, it has
        /// the same digest, so the rendering is skipped.
        ImageRef source;
        qint64 sourceKey = 0;
    };

    bool isDark() const;
    std::optional<QString> resourceName();
    ImageRef loadResource(const QString& path);

    PreferenceService* preferences_;
    AppearanceService* appearance_;
    QHash<QString, Entry> entries_;
    QHash<QString, ImageRef> resourceImages_;
};

} // namespace pilvo
