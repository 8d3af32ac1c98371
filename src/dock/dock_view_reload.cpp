// Reconciliation of the dock view's tiles with the model's items and the minimised windows.

#include "core/main_thread.h"
#include "dock/dock_frame_loop.h"
#include "dock/dock_host.h"
#include "dock/dock_hover_label.h"
#include "dock/dock_view.h"
#include "model/dock_artwork.h"
#include "model/dock_model.h"

#include <QHash>
#include <QPointer>

namespace pilvo {

namespace {

// Brings the dock's row in line with the model's items and the minimised windows, matching old and
// new by key. reload builds the new entries, passes icons without cached artwork to a preparation
// that ends in another reload, then either updates the tiles in place or retires, positions and
// rebuilds them for an animated change. entries_, tiles_ and frames_ are matched by position, and
// what is needed of the old row must be read before it is replaced. Blurred images go another way:
// small jobs on a serial queue, with the results stored on the main thread.
QStringList keysOf(const std::vector<DockEntry>& entries) {
    QStringList keys;
    keys.reserve(static_cast<qsizetype>(entries.size()));
    for (const DockEntry& entry : entries) {
        keys.push_back(entry.key());
    }
    return keys;
}

// Windows show their application's icon; the workspace is asked once per reload, not per window.
QHash<pid_t, ImageRef> applicationIcons(Workspace& workspace, const std::vector<DockWindow>& windows) {
    QHash<pid_t, ImageRef> icons;
    if (windows.empty()) {
        return icons;
    }
    for (const RunningApplication& application : workspace.runningApplications()) {
        icons.insert(application.processIdentifier, application.icon);
    }
    return icons;
}

} // namespace

// The row runs items, then minimised windows, then the trash, which takes two passes over the
// items. Icons shown raw for now are added to `unprepared`.
std::vector<DockEntry> DockView::makeEntries(std::vector<ImageRef>& unprepared) const {
    const std::vector<DockItem>& items = host_.model().items();
    // While a preparation runs the budget is zero, so uncached icons are shown raw. Otherwise,
    // with a budget of 2 and five uncached icons, two take the one-argument DockEntry::item and
    // three are listed as unprepared.
    int immediate = awaitingArtwork_ ? 0 : immediateNormalizations;
    const auto itemEntry = [&unprepared, &immediate](const DockItem& item) {
        if (const std::optional<ImageRef> cached = DockArtwork::cachedImage(item.icon, item.id)) {
            return DockEntry::item(item, *cached);
        }
        if (immediate > 0) {
            --immediate;
            return DockEntry::item(item);
        }
        unprepared.push_back(item.icon);
        return DockEntry::item(item, item.icon);
    };
    const std::vector<DockWindow>& windows = host_.minimized();
    std::vector<DockEntry> entries;
    entries.reserve(items.size() + windows.size());
    QSet<QString> keys;
    // Keys are unique by construction; should two ever meet, the first keeps the tile.
    const auto append = [&entries, &keys](DockEntry entry) {
        if (!keys.contains(entry.key())) {
            keys.insert(entry.key());
            entries.push_back(std::move(entry));
        }
    };
    for (const DockItem& item : items) {
        if (item.kind != DockItem::Kind::trash) {
            append(itemEntry(item));
        }
    }
    const QHash<pid_t, ImageRef> icons = applicationIcons(host_.workspace(), windows);
    for (const DockWindow& window : windows) {
        // A window whose process is not among the running applications gets a default-constructed
        // ImageRef.
        append(DockEntry::window(window, icons.value(window.pid)));
    }
    for (const DockItem& item : items) {
        if (item.kind == DockItem::Kind::trash) {
            append(itemEntry(item));
        }
    }
    return entries;
}

// One preparation at a time; icons that come meanwhile wait for the reload it ends with.
void DockView::prepareArtwork(const std::vector<ImageRef>& images) {
    // Images turned away here are not lost: the reload that ends the running preparation lists
    // again whatever is still uncached.
    if (images.empty() || awaitingArtwork_) {
        return;
    }
    awaitingArtwork_ = true;
    DockArtwork::prepare(images, [view = QPointer(this)] {
        if (DockView* self = view.data()) {
            // Cleared before reload, so that makeEntries has its immediate budget back and a
            // further preparation can start.
            self->awaitingArtwork_ = false;
            self->reload();
        }
    });
}

// Each job's images are drawn as they come; those of icons the view no longer shows are dropped.
// Jobs are small, so that a view that closes waits for one at most.
void DockView::prepareBlurred(std::vector<DockImageCache::Deferred> deferred) {
    if (deferred.empty()) {
        return;
    }
    if (!blurQueue_) {
        blurQueue_ = WorkQueue::serial(QStringLiteral("com.quorvalen.Pilvo.dock-images"));
    }
    // The last job takes the remainder: with a job size of 4, ten images make jobs of 4, 4 and 2.
    for (std::size_t start = 0; start < deferred.size(); start += blurJobSize) {
        const auto first = deferred.begin() + static_cast<std::ptrdiff_t>(start);
        const auto last =
            deferred.begin() + static_cast<std::ptrdiff_t>(std::min(start + blurJobSize, deferred.size()));
        std::vector<DockImageCache::Deferred> job(std::make_move_iterator(first),
                                                  std::make_move_iterator(last));
        blurQueue_->async([job = std::move(job), view = QPointer(this)]() mutable {
            std::vector<DockImageCache::Made> made;
            made.reserve(job.size());
            for (DockImageCache::Deferred& image : job) {
                made.push_back(DockImageCache::make(std::move(image)));
            }
            // The view is looked up and its cache written only back on the main thread, where
            // widgets live; the worker merely carries the weak pointer along.
            dispatchToMain([made = std::move(made), view]() mutable {
                if (DockView* self = view.data()) {
                    for (DockImageCache::Made& image : made) {
                        self->imageCache_.store(std::move(image));
                    }
                    self->requestRedraw();
                }
            });
        });
    }
}

void DockView::reload() {
    std::vector<ImageRef> unprepared;
    std::vector<DockEntry> next = makeEntries(unprepared);
    prepareArtwork(unprepared);
    const QStringList newKeys = keysOf(next);
    const QSet<QString> newKeySet(newKeys.begin(), newKeys.end());
    // Images of entries that left would otherwise pile up (every minimised window has its own key).
    imageCache_.prune(newKeySet);
    runningIDs_.clear();
    for (const DockEntry& entry : next) {
        if (entry.isRunning()) {
            runningIDs_.insert(entry.key());
        }
    }
    needFrames();

    // The comparison minds order: A, B, C becoming A, C, B takes the full path below although the
    // sets are equal. With equal lists only the entries' contents can differ, so frames and any
    // running transition stay as they are.
    if (newKeys == keysOf(entries_)) {
        entries_ = std::move(next);
        for (std::size_t i = 0; i < tiles_.size() && i < entries_.size(); ++i) {
            tiles_[i].setEntry(entries_[i]);
        }
        requestRedraw();
        return;
    }

    // Taken before entries_ and frames_ are replaced. These are the frames as last eased, so a
    // change that interrupts another goes on from where the tiles are.
    QHash<QString, Rect> oldFrames;
    for (std::size_t i = 0; i < entries_.size() && i < frames_.size(); ++i) {
        oldFrames.insert(entries_[i].key(), frames_[i]);
    }
    const bool animate = !frames_.empty() && !host_.appearance().reduceMotion();
    const std::size_t oldCount = entries_.size();
    // Has to come before rebuildTiles, which moves the surviving tiles out of tiles_ and drops the
    // rest.
    retireRemovedTiles(newKeySet, animate);
    // A tile that left while still fading in must not keep its key here.
    appearingIDs_.intersect(newKeySet);
    entries_ = std::move(next);
    separatorIndex_ = pilvo::separatorIndex(entries_);
    // The slots were measured on the old row.
    drag_.membershipChanged();

    frames_ = startFrames(oldFrames, animate);
    membershipOrigins_ = frames_;
    membershipTransition_.reset();
    if (animate) {
        // The transition is a closing one only when the row gets shorter: 6 entries to 5 closes,
        // while one entry swapped for another stays at 5 and runs as an opening.
        membershipTransition_ =
            DockTransition{host_.frameLoop().clock().uptime(), entries_.size() < oldCount};
    }
    rebuildTiles(animate);
    hoverLabel_->raise();

    // The index referred to the old row; the next tick finds the hovered tile anew.
    hovered_.reset();
    // An empty dock has no tile to navigate to; navigation ends instead of pointing at nothing.
    navigation_.clamp(static_cast<int>(entries_.size()));
    // Keeps beginFrame from taking its idle exit before the transition has moved anything.
    isAnimating_ = true;
    requestRedraw();
}

// A tile that leaves survives only as an icon at its last drawn frame, fading from now on. Without
// animation it simply vanishes.
void DockView::retireRemovedTiles(const QSet<QString>& newKeys, bool animate) {
    const double now = host_.frameLoop().clock().uptime();
    // Fades end in frames, and a view that draws none (an overlay outside a full-screen space) would
    // keep every icon that ever left it.
    std::erase_if(retiringIcons_, [now](const RetiringDockIcon& icon) { return icon.progress(now) >= 1; });
    for (const DockTile& tile : tiles_) {
        if (animate && !newKeys.contains(tile.entry().key())) {
            retiringIcons_.push_back(RetiringDockIcon{tile.entry().icon(), tile.frame, now, 1});
        }
    }
}

// Returns one frame per entry, in entry order. Survivors start at their old frame even without
// animation; only newcomers depend on `animate`.
DockLayout::Frames DockView::startFrames(const QHash<QString, Rect>& oldFrames, bool animate) {
    const DockLayout::Frames resting = restingFrames();
    const auto restingFrame = [&resting](std::size_t i) { return i < resting.size() ? resting[i] : Rect(); };
    DockLayout::Frames start;
    start.reserve(entries_.size());
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const auto old = oldFrames.constFind(entries_[i].key());
        if (old != oldFrames.constEnd()) {
            start.push_back(*old);
            continue;
        }
        if (!animate) {
            start.push_back(restingFrame(i));
            continue;
        }
        // A new tile grows out of the gap between its nearest old neighbours.
        std::optional<double> left;
        std::optional<double> right;
        // Neighbours that are new themselves are skipped. If A ended at 100 and B began at 110,
        // two tiles inserted between them both start at 105.
        for (std::size_t j = i; j-- > 0 && !left;) {
            if (const auto found = oldFrames.constFind(entries_[j].key()); found != oldFrames.constEnd()) {
                left = found->maxX();
            }
        }
        for (std::size_t j = i + 1; j < entries_.size() && !right; ++j) {
            if (const auto found = oldFrames.constFind(entries_[j].key()); found != oldFrames.constEnd()) {
                right = found->minX();
            }
        }
        const Rect own = restingFrame(i);
        // At an end of the row the one old neighbour's edge serves; with no old neighbour at all
        // the tile grows from its own resting centre.
        const double x = left && right ? (*left + *right) / 2 : left ? *left : right ? *right : own.midX();
        start.push_back(Rect(x, own.minY(), 0, 0));
    }
    return start;
}

