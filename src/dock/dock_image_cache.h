#pragma once

#include "dock/badge_glyphs.h"
#include "dock/dock_layout.h"
#include "dock/stretch_image.h"
#include "platform/image.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace pilvo {

/// The images the dock derives for drawing, made once and reused on every frame.
///
/// Per entry key (an item's id, or "window-" and the window's id): the icon's reflection, smaller
/// copies of the icon, the icon over its drop shadow, the tile and reflection at their current
/// device size, and the badge's glyphs. An entry's images belong to one icon object: asked with
/// another icon object under the same key, they are made afresh, so an icon whose picture was replaced
/// never shows an old reflection. The images made from the icon alone (reflection, drop shadow,
/// smaller copies, icon over its shadow) are shared by every entry of every cache that shows the same
/// icon object, so the docks of several screens make and keep them once. Per shape: the shelf's
/// shadow and back, the running indicator's glow and the badge pill's shadow, each kept for the latest
/// shape asked for.
///
/// References returned stay valid until the next call on this cache or another. Main thread only.
class DockImageCache {
public:
    /// The reflection of the entry's icon, the same handle on every call while the icon object stays.
    /// An icon without pixels is returned itself and nothing is cached, so the next call tries again.
    ImageRef reflection(const QString& key, const ImageRef& icon);

    /// The images of an entry that take a blur to make.
    enum class Blurred { reflection, shadow };

    /// From now on, at most `count` reflections and `count` drop shadows are made by this cache's own
    /// calls; each other one asked for is noted once for `takeDeferred`. Until `store` brings it, a
    /// deferred reflection is absent (null) and the icon is drawn without its shadow. Without a limit
    /// every image is made when asked for.
    void limitBlurring(int count);

    struct Deferred {
        QString key;
        ImageRef icon;
        Blurred kind;
    };

    /// The images noted since `limitBlurring`; lifts the limit.
    std::vector<Deferred> takeDeferred();

    /// A deferred image, made: `reflection` or `shadow` after its kind.
    struct Made {
        Deferred image;
        QImage reflection;
        StretchImage shadow;
    };

    /// Makes what `deferred` asks for. Touches no cache; for any thread.
    static Made make(Deferred deferred);

    /// Keeps what `make` made for the entry while it shows the same icon.
    void store(Made made);

    /// The top `rows` rows of the entry's reflection scaled to exactly `pixels` device pixels (the
    /// rows the shelf shows), kept while the size, the rows and the icon object stay. Null when the icon
    /// has no pixels.
    const QImage& reflectionImage(const QString& key, const ImageRef& icon, QSize pixels, int rows);

    /// The icon, or the smallest of its successive halvings that is still at least `pixels` wide, so
    /// that drawing it smaller never skips source pixels.
    const QImage& iconForWidth(const QString& key, const ImageRef& icon, double pixels);

    /// `iconForWidth` over the icon's drop shadow (black at 0.38, blurred by 3 and 2 down for a tile
    /// of 64 points, growing with the tile), cut at the tile's edges. Null for an icon without pixels.
    const QImage& iconWithShadow(const QString& key, const ImageRef& icon, double pixels);

    /// The entry's tile at exactly `pixels` device pixels, kept while the size and the icon object
    /// stay; `make` makes it afresh on a change. Magnified tiles change size and are made again;
    /// resting ones are only copied.
    const QImage& tileImage(const QString& key, const ImageRef& icon, QSize pixels,
                            const std::function<QImage()>& make);

    /// The glyphs of the entry's badge text.
    const BadgeGlyphs& badgeGlyphs(const QString& key, const QString& text);

    /// The shadow of the shelf trapezoid of a dock with metrics `m`, in points, at `backingScale`
    /// pixels per point. Icon sizes closer than `shelfShadowStep` share one shadow, so a divider drag
    /// does not blur on every frame.
    const StretchImage& shelfShadow(const DockLayout::Metrics& m, double backingScale);

    /// The shelf's two stretchable pictures: its back (shadow, body and gradient) under the reflections
    /// and its front (floor glow, outline and front band) over them.
    enum class ShelfLayer { back, front };

