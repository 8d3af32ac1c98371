/*
 * Derives the dock's pictures from icons, badge texts and shelf shapes, and hands them out by
 * reference from per-key tables or from slots that hold one shape each. Requests for icon pictures
 * go through `entry`, which ties a key to one icon object and to an image set shared by icon
 * address. After `limitBlurring`, blurs over the limit are noted and left out; `takeDeferred`
 * hands out the notes, `make` does the work without the cache, and `store` files the result if the
 * key still shows that icon. A shadow that arrives late drops the shadowed icons drawn without it
 * and makes `tileImage` redraw its tile.
 */
#include "dock/dock_image_cache.h"

#include "dock/blurred_shadow.h"
#include "dock/dock_canvas.h"
#include "dock/dock_reflection.h"
#include "dock/dock_shelf.h"
#include "dock/image_scale.h"

#include <QPainter>
#include <cmath>
#include <utility>

namespace pilvo {

namespace {

// A shadow's blur radius spans two standard deviations of its Gaussian.
constexpr double blurToSigma = 0.5;
// How many standard deviations a blur is taken to reach; beyond three a Gaussian has about 0.3% of
// its weight left.
constexpr double blurReach = 3;
// The drop shadow is soft; one pixel per point of the 64-point tile is plenty.
constexpr double iconShadowPixelsPerPoint = 1;
// The badge shadow is drawn at pill heights of about 12 to 40 points.
constexpr double badgePixelsPerUnit = 32;

template <typename Value> void removeUnshown(QHash<QString, Value>& table, const QSet<QString>& shownKeys) {
    table.removeIf(
        [&](typename QHash<QString, Value>::iterator item) { return !shownKeys.contains(item.key()); });
}

QImage transparentImage(QSize pixels) {
    if (pixels.isEmpty()) {
        return {};
    }
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised memory, which painting would otherwise blend with.
    image.fill(Qt::transparent);
    return image;
}

// The width of the smallest of a picture's successive halvings that is still at least `pixels`.
int halvingWidth(int width, double pixels) {
    // 256 at 60 pixels goes to 128, then 64, and stops because 32 is too small. The second test
    // ends the loop at width 1 when `pixels` is zero or negative, where 0 >= `pixels` would hold
    // forever.
    while (width / 2 >= pixels && width >= 2) {
        width /= 2;
    }
    return width;
}

// `image` at that halving's size, smoothly scaled in one step.
QImage halving(const QImage& image, double pixels) {
    const int width = halvingWidth(image.width(), pixels);
    if (width == image.width()) {
        return image;
    }
    // Multiplied before dividing to keep the proportion in whole numbers: 300 by 200 at width 75
    // gives 50. A very flat icon keeps one row, since a height of 0 would give a null image.
    const int height = std::max(image.height() * width / image.width(), 1);
    return image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

bool hasPixels(const ImageRef& icon) {
    return icon && !icon->isNull() && icon->width() > 0 && icon->height() > 0;
}

// A shape wide enough that its middle columns no longer change: both caps plus a little.
constexpr double stretchSpare = 2;

StretchImage makeShelfShadow(double iconSize, double backingScale) {
    // One tile standing at its resting height is enough, because `metrics` reads nothing but the
    // first frame's bottom edge.
    const DockLayout::Metrics m =
        DockLayout::metrics({Rect(0, DockLayout::iconBottom(iconSize), iconSize, iconSize)});
    const double narrowing = DockShelf::narrowing(m);
    const double sigma = DockImageCache::shelfShadowBlur * blurToSigma;
    // The end piece must hold the slanted side and the whole blur beside it: sigma is 9 * 0.5 =
    // 4.5, so the blur adds 13.5 points to the narrowing.
    const double cap = narrowing + blurReach * sigma;
    // A whole number of pixels wide, so its right end lines up with the pixel grid like its left end.
    const Size size{std::ceil((2 * cap + stretchSpare) * backingScale) / backingScale,
                    std::max(m.shelfTop - m.shelfBottom, 0.0)};
    return BlurredShadow::make(DockShelf::path(Rect({0, 0}, size), narrowing), size, cap, sigma,
                               backingScale);
}

// Works in units of the pill's height: sigma is 0.07, the cap 0.5 + 0.21 = 0.71 and the width
// 1.92, which leaves half a unit between the caps to stretch.
StretchImage makeBadgeShadow(double backingScale) {
    const double sigma = DockImageCache::badgeShadowBlur * blurToSigma;
    const double cap = 0.5 + blurReach * sigma;
    const Size size{2 * cap + stretchSpare / 4, 1};
    QPainterPath pill;
    pill.addRoundedRect(QRectF(0, 0, size.width, size.height), 0.5, 0.5);
    return BlurredShadow::make(pill, size, cap, sigma, badgePixelsPerUnit * backingScale);
}

} // namespace

// Finds the entry for `key`, or starts it afresh when it is new or shows another icon object;
// tile, scaled reflection and deferred flags go with the old icon. The test for missing images
// catches a new entry asked for with a null icon, whose source already matches. The reference
// points into the hash, so a later call that inserts a key may move the entry away from it.
DockImageCache::Entry& DockImageCache::entry(const QString& key, const ImageRef& icon) {
    Entry& found = entries_[key];
    if (found.source != icon || !found.images) {
        found = Entry();
        found.source = icon;
        found.images = sharedImages(icon);
    }
    return found;
}

// Whoever holds an icon's images also holds the icon, so an address found here is still that icon's.
std::shared_ptr<DockImageCache::IconImages> DockImageCache::sharedImages(const ImageRef& icon) {
    // Weak, so that the table keeps no images alive: they go with the last entry that holds them.
    static QHash<const QImage*, std::weak_ptr<IconImages>> shared;
    if (!icon) {
        return std::make_shared<IconImages>();
    }
    // An address not in the table yields an empty weak pointer, whose lock is null just like that
    // of an expired one.
    if (std::shared_ptr<IconImages> found = shared.value(icon.get()).lock()) {
        return found;
    }
    shared.removeIf([](const auto& item) { return item.value().expired(); });
    auto made = std::make_shared<IconImages>();
    shared.insert(icon.get(), made);
    return made;
}

void DockImageCache::IconImages::setShadow(StretchImage made) {
    shadow = std::move(made);
    // This destroys images that `iconWithShadow` returned by reference, so none of those may be
    // held across it.
    shadowed.clear();
}

ImageRef DockImageCache::reflection(const QString& key, const ImageRef& icon) {
    if (!hasPixels(icon)) {
        return icon;
    }
    Entry& found = entry(key, icon);
    IconImages& images = *found.images;
    if (!images.reflection) {
        // Null tells the caller that the reflection is deferred, unlike the icon itself, which
        // stands in when there is nothing to reflect.
        if (!mayBlur(key, found, Blurred::reflection)) {
            return nullptr;
        }
        QImage image = DockReflection::make(*icon);
        if (image.isNull()) {
            return icon;
        }
        images.reflection = makeImageRef(std::move(image));
    }
    return images.reflection;
}

// Spends one blur of the given kind, or notes the image when none is left. After
// `limitBlurring(2)` the third reflection asked for is noted while two shadows may still be made.
bool DockImageCache::mayBlur(const QString& key, Entry& entry, Blurred kind) {
    if (!blursLeft_) {
        return true;
    }
    const auto index = static_cast<std::size_t>(kind);
    if ((*blursLeft_)[index] > 0) {
        --(*blursLeft_)[index];
        return true;
    }
    // The flag keeps an image that is asked for on each frame from being noted more than once.
    if (!entry.deferred[index]) {
        entry.deferred[index] = true;
        deferred_.push_back({key, entry.source, kind});
    }
    return false;
}

void DockImageCache::limitBlurring(int count) {
    blursLeft_ = std::array<int, 2>{count, count};
}

std::vector<DockImageCache::Deferred> DockImageCache::takeDeferred() {
    // Requests from here on are made at once. The entries' deferred flags stay set until `store`
    // clears them, so an image still being made is not noted again under a new limit.
    blursLeft_.reset();
    return std::exchange(deferred_, {});
}

DockImageCache::Made DockImageCache::make(Deferred deferred) {
    Made made{std::move(deferred), {}, {}};
    // An icon without pixels leaves both results null, and `store` then keeps neither.
    if (hasPixels(made.image.icon)) {
        if (made.image.kind == Blurred::reflection) {
            made.reflection = DockReflection::make(*made.image.icon);
        } else {
            made.shadow = makeIconShadow(*made.image.icon);
        }
    }
    return made;
}

// Another entry may have brought or made the image meanwhile.
void DockImageCache::store(Made made) {
    // Searched with `find`, since `entry` would bring back a key pruned while the image was being
    // made. A result for an icon replaced meanwhile is dropped as well.
    const auto found = entries_.find(made.image.key);
    if (found == entries_.end() || found->source != made.image.icon) {
        return;
    }
    // Cleared even when the result is null, so that a later request can be noted again.
    found->deferred[static_cast<std::size_t>(made.image.kind)] = false;
    IconImages& images = *found->images;
    if (made.image.kind == Blurred::reflection) {
        // A reflection already there stays, so callers keep getting the same handle.
        if (!images.reflection && !made.reflection.isNull()) {
            images.reflection = makeImageRef(std::move(made.reflection));
        }
    } else if (images.shadow.isNull() && !made.shadow.isNull()) {
        images.setShadow(std::move(made.shadow));
    }
}

StretchImage DockImageCache::makeIconShadow(const QImage& icon) {
    // Halving stops at 64 pixels or just above: a 512-pixel icon is blurred at 64, a 100-pixel one
    // starts from its full size.
    const QImage silhouette = halving(icon, iconShadowTileSize * iconShadowPixelsPerPoint);
    return BlurredShadow::fromImage(silhouette, {iconShadowTileSize, iconShadowTileSize},
                                    iconShadowBlur * blurToSigma, iconShadowPixelsPerPoint);
}

// The entry's icon must have pixels, as it is dereferenced here; `iconWithShadow` checks that
// first.
const StretchImage* DockImageCache::iconShadow(const QString& key, Entry& entry) {
    IconImages& images = *entry.images;
    if (images.shadow.isNull()) {
        if (!mayBlur(key, entry, Blurred::shadow)) {
            return nullptr;
        }
        images.setShadow(makeIconShadow(*entry.source));
    }
    return &images.shadow;
}

const QImage& DockImageCache::iconForWidth(const QString& key, const ImageRef& icon, double pixels) {
    static const QImage none;
    if (!icon) {
        return none;
    }
    return level(icon, *entry(key, icon).images, pixels);
}

const QImage& DockImageCache::iconWithShadow(const QString& key, const ImageRef& icon, double pixels) {
    static const QImage none;
    if (!hasPixels(icon)) {
        return none;
    }
    Entry& found = entry(key, icon);
    IconImages& images = *found.images;
    // The key is the halved width, not the width asked for: a 256-pixel icon asked for at 70 or at
    // 120 pixels uses the same 128-pixel picture.
    const int width = halvingWidth(icon->width(), pixels);
    // This may be a picture drawn while the shadow was deferred; it serves until `setShadow`
    // empties the map.
    if (const auto made = images.shadowed.find(width); made != images.shadowed.end()) {
        return made->second;
    }
    // First the shadow: making it drops the shadowed icons drawn without it.
    const StretchImage* shadow = iconShadow(key, found);
    // Made from the icon itself: items keep no plain copies of other sizes.
    return images.shadowed[width] = overShadow(halving(*icon, pixels), shadow);
}

QImage DockImageCache::overShadow(const QImage& plain, const StretchImage* shadow) {
    QImage shadowed = transparentImage(plain.size());
    {
        // The painter sits in a block of its own so that it has finished with `shadowed` before
        // the image is returned.
        QPainter painter(&shadowed);
        // Pixels per point of the 64-point tile: at 128 pixels the unit is 2, and the shadow lies
        // 4 pixels lower.
        const double unit = plain.width() / iconShadowTileSize;
        const DockCanvas canvas(painter, plain.height());
        const Rect box(0, 0, plain.width(), plain.height());
        if (shadow != nullptr) {
            shadow->draw(painter, box.offsetBy(0, iconShadowOffset * unit), unit, iconShadowAlpha);
        }
        DockCanvas::drawImage(painter, plain, box);
    }
    return shadowed;
}

// Keeps a chain of halvings that starts with the icon and grows when a smaller size is asked for.
// Growing can move the vector's images, so earlier references into it end there.
const QImage& DockImageCache::level(const ImageRef& icon, IconImages& images, double pixels) {
    std::vector<QImage>& levels = images.levels;
    if (levels.empty()) {
        levels.push_back(*icon);
    }
    // Each step scales the previous level: 256 asked for at 60 adds 128 and 64. A later request
    // for 100 adds nothing and finds 128 in the search below.
    while (levels.back().width() > halvingWidth(levels.back().width(), pixels)) {
        const QImage& last = levels.back();
        QImage half = last.scaled(last.width() / 2, std::max(last.height() / 2, 1), Qt::IgnoreAspectRatio,
                                  Qt::SmoothTransformation);
        levels.push_back(std::move(half));
    }
    const int width = halvingWidth(icon->width(), pixels);
    const auto found = std::find_if(levels.begin(), levels.end(),
                                    [&](const QImage& candidate) { return candidate.width() == width; });
    return found != levels.end() ? *found : levels.back();
}

// A drop shadow that came in since the tile was made makes it again.
const QImage& DockImageCache::tileImage(const QString& key, const ImageRef& icon, QSize pixels,
                                        const std::function<QImage()>& make) {
    const Entry& current = entry(key, icon);
    if (current.tile.size() != pixels || current.tileShadowed != !current.images->shadow.isNull()) {
        // Made aside: `make` may ask this cache for the entry's other images.
        QImage image = pixels.isEmpty() ? QImage() : make();
        // Looked up again, because `make` may have inserted keys and moved the entry that
        // `current` refers to.
        Entry& made = entry(key, icon);
        made.tile = std::move(image);
        // Read after `make`, which may itself have brought the shadow in.
        made.tileShadowed = !made.images->shadow.isNull();
    }
    return entry(key, icon).tile;
}

const QImage& DockImageCache::reflectionImage(const QString& key, const ImageRef& icon, QSize pixels,
                                              int rows) {
    static const QImage none;
    const ImageRef full = reflection(key, icon);
    if (!hasPixels(full)) {
        return none;
    }
    Entry& found = entry(key, icon);
    // At least 0 and at most the full height: 50 rows of a picture 40 high become 40.
    const QSize shown(pixels.width(), std::clamp(rows, 0, pixels.height()));
    // Both sizes count: 20 rows of a 64 by 64 and of a 64 by 48 reflection are equally large but
    // scaled differently.
    if (found.scaledReflectionSize != pixels || found.scaledReflection.size() != shown) {
        found.scaledReflectionSize = pixels;
        found.scaledReflection = ImageScale::bilinear(*full, pixels, shown.height());
    }
    return found.scaledReflection;
}

const BadgeGlyphs& DockImageCache::badgeGlyphs(const QString& key, const QString& text) {
    // Kept apart from the icon entries, so a replaced icon does not cost the badge its glyphs.
    BadgeGlyphs& found = badges_[key];
    if (found.text != text || found.outline.isEmpty()) {
        found = BadgeGlyphs::make(text);
    }
    return found;
}

const StretchImage& DockImageCache::shelfShadow(const DockLayout::Metrics& m, double backingScale) {
    // With a step of 0.5, 47.8 becomes 48 and 47.7 becomes 47.5. The shadow is made for the
    // rounded size, so it always matches its key.
    const double size = std::round(m.iconSize / shelfShadowStep) * shelfShadowStep;
    return shelf_.get({size, backingScale}, [&] { return makeShelfShadow(size, backingScale); });
}

const StretchImage& DockImageCache::shelfPicture(ShelfLayer layer, const std::array<double, 3>& key,
                                                 const std::function<StretchImage()>& make) {
    // `make` does not run while the key is equal, so whatever its drawing depends on must be part
    // of `key`.
    return shelfLayers_[static_cast<std::size_t>(layer)].get(key, make);
}

const StretchImage& DockImageCache::indicatorGlow(double height, double blur, const QColor& color,
                                                  double backingScale) {
    // The colour joins the key as its 32-bit value, which a double holds exactly.
    return indicator_.get({height, blur, static_cast<double>(color.rgba()), backingScale}, [&] {
        QPainterPath oval;
        oval.addEllipse(QRectF(0, 0, indicatorWidth, height));
        return BlurredShadow::make(oval, {indicatorWidth, height}, indicatorWidth / 2, blur * blurToSigma,
                                   backingScale, color);
    });
}

const StretchImage& DockImageCache::badgeShadow(double backingScale) {
    return badgePill_.get({backingScale}, [&] { return makeBadgeShadow(backingScale); });
}

// Shared images outlive this while another entry holds them. Notes for a pruned key stay in the
// list, and `store` ignores their results unless the key has come back with the same icon.
void DockImageCache::prune(const QSet<QString>& shownKeys) {
    removeUnshown(entries_, shownKeys);
    removeUnshown(badges_, shownKeys);
}

void DockImageCache::clear() {
    // The shape slots stay, as they do not depend on any icon.
    entries_.clear();
    badges_.clear();
}

QSet<QString> DockImageCache::keys() const {
    QSet<QString> result;
    for (auto it = entries_.keyBegin(); it != entries_.keyEnd(); ++it) {
        result.insert(*it);
    }
    // A key can have a badge without an icon entry, so both tables are read; the set merges
    // duplicates.
    for (auto it = badges_.keyBegin(); it != badges_.keyEnd(); ++it) {
        result.insert(*it);
    }
    return result;
}

} // namespace pilvo
