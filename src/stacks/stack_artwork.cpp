/*
 * Keeps a drawn picture for each folder shown as a stack and posts a notification when it changes.
 * Entries enter through update(), also after a background read that ends in loaded(); a signature
 * of the top documents decides whether to draw again. Changes in watched folders are collected
 * until a timer runs out, and then those folders are read anew. Reads run on a thread pool, and
 * their results return to the main thread before they touch the cache. A token for each folder
 * tells a current read from an outdated one.
 */
#include "stacks/stack_artwork.h"

#include "core/error.h"
#include "core/main_thread.h"
#include "model/dock_artwork.h"
#include "model/folder_access_store.h"
#include "stacks/stack_artwork_painter.h"
#include "stacks/stack_contents.h"
#include "stacks/stack_preferences.h"
#include "stacks/stack_thumbnail_cache.h"

#include <QPointer>
#include <cassert>

namespace pilvo {

namespace {

// Only this many documents are drawn, and only they enter the signature.
constexpr std::size_t drawnDocuments = 3;
constexpr int iconPixels = StackArtworkPainter::canvasSide;
constexpr int backgroundReaders = 2;

std::vector<StackEntry> topOf(const std::vector<StackEntry>& entries) {
    // The minimum keeps the end iterator inside a shorter list: two entries give two, ten give
    // three.
    return {entries.begin(),
            entries.begin() + static_cast<std::ptrdiff_t>(std::min(entries.size(), drawnDocuments))};
}

} // namespace

StackArtwork::StackArtwork(Dependencies dependencies) : dependencies_(dependencies) {
    // These four are required; thumbnails and folderAccess may be null and are tested where they
    // are used.
    assert(dependencies_.preferences && dependencies_.workspace && dependencies_.directories &&
           dependencies_.center);
    pool_.setMaxThreadCount(backgroundReaders);
    pool_.setThreadPriority(QThread::LowPriority);
    settleTimer_.setSingleShot(true);
    settleTimer_.setInterval(settleMilliseconds);
    connect(&settleTimer_, &QTimer::timeout, this, &StackArtwork::readChangedFolders);
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, &StackArtwork::folderChanged);
}

StackArtwork::~StackArtwork() = default;

// The fallback serves both a folder not in the cache and one cached without a picture, as in
// another display mode or with no entries.
ImageRef StackArtwork::image(const QString& folder, const ImageRef& fallback) const {
    const auto cached = cache_.constFind(folder);
    return cached != cache_.constEnd() && cached->artwork ? cached->artwork : fallback;
}

void StackArtwork::update(const QString& folder, std::vector<StackEntry> entries,
                          const StackSettings& settings) {
    // The entries given here take precedence over a read under way: without its token, loaded()
    // drops that result.
    pendingLoads_.remove(folder);
    const std::vector<StackEntry> top = topOf(entries);
    // The display mode is part of the signature, so switching it counts as a change even when the
    // documents are the same.
    Signature signature{settings.displayMode, {}};
    for (const StackEntry& entry : top) {
        signature.documents.push_back({entry.url, entry.title, entry.modificationDate, entry.kind});
    }
    const bool stack = settings.displayMode == StackDisplayMode::stack;
    if (stack) {
        watch(folder);
    }
    const auto cached = cache_.find(folder);
    // With the same top documents the picture stays and nothing is posted. The full list and the
    // settings are still stored, since a fourth or later entry, or the sort order, may differ.
    if (cached != cache_.end() && cached->signature == signature) {
        cached->entries = std::move(entries);
        cached->settings = settings;
        return;
    }
    // Kept before insert() replaces the entry, for the comparison below. Leaving stack mode turns
    // a picture into null and is posted; going from null to null is not.
    const ImageRef old = cached != cache_.end() ? cached->artwork : nullptr;
    const ImageRef drawn = stack && !top.empty() ? render(top, folder) : nullptr;
    cache_.insert(folder, CachedFolder{std::move(entries), settings, std::move(signature), drawn});
    if (old != drawn) {
        dependencies_.center->post(changedNotification, {{folderKey, folder}});
    }
}

ImageRef StackArtwork::render(const std::vector<StackEntry>& top, const QString& folder) {
    std::vector<ImageRef> pictures;
    for (std::size_t i = 0; i < top.size(); ++i) {
        pictures.push_back(documentPicture(top[i], folder, i));
    }
    return StackArtworkPainter::render(pictures);
}

