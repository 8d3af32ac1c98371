/*
 * Makes thumbnails on a thread pool by trying the shared cache, the image readers and an external
 * thumbnailer in turn; the first picture found ends the search. Each call to `generate` returns a
 * request that its job checks before it starts, while it waits for a thumbnailer and before it
 * reports. The generator keeps weak pointers to these requests under a mutex, so that its
 * destructor can cancel them. The list of thumbnailers is filled in the constructor and only read
 * afterwards, which lets the pool's threads share it without a lock.
 */
#include "platform/linux/thumbnail_generator_linux.h"

#include "core/error.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QMimeDatabase>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

namespace pilvo {

namespace {

// How often a waiting request looks whether it was cancelled.
constexpr std::chrono::milliseconds cancelCheckInterval(50);
// How long a killed thumbnailer gets to end before it is reaped.
constexpr std::chrono::milliseconds killGrace(1000);

// The shared cache's sizes that hold pictures at least this large, smallest first.
const QStringList& cacheSizeFolders() {
    static const QStringList folders{QStringLiteral("normal"), QStringLiteral("large"),
                                     QStringLiteral("x-large"), QStringLiteral("xx-large")};
    return folders;
}
// Pixel sides that belong to `cacheSizeFolders` by index; both lists must keep the same length and
// order, as `fromSharedCache` walks them with one index.
constexpr int cacheSizes[] = {128, 256, 512, 1024};

// Shrinks but never enlarges: for a side of 100, a picture of 400 by 200 becomes 100 by 50, while
// one of 60 by 40 stays as it is.
QImage fitted(QImage image, int side) {
    if (image.width() > side || image.height() > side) {
        return image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    return image;
}

} // namespace

LinuxThumbnailGenerator::Options LinuxThumbnailGenerator::Options::standard() {
    Options options;
    options.thumbnailerFolders = {QStringLiteral("/usr/local/share/thumbnailers"),
                                  QStringLiteral("/usr/share/thumbnailers")};
    const QString cacheHome = qEnvironmentVariable("XDG_CACHE_HOME");
    // An unset, empty or relative XDG_CACHE_HOME is passed over in favour of ".cache" in the home
    // folder.
    options.cacheFolder =
        QDir(cacheHome.startsWith(QLatin1Char('/')) ? cacheHome
                                                    : QDir::homePath() + QStringLiteral("/.cache"))
            .filePath(QStringLiteral("thumbnails"));
    return options;
}

LinuxThumbnailGenerator::LinuxThumbnailGenerator(std::shared_ptr<ProcessLauncher> launcher, Options options)
    : launcher_(std::move(launcher)), options_(std::move(options)) {
    // Filtered by hand: a name filter would compile a pattern, and with it a pattern engine the
    // program otherwise never runs.
    const QString suffix = QStringLiteral(".thumbnailer");
    // The order of loading matters, since `thumbnailer` takes the first match: earlier folders win
    // over later ones, and within a folder the names decide.
    for (const QString& folder : options_.thumbnailerFolders) {
        const QDir directory(folder);
        for (const QString& name : directory.entryList(QDir::Files, QDir::Name)) {
            if (!name.endsWith(suffix, Qt::CaseInsensitive)) {
                continue;
            }
            if (std::optional<ThumbnailerEntry> entry = ThumbnailerEntry::read(directory.filePath(name))) {
                thumbnailers_.push_back(std::move(*entry));
            }
        }
    }
    pool_.setMaxThreadCount(options_.threads);
}

// Cancelling comes before waiting, so that queued jobs return at once and a job waiting for a
// thumbnailer gives up at its next check. The wait itself is needed because the jobs use `this`.
LinuxThumbnailGenerator::~LinuxThumbnailGenerator() {
    {
        const std::lock_guard lock(mutex_);
        for (const auto& weak : requests_) {
            if (const auto request = weak.lock()) {
                request->cancel();
            }
        }
    }
    pool_.waitForDone();
}

std::shared_ptr<ThumbnailRequest> LinuxThumbnailGenerator::generate(const QString& path, int pixelSide,
                                                                    Completion completion) {
    auto request = std::make_shared<ThumbnailRequest>();
    {
        const std::lock_guard lock(mutex_);
        // Drops requests that neither a job nor a caller holds any more, so that the list does not
        // grow with every call.
        std::erase_if(requests_, [](const auto& weak) { return weak.expired(); });
        requests_.push_back(request);
    }
    // The job shares ownership of the request, so the destructor can still reach it when the
    // caller has let go of its own pointer. `completion` runs on the pool's thread, not on the
    // caller's.
    pool_.start([this, path, pixelSide, request, completion = std::move(completion)] {
        if (request->isCancelled()) {
            return;
        }
        std::optional<QImage> image = make(path, pixelSide, *request);
        // Checked again because the work may have taken long; a request found cancelled here gets
        // no completion call at all, not even an empty one.
        if (!request->isCancelled()) {
            completion(std::move(image));
        }
    });
    return request;
}

std::optional<QImage> LinuxThumbnailGenerator::make(const QString& path, int pixelSide,
                                                    const ThumbnailRequest& request) {
    const QString uri = QString::fromUtf8(QUrl::fromLocalFile(path).toEncoded());
    if (std::optional<QImage> cached = fromSharedCache(path, uri, pixelSide)) {
        return cached;
    }
    if (std::optional<QImage> read = fromImageReader(path, pixelSide)) {
        return read;
    }
    return fromThumbnailer(path, uri, pixelSide, request);
}

// An entry counts only when it names this file and was made from its current modification time.
std::optional<QImage> LinuxThumbnailGenerator::fromSharedCache(const QString& path, const QString& uri,
                                                               int pixelSide) const {
    if (options_.cacheFolder.isEmpty()) {
        return std::nullopt;
    }
    const QFileInfo file(path);
    if (!file.isFile()) {
        return std::nullopt;
    }
    const QString modified = QString::number(file.lastModified().toSecsSinceEpoch());
    // A cache entry is named by the MD5 of the file's URI in hexadecimal, so the same name is
    // looked for in each size folder.
    const QString name =
        QString::fromLatin1(QCryptographicHash::hash(uri.toUtf8(), QCryptographicHash::Md5).toHex()) +
        QStringLiteral(".png");
    for (qsizetype i = 0; i < cacheSizeFolders().size(); ++i) {
        // Skips sizes that are too small, except the last. A side of 200 passes over 128 and tries
        // 256, 512 and 1024; a side of 2000 tries 1024 alone and accepts the smaller picture.
        if (cacheSizes[i] < pixelSide && i + 1 < cacheSizeFolders().size()) {
            continue;
        }
        const QImage image(
            QDir(options_.cacheFolder).filePath(cacheSizeFolders()[i] + QLatin1Char('/') + name));
        // A missing or unreadable entry loads as a null image, and a stale one fails the
        // comparison; either way the next larger size is tried.
        if (!image.isNull() && image.text(QStringLiteral("Thumb::MTime")) == modified &&
            image.text(QStringLiteral("Thumb::URI")) == uri) {
            return fitted(image, pixelSide);
        }
    }
    return std::nullopt;
}

// Large pictures are decoded at the reduced size where the format allows it.
std::optional<QImage> LinuxThumbnailGenerator::fromImageReader(const QString& path, int pixelSide) {
    QImageReader reader(path);
    reader.setAutoTransform(true);
    if (!reader.canRead()) {
        return std::nullopt;
    }
    const QSize size = reader.size();
    // A picture of 4000 by 3000 with a side of 256 is read at 256 by 192. The size is that before
    // the orientation is applied, but as the limit is a square, a quarter turn still fits.
    if (size.isValid() && (size.width() > pixelSide || size.height() > pixelSide)) {
        reader.setScaledSize(size.scaled(pixelSide, pixelSide, Qt::KeepAspectRatio));
    }
    QImage image = reader.read();
    if (image.isNull()) {
        return std::nullopt;
    }
    // Still needed for pictures whose size the reader could not tell beforehand, which were read
    // in full.
    return fitted(std::move(image), pixelSide);
}

// Matches by inheritance, so an entry for "text/plain" also takes types derived from it. The
// pointer leads into `thumbnailers_` and stays valid because that list no longer changes after
// construction.
const ThumbnailerEntry* LinuxThumbnailGenerator::thumbnailer(const QString& path) const {
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path);
    for (const ThumbnailerEntry& entry : thumbnailers_) {
        if (std::ranges::any_of(entry.mimeTypes,
                                [&type](const QString& name) { return type.inherits(name); })) {
            return &entry;
        }
    }
    return nullptr;
}

std::optional<QImage> LinuxThumbnailGenerator::fromThumbnailer(const QString& path, const QString& uri,
                                                               int pixelSide,
                                                               const ThumbnailRequest& request) {
    const ThumbnailerEntry* entry = thumbnailer(path);
    // Removed with its contents on every return, so the output has to be loaded into memory before
    // this function ends.
    const QTemporaryDir folder;
    if (!entry || !launcher_ || !folder.isValid()) {
        return std::nullopt;
    }
    const QString output = folder.filePath(QStringLiteral("thumbnail.png"));
    std::unique_ptr<ChildProcess> child;
    try {
        child = launcher_->start(entry->executable, entry->arguments(uri, path, output, pixelSide));
    } catch (const Error&) {
        return std::nullopt;
    }
    child->closeOutput();
    const auto deadline = std::chrono::steady_clock::now() + options_.helperTimeout;
    // Wakes after each interval to look at the request and the clock, so a cancellation or the
    // deadline is noticed up to about 50 ms late.
    while (child->exitWatch().wait(cancelCheckInterval) != ProcessExitWatch::Wait::ended) {
        if (request.isCancelled() || std::chrono::steady_clock::now() >= deadline) {
            child->kill();
            child->exitWatch().wait(killGrace);
            child->reap();
            return std::nullopt;
        }
    }
    child->reap();
    // Success is judged by whether the output loads as a picture; no exit status is looked at
    // here.
    QImage image(output);
    if (image.isNull()) {
        return std::nullopt;
    }
    // Holds the limit even when the thumbnailer wrote a larger picture than it was asked for.
    return fitted(std::move(image), pixelSide);
}

} // namespace pilvo
