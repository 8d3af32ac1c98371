/*
 * Serves pictures for stack entries from a bounded cache, and on a miss through a first-in,
 * first-out queue. A miss goes from `image` through `drain` to `request`; the answer or the
 * time-out, whichever is handled first, ends in `finish`, which runs the waiting completions and
 * drains again. `pending_` holds a key's completions from its first miss until `finish`, while
 * `flights_` holds only keys whose generator request is running.
 */
#include "stacks/stack_thumbnail_cache.h"

#include "core/error.h"
#include "core/main_thread.h"
#include "model/folder_access_store.h"

#include <QTimer>
#include <algorithm>
#include <cassert>

namespace pilvo {

namespace {

// The byte limit alone would admit about 809 pictures of the fixed cost; the count limit binds.
constexpr int cacheCost = std::min(StackThumbnailCache::costLimit,
                                   StackThumbnailCache::countLimit* StackThumbnailCache::costPerImage);

// A null store and a failed lease both give null, on which `request` uses the entry's own path.
std::shared_ptr<FolderAccessLease> leaseFor(FolderAccessStore* store, const QString& path) {
    if (!store) {
        return nullptr;
    }
    try {
        return store->lease(path);
    } catch (const Error&) {
        // A bookmark that cannot be resolved does not stop the request; the file is read directly.
        return nullptr;
    }
}

} // namespace

StackThumbnailCache::StackThumbnailCache(Dependencies dependencies)
    : dependencies_(dependencies), cache_(cacheCost), self_(std::make_shared<StackThumbnailCache*>(this)) {
    assert(dependencies_.generator && dependencies_.workspace);
}

StackThumbnailCache::~StackThumbnailCache() {
    // Members outlive this body, so the flights can still be cancelled here; `self_` ends
    // afterwards, which turns answers already queued into no-ops.
    for (const Flight& flight : std::as_const(flights_)) {
        flight.request->cancel();
    }
}

QString StackThumbnailCache::key(const StackEntry& entry) {
    QString seconds = QStringLiteral("0.0");
    if (entry.modificationDate) {
        const double value = static_cast<double>(entry.modificationDate->toMSecsSinceEpoch()) / 1000.0;
        seconds = QString::number(value, 'f', 3);
        // Trailing zeros go, but one digit stays after the point: 1500 ms gives "1.500" and then
        // "1.5", 2000 ms gives "2.000" and then "2.0".
        while (seconds.endsWith(QLatin1Char('0')) && !seconds.endsWith(QStringLiteral(".0"))) {
            seconds.chop(1);
        }
    }
    return entry.url + QLatin1Char('|') + seconds;
}

ImageRef StackThumbnailCache::cachedImage(const StackEntry& entry) {
    const ImageRef* kept = cache_.object(key(entry));
    return kept ? *kept : nullptr;
}

void StackThumbnailCache::image(const StackEntry& entry, Completion completion) {
    const QString entryKey = key(entry);
    if (const ImageRef* kept = cache_.object(entryKey)) {
        completion(*kept);
        return;
    }
    if (const auto waiting = pending_.find(entryKey); waiting != pending_.end()) {
        waiting->push_back(std::move(completion));
        return;
    }
    // Registered before `drain`, because a folder can be finished inside that call and `finish`
    // takes its completions from here.
    pending_.insert(entryKey, {std::move(completion)});
    queued_.emplace_back(entryKey, entry);
    drain();
}

void StackThumbnailCache::drain() {
    while (active_ < maximumActive && !queued_.empty()) {
        auto [entryKey, entry] = std::move(queued_.front());
        queued_.pop_front();
        // Folders and packages use no slot, but they still wait their turn behind queued files
        // while all slots are taken.
        if (entry.isDirectory || entry.isPackage) {
            finish(entryKey, icon(entry.url), false);
            continue;
        }
        ++active_;
        request(entryKey, entry);
    }
}

void StackThumbnailCache::request(const QString& entryKey, const StackEntry& entry) {
    const std::shared_ptr<FolderAccessLease> lease = leaseFor(dependencies_.folderAccess, entry.url);
    const QString file = lease ? lease->url() : entry.url;
    // A key can be requested again after a time-out, and the token tells the two runs apart: a
    // late answer with token 7 does not match the retry's token 8 and is dropped.
    const quint64 token = nextToken_++;
    const std::weak_ptr<StackThumbnailCache*> weak = self_;
    const QString path = entry.url;
    // The lease lives until the answer has been handled, so the file stays readable meanwhile.
    std::shared_ptr<ThumbnailRequest> started = dependencies_.generator->generate(
        file, pixelSide, [weak, entryKey, token, path, lease](std::optional<QImage> image) {
            dispatchToMain([weak, entryKey, token, path, lease, image = std::move(image)] {
                if (const auto self = weak.lock()) {
                    (*self)->answered(entryKey, token, path, image);
                }
            });
        });
    // Answers always arrive through the main thread's queue, so this is in place before any.
    flights_.insert(entryKey, Flight{token, std::move(started)});
    // An answer does not stop this timer; when it fires later it finds no flight, or one with a
    // newer token, and does nothing.
    QTimer::singleShot(dependencies_.timeout, &timers_,
                       [this, entryKey, token, path] { timedOut(entryKey, token, path); });
}

void StackThumbnailCache::answered(const QString& entryKey, quint64 token, const QString& path,
                                   const std::optional<QImage>& image) {
    const auto flight = flights_.constFind(entryKey);
    if (flight == flights_.constEnd() || flight->token != token) {
        return;
    }
    flights_.erase(flight);
    // A missing or null image is a final answer, so the icon is kept under this key, unlike after
    // a time-out.
    finish(entryKey, image && !image->isNull() ? makeImageRef(*image) : icon(path), true);
}

void StackThumbnailCache::timedOut(const QString& entryKey, quint64 token, const QString& path) {
    const auto flight = flights_.constFind(entryKey);
    if (flight == flights_.constEnd() || flight->token != token) {
        return;
    }
    flight->request->cancel();
    flights_.erase(flight);
    // Not kept: the next request for the file tries again.
    finish(entryKey, icon(path), true, Keep::no);
}

void StackThumbnailCache::finish(const QString& entryKey, const ImageRef& image, bool wasActive, Keep keep) {
    if (keep == Keep::yes) {
        // The cache owns the new object and deletes it on eviction. Each costs 144 × 144 × 4 =
        // 82,944, so 300 of them fill the limit of 24,883,200.
        cache_.insert(entryKey, new ImageRef(image), costPerImage);
    }
    // The completions are taken out and the slot is freed before any of them runs, so a completion
    // may call `image` again, even for the same key.
    const std::vector<Completion> completions = pending_.take(entryKey);
    if (wasActive) {
        --active_;
    }
    for (const Completion& completion : completions) {
        completion(image);
    }
    if (wasActive) {
        drain();
    }
}

ImageRef StackThumbnailCache::icon(const QString& path) {
    return dependencies_.workspace->iconForFile(path, pixelSide);
}

} // namespace pilvo
