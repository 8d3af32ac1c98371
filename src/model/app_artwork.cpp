/*
 * Supplies icons in two independent ways. selectedIcon reads one application's preferences, picks
 * a listed file name, adapts it to the dark appearance and loads it through a small cache.
 * stableImage compares a new image with the one last handed out for an id and returns the old
 * handle if the pixels match, so callers can detect a change by comparing handles. Its entries
 * stay until retain drops their ids.
 */
#include "model/app_artwork.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QStringList>

namespace pilvo {

namespace {

constexpr int digestSide = 128;

const QString preferenceKey = QStringLiteral("DockIconPreference");
const QString resourceNameKey = QStringLiteral("DockIconResourceName");
const QString defaultResource = QStringLiteral("icon-codex-light.png");

const QStringList& admittingPreferences() {
    static const QStringList values{QStringLiteral("codex-system"), QStringLiteral("codex-light"),
                                    QStringLiteral("codex-dark")};
    return values;
}

const QStringList& knownResources() {
    static const QStringList names{defaultResource, QStringLiteral("icon-codex-light-beta.png"),
                                   QStringLiteral("icon-codex-light-alpha.png"),
                                   QStringLiteral("icon-codex-light-nightly.png")};
    return names;
}

std::optional<QString> textValue(PreferenceDomain& domain, const QString& key) {
    const std::optional<QVariant> value = domain.value(key);
    // A value of another type counts as absent instead of being converted to text.
    if (!value || value->typeId() != QMetaType::QString) {
        return std::nullopt;
    }
    return value->toString();
}

// A replaced file gets a new key through its modification time.
QString resourceKey(const QString& path) {
    const QDateTime modified = QFileInfo(path).lastModified();
    const QString date =
        modified.isValid() ? QString::number(modified.toMSecsSinceEpoch()) : QStringLiteral("no-date");
    return path + QLatin1Char(':') + date;
}

QByteArray pixelDigest(const QImage& image) {
    // A fixed size and format make digests comparable between images of different sizes and
    // formats. Rows are 128 * 4 = 512 bytes, so no padding bytes enter the hash.
    QImage rendering(digestSide, digestSide, QImage::Format_RGBA8888_Premultiplied);
    rendering.fill(Qt::transparent);
    {
        QPainter painter(&rendering);
        // Writes the source pixels, alpha included, instead of blending them.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(QRectF(0, 0, digestSide, digestSide), image);
    }
    const auto* bytes = reinterpret_cast<const char*>(rendering.constBits());
    return QCryptographicHash::hash(QByteArrayView(bytes, rendering.sizeInBytes()),
                                    QCryptographicHash::Sha256);
}

} // namespace

AppArtwork::AppArtwork(PreferenceService* preferences, AppearanceService* appearance)
    : preferences_(preferences), appearance_(appearance) {}

ImageRef AppArtwork::selectedIcon(const QString& bundlePath, const std::optional<QString>& bundleID) {
    // An absent bundleID differs from the constant too, so it also ends here.
    if (bundleID != selectingBundleID || !preferences_) {
        return nullptr;
    }
    std::optional<QString> name = resourceName();
    if (!name) {
        return nullptr;
    }
    if (isDark()) {
        // The suffix survives: icon-codex-light-beta.png becomes icon-codex-dark-color-beta.png.
        name->replace(QStringLiteral("-light"), QStringLiteral("-dark-color"));
    }
    return loadResource(QDir(bundlePath).filePath(QStringLiteral("Contents/Resources/") + *name));
}

// The preference only admits the icon; the variant follows the system appearance.
std::optional<QString> AppArtwork::resourceName() {
    const std::shared_ptr<PreferenceDomain> domain = preferences_->domain(selectingBundleID);
    if (!domain) {
        return std::nullopt;
    }
    // Comes before the reads so that they can see a choice the other application has just written.
    domain->synchronize();
    const std::optional<QString> preference = textValue(*domain, preferenceKey);
    const std::optional<QString> resource = textValue(*domain, resourceNameKey);
    // A missing preference becomes an empty string, which is not in the list.
    if (!admittingPreferences().contains(preference.value_or(QString()))) {
        return std::nullopt;
    }
    // An unlisted name falls back to the default, so only known file names ever reach the path.
    return resource && knownResources().contains(*resource) ? *resource : defaultResource;
}

bool AppArtwork::isDark() const {
    return appearance_ && appearance_->effectiveAppearance() == SystemAppearance::dark;
}

ImageRef AppArtwork::loadResource(const QString& path) {
    const QString key = resourceKey(path);
    const auto cached = resourceImages_.constFind(key);
    if (cached != resourceImages_.constEnd()) {
        return *cached;
    }
    QImage image(path);
    // A failure is not cached; the next request tries the file again.
    if (image.isNull()) {
        return nullptr;
    }
    ImageRef loaded = makeImageRef(std::move(image));
    // Replaces the whole table, so only the latest file is kept and images under outdated keys are
    // released.
    resourceImages_ = {{key, loaded}};
    return loaded;
}

ImageRef AppArtwork::stableImage(const ImageRef& image, const QString& id) {
    if (!image) {
        return image;
    }
    const auto found = entries_.find(id);
    // The handle alone is not enough: painting on the same image object changes its cacheKey, and
    // the pixels must then be compared again.
    if (found != entries_.end() && found->source == image && found->sourceKey == image->cacheKey()) {
        return found->image;
    }
    std::optional<QByteArray> digest;
    if (found != entries_.end()) {
        if (!found->digest) {
            // Rendered on the first comparison and kept, so later comparisons only render the new
            // image.
            found->digest = pixelDigest(*found->image);
        }
        digest = pixelDigest(*image);
        if (found->digest == digest) {
            // Remembers the new source so that passing it again takes the short way above, while
            // the caller keeps the old handle.
            found->source = image;
            found->sourceKey = image->cacheKey();
            return found->image;
        }
    }
    // A shallow copy: it keeps the pixels it was made with should the source be painted over.
    ImageRef copy = makeImageRef(*image);
    // For a new id the digest is still empty; for changed pixels the one just computed is carried
    // over.
    entries_.insert(id, Entry{std::move(digest), copy, image, image->cacheKey()});
    return copy;
}

void AppArtwork::retain(const QSet<QString>& ids) {
    entries_.removeIf([&ids](const auto& entry) { return !ids.contains(entry.key()); });
}

} // namespace pilvo