    /// The shelf's `layer` for the shape parameters `key`, kept for the latest key; `make` draws it
    /// when the key changed.
    const StretchImage& shelfPicture(ShelfLayer layer, const std::array<double, 3>& key,
                                     const std::function<StretchImage()>& make);

    /// The glow of a running indicator: an oval `indicatorWidth` wide and `height` high, blurred by
    /// `blur` points (a shadow's blur radius), in `color`.
    const StretchImage& indicatorGlow(double height, double blur, const QColor& color, double backingScale);

    /// The shadow of a badge pill 1 unit high: drawn with the pill's height as the unit.
    const StretchImage& badgeShadow(double backingScale);

    /// Drops the per-key images of every key that is not in `shownKeys`. The dock view calls it at each
    /// reload with the keys of its entries, so the cache holds no more than the dock shows.
    void prune(const QSet<QString>& shownKeys);

    /// Drops everything, for new artwork.
    void clear();

    /// The keys that hold per-key images.
    QSet<QString> keys() const;

    /// Shelf shadow blur radius in points (a shadow's blur radius is twice the Gaussian's standard
    /// deviation).
    static constexpr double shelfShadowBlur = 9;
    static constexpr double shelfShadowStep = 0.5;
    static constexpr double iconShadowTileSize = 64;
    static constexpr double iconShadowBlur = 3;
    static constexpr double iconShadowOffset = -2;
    static constexpr double iconShadowAlpha = 0.38;
    static constexpr double indicatorWidth = 6;
    static constexpr double badgeShadowBlur = 0.14;

private:
    /// The images made from one icon object alone, shared by the entries that show it.
    struct IconImages {
        ImageRef reflection;
        StretchImage shadow;
        std::vector<QImage> levels;
        /// `iconWithShadow` by level width; without the shadow while it is deferred.
        std::map<int, QImage> shadowed;

        /// Keeps the drop shadow, and drops what was drawn without it.
        void setShadow(StretchImage made);
    };

    struct Entry {
        ImageRef source;
        std::shared_ptr<IconImages> images;
        /// Noted for `takeDeferred`, not made yet; by `Blurred`.
        std::array<bool, 2> deferred{};
        QImage tile;
        /// Whether the drop shadow was there when the tile was made.
        bool tileShadowed = false;
        QImage scaledReflection;
        QSize scaledReflectionSize;
    };

    /// The shared images of `icon`: those another entry holds, else new ones.
    static std::shared_ptr<IconImages> sharedImages(const ImageRef& icon);

    /// The picture of the latest shape asked for.
    template <std::size_t N> struct ShapeSlot {
        std::array<double, N> key{};
        StretchImage image;

        /// The picture for `wanted`, made by `make` when the slot holds another shape's.
        template <typename Make> const StretchImage& get(const std::array<double, N>& wanted, Make&& make) {
            if (image.isNull() || key != wanted) {
                key = wanted;
                image = make();
            }
            return image;
        }
    };

    Entry& entry(const QString& key, const ImageRef& icon);
    static const QImage& level(const ImageRef& icon, IconImages& images, double pixels);
    /// Null while the shadow is deferred.
    const StretchImage* iconShadow(const QString& key, Entry& entry);
    /// False, and the image noted, when the limit is reached.
    bool mayBlur(const QString& key, Entry& entry, Blurred kind);
    static StretchImage makeIconShadow(const QImage& icon);
    /// `plain` over the drop shadow `shadow`, or alone without one.
    static QImage overShadow(const QImage& plain, const StretchImage* shadow);

    QHash<QString, Entry> entries_;
    /// By `Blurred`; none without a limit.
    std::optional<std::array<int, 2>> blursLeft_;
    std::vector<Deferred> deferred_;
    QHash<QString, BadgeGlyphs> badges_;
    ShapeSlot<2> shelf_;
    std::array<ShapeSlot<3>, 2> shelfLayers_;
    ShapeSlot<4> indicator_;
    ShapeSlot<1> badgePill_;
};

} // namespace pilvo