// Surviving tiles are moved over rather than remade, so they keep their opacity. This needs
// entries_ and frames_ to be the new row already, of equal length.
void DockView::rebuildTiles(bool animate) {
    QHash<QString, qsizetype> oldIndex;
    for (std::size_t i = 0; i < tiles_.size(); ++i) {
        oldIndex.insert(tiles_[i].entry().key(), static_cast<qsizetype>(i));
    }
    const double offset = hiddenAmount_ * hideDistance();
    std::vector<DockTile> rebuilt;
    rebuilt.reserve(entries_.size());
    appearanceOrigins_.clear();
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const DockEntry& entry = entries_[i];
        const auto old = oldIndex.constFind(entry.key());
        if (old != oldIndex.constEnd()) {
            // Keys in entries_ are unique, so no old tile is moved from twice.
            rebuilt.push_back(std::move(tiles_[static_cast<std::size_t>(*old)]));
            rebuilt.back().setEntry(entry);
        } else {
            rebuilt.emplace_back(entry);
            if (animate) {
                rebuilt.back().opacity = 0;
                appearingIDs_.insert(entry.key());
            }
        }
        // frames_ ignores hiding; y grows upward in the view, so a hidden dock's tiles are shifted
        // down.
        rebuilt.back().frame = frames_[i].offsetBy(0, -offset);
        // The fade counts from here: a tile interrupted at opacity 0.4 goes on from 0.4 instead of
        // starting over.
        appearanceOrigins_.insert(entry.key(), rebuilt.back().opacity);
    }
    tiles_ = std::move(rebuilt);
}

} // namespace pilvo