// A document's thumbnail once the cache has it; meanwhile its icon, and the thumbnail is asked for
// once, to draw the picture again when it comes.
ImageRef StackArtwork::documentPicture(const StackEntry& entry, const QString& folder, std::size_t index) {
    ImageRef source;
    StackThumbnailCache* thumbnails = dependencies_.thumbnails;
    // Folders and packages keep their file icon; a thumbnail is asked for only when the entry is
    // neither.
    const bool document = !entry.isDirectory && !entry.isPackage;
    if (thumbnails && document) {
        source = thumbnails->cachedImage(entry);
        const QString key = StackThumbnailCache::key(entry);
        if (!source && !thumbnailsAsked_.contains(key)) {
            // Noted before asking, so that drawing again before the thumbnail arrives does not ask
            // twice.
            thumbnailsAsked_.insert(key);
            thumbnails->image(entry, [self = QPointer(this), folder](const ImageRef&) {
                // Later, never inside the drawing that asked.
                QMetaObject::invokeMethod(
                    self.data(),
                    [self, folder] {
                        if (self) {
                            self->redraw(folder);
                        }
                    },
                    Qt::QueuedConnection);
            });
        }
    }
    if (!source) {
        source = dependencies_.workspace->iconForFile(entry.url, iconPixels);
    }
    // The string differs by folder and position: the second document of /data gives
    // "stack-document:/data:1".
    return DockArtwork::image(source, QStringLiteral("stack-document:%1:%2").arg(folder).arg(index));
}

// By the time a thumbnail arrives, the folder may have changed its display mode or become empty,
// so both are checked again. The signature is not compared, because it does not cover thumbnails
// and would report no change.
void StackArtwork::redraw(const QString& folder) {
    const auto cached = cache_.find(folder);
    if (cached == cache_.end() || cached->settings.displayMode != StackDisplayMode::stack ||
        cached->entries.empty()) {
        return;
    }
    cached->artwork = render(topOf(cached->entries), folder);
    dependencies_.center->post(changedNotification, {{folderKey, folder}});
}

// Sorts the known entries anew and updates at once, without reading the folder. Only a stack for
// which no entries are known goes on to a read.
void StackArtwork::preferencesChanged(const QString& folder) {
    const StackSettings settings = dependencies_.preferences->settings(folder);
    const auto cached = cache_.constFind(folder);
    std::vector<StackEntry> entries =
        cached != cache_.constEnd() ? cached->entries : std::vector<StackEntry>{};
    // Must be taken before the next statement moves the list away.
    const bool knownEmpty = entries.empty();
    update(folder, StackContents::sorted(std::move(entries), settings.sortOrder), settings);
    if (settings.displayMode == StackDisplayMode::stack && knownEmpty) {
        load(folder, settings, Reason::firstRead);
    }
}

// Only folders whose access was granted before are read; there is no prompt. A first read waits
// for one under way; a read after a change supersedes it.
void StackArtwork::load(const QString& folder, const StackSettings& settings, Reason reason) {
    if ((reason == Reason::firstRead && pendingLoads_.contains(folder)) || !dependencies_.folderAccess) {
        return;
    }
    std::shared_ptr<FolderAccessLease> lease;
    try {
        lease = dependencies_.folderAccess->lease(folder);
    } catch (const Error&) {
        return;
    }
    if (!lease) {
        return;
    }
    // A later load stores its own token over this one, which makes the earlier result outdated.
    const QUuid token = QUuid::createUuid();
    pendingLoads_.insert(folder, token);
    // The job holds the lease for as long as it runs, so access to the folder lasts through the
    // read.
    pool_.start([self = QPointer(this), reader = dependencies_.directories, lease, settings, folder, token] {
        std::optional<std::vector<StackEntry>> entries;
        try {
            entries = StackContents::load(*reader, lease->url(), settings);
        } catch (const Error&) {
            // The tile keeps the picture it has.
        }
        dispatchToMain([self, folder, token, entries = std::move(entries)]() mutable {
            if (self) {
                self->loaded(folder, token, std::move(entries));
            }
        });
    });
}

void StackArtwork::loaded(const QString& folder, const QUuid& token,
                          std::optional<std::vector<StackEntry>> entries) {
    // A folder without a pending read yields a null token, which no created token equals, so a
    // read cancelled by update() is dropped here as well.
    if (pendingLoads_.value(folder) != token) {
        return;
    }
    // The token is cleared after a failed read too; otherwise a later first read would wait for
    // one that has already ended.
    if (!entries) {
        pendingLoads_.remove(folder);
        return;
    }
    // The settings may have changed while the folder was read, so they are fetched again and the
    // entries sorted to match.
    const StackSettings settings = dependencies_.preferences->settings(folder);
    update(folder, StackContents::sorted(std::move(*entries), settings.sortOrder), settings);
}

void StackArtwork::watch(const QString& folder) {
    // A path is recorded only if the watcher accepted it, so a refused one is tried again at the
    // next update in stack mode.
    if (!watched_.contains(folder) && watcher_.addPath(folder)) {
        watched_.insert(folder);
    }
}

void StackArtwork::folderChanged(const QString& folder) {
    changedFolders_.insert(folder);
    // Starting the timer again postpones the read, so a burst of changes ends in one pass, and the
    // set names each folder once.
    settleTimer_.start();
}

void StackArtwork::readChangedFolders() {
    // Emptied before the loop, so that changes reported from here on gather for the next pass.
    const QSet<QString> changed = std::exchange(changedFolders_, {});
    for (const QString& folder : changed) {
        const auto cached = cache_.constFind(folder);
        // A watched folder may have switched to another display mode since, and then needs no
        // picture.
        if (cached != cache_.constEnd() && cached->settings.displayMode == StackDisplayMode::stack) {
            load(folder, cached->settings, Reason::contentsChanged);
        }
    }
}

} // namespace pilvo
