/*
 * Checks which images the dock's cache shares, remakes, postpones and drops. Images belong to a
 * key and to the icon object shown under it; those made from the icon alone are shared between
 * caches. With a blur limit set, what lies past it is only noted: takeDeferred() hands over the
 * notes and lifts the limit, make() does the work, and store() puts the result back if the key
 * still shows that icon. Comparing refs or cacheKey() tells objects apart, while comparing the
 * images themselves compares pixels.
 */
#include "dock/dock_image_cache.h"
#include "dock_test_images.h"
#include "support/qt_printing.h"

#include <gtest/gtest.h>

namespace pilvo {
namespace {

using testing::squareIcon;

// Another object with the same pixels: caches share nothing with it.
ImageRef copyOf(const ImageRef& icon) {
    return makeImageRef(*icon);
}

TEST(DockImageCacheTest, ReflectionIsMadeOncePerKeyAndIconObject) {
    DockImageCache cache;
    const ImageRef icon = squareIcon(Qt::red);
    const ImageRef first = cache.reflection("a", icon);
    ASSERT_TRUE(first);
    EXPECT_NE(first, icon);
    EXPECT_EQ(cache.reflection("a", icon), first) << "a hit returns the same image object";
    EXPECT_EQ(cache.reflection("b", icon), first) << "another key showing the same icon object shares it";

    const ImageRef samePixels = squareIcon(Qt::red);
    const ImageRef replaced = cache.reflection("a", samePixels);
    EXPECT_NE(replaced, first) << "a new icon object gets a new reflection even with equal pixels";
    EXPECT_EQ(cache.reflection("a", samePixels), replaced);
}

TEST(DockImageCacheTest, IconWithoutPixelsIsItsOwnReflectionAndIsNotCached) {
    DockImageCache cache;
    const ImageRef empty = makeImageRef(QImage());
    EXPECT_EQ(cache.reflection("a", empty), empty);
    EXPECT_EQ(cache.reflection("b", nullptr), nullptr);
    EXPECT_TRUE(cache.keys().isEmpty());
    EXPECT_TRUE(cache.iconWithShadow("a", empty, 64).isNull());
}

// Past the limit, blurred images are noted once and left out until they are brought: a reflection
// is absent, an icon is drawn without its shadow. What is brought is what the cache would have made;
// an image made for an icon the entry no longer shows is dropped.
TEST(DockImageCacheTest, BlurredImagesPastTheLimitWaitToBeBroughtForTheirIcon) {
    using Blurred = DockImageCache::Blurred;
    DockImageCache cache;
    DockImageCache reference; // works on copies of the icons, so that it shares nothing
    const ImageRef mail = squareIcon(Qt::red, 64);
    const ImageRef maps = squareIcon(Qt::blue, 64);
    const ImageRef notes = squareIcon(Qt::green, 64);
    // The limit of 1 is enough for both the reflection and the shadow of mail, while maps gets
    // neither and notes gets no reflection. The second request for maps must not note it again.
    cache.limitBlurring(1);
    EXPECT_TRUE(cache.reflection("mail", mail));
    EXPECT_EQ(cache.reflection("maps", maps), nullptr);
    EXPECT_TRUE(cache.reflectionImage("notes", notes, {32, 32}, 32).isNull());
    EXPECT_EQ(cache.reflection("maps", maps), nullptr);
    EXPECT_EQ(cache.iconWithShadow("mail", mail, 64), reference.iconWithShadow("mail", copyOf(mail), 64));
    // One copy serves the three comparisons below, so the reference sees a single icon object; a
    // copy per call would count as a new icon each time.
    const ImageRef mapsCopy = copyOf(maps);
    const QImage withoutShadow = cache.iconWithShadow("maps", maps, 64);
    EXPECT_NE(withoutShadow, reference.iconWithShadow("maps", mapsCopy, 64));
    std::vector<DockImageCache::Deferred> deferred = cache.takeDeferred();
    QStringList noted;
    // Notes come in the order of the first requests. They are read here, before the loop further
    // down moves them into make().
    for (const DockImageCache::Deferred& image : deferred) {
        noted << image.key + (image.kind == Blurred::reflection ? " reflection" : " shadow");
    }
    EXPECT_EQ(noted, (QStringList{"maps reflection", "notes reflection", "maps shadow"})) << "each once";
    EXPECT_EQ(deferred[0].icon, maps);

    // Replaces the icon while its old reflection is still awaited, so the green icon's image
    // arrives for an entry that now shows the yellow one.
    const ImageRef newNotes = squareIcon(Qt::yellow, 64);
    EXPECT_TRUE(cache.reflection("notes", newNotes)) << "without a limit it is made at once";
    for (DockImageCache::Deferred& image : deferred) {
        cache.store(DockImageCache::make(std::move(image)));
    }
    // Stops the test if nothing was brought, since the next line dereferences the result.
    ASSERT_TRUE(cache.reflection("maps", maps));
    EXPECT_EQ(*cache.reflection("maps", maps), *reference.reflection("maps", mapsCopy));
    EXPECT_EQ(cache.iconWithShadow("maps", maps, 64), reference.iconWithShadow("maps", mapsCopy, 64));
    EXPECT_EQ(*cache.reflection("notes", newNotes), *reference.reflection("notes", copyOf(newNotes)))
        << "the old icon's reflection is dropped";
}

// The docks of two screens show the same icon objects: what is made from an icon alone is made once.
TEST(DockImageCacheTest, CachesShowingOneIconObjectShareWhatIsMadeFromIt) {
    DockImageCache left;
    DockImageCache right;
    const ImageRef icon = squareIcon(Qt::red, 64);
    const ImageRef reflection = left.reflection("mail", icon);
    EXPECT_EQ(right.reflection("mail", icon), reflection);
    // QImage's == compares pixels, so equal images made twice would pass it; equal cache keys show
    // that both caches hold the same image data.
    EXPECT_EQ(right.iconWithShadow("mail", icon, 64).cacheKey(),
              left.iconWithShadow("mail", icon, 64).cacheKey());
    EXPECT_EQ(right.iconForWidth("mail", icon, 128).cacheKey(),
              left.iconForWidth("mail", icon, 128).cacheKey());
    EXPECT_NE(right.reflection("mail", copyOf(icon)), reflection) << "equal pixels in another object";

    // The local ref still holds the old reflection. That alone must not bring it back, and it also
    // keeps a new image from turning up at the same address and looking equal.
    left.clear();
    right.clear();
    EXPECT_NE(left.reflection("mail", icon), reflection) << "made again once no cache shows the icon";
}

// A drop shadow a cache had to wait for may come from its worker, or be made meanwhile for another
// size or by another cache; either way, icons and tiles drawn without it are drawn again with it.
TEST(DockImageCacheTest, ADropShadowThatArrivesReplacesWhatWasDrawnWithoutIt) {
    enum class Arrival { broughtFromTheWorker, madeForAnotherSize, madeByAnotherCache };
    const struct {
        const char* name;
        Arrival arrival;
    } cases[] = {{"the shadow brought from the worker", Arrival::broughtFromTheWorker},
                 {"the shadow made at once for a larger size", Arrival::madeForAnotherSize},
                 {"the shadow made by the dock of another screen", Arrival::madeByAnotherCache}};
    const ImageRef icon = squareIcon(Qt::red, 64);
    DockImageCache reference;
    // Made from a copy: the reference lives through the loop, and a shadow it made from this very
    // icon object would be shared with the waiting cache, leaving it nothing to wait for.
    const QImage shadowed = reference.iconWithShadow("mail", copyOf(icon), 64);
    for (const auto& c : cases) {
        // New caches for each row, since the rows share one icon object and a cache left from an
        // earlier row would already offer its shadow.
        DockImageCache waiting;
        DockImageCache other;
        waiting.limitBlurring(0);
        int tilesMade = 0;
        const auto tile = [&] {
            ++tilesMade;
            return waiting.iconWithShadow("mail", icon, 64);
        };
        waiting.tileImage("mail", icon, {64, 64}, tile);
        EXPECT_NE(waiting.iconWithShadow("mail", icon, 64), shadowed) << c.name;
        std::vector<DockImageCache::Deferred> deferred = waiting.takeDeferred();
        // The tile and the icon asked for the same shadow, which is noted once. A wrong count must
        // stop the test here, as the first case reads deferred[0].
        ASSERT_EQ(deferred.size(), 1U) << c.name;

        switch (c.arrival) {
        case Arrival::broughtFromTheWorker:
            waiting.store(DockImageCache::make(std::move(deferred[0])));
            break;
        case Arrival::madeForAnotherSize:
            // takeDeferred() has lifted the limit of 0, so this call blurs at once, and the shadow
            // it makes then serves size 64 too.
            waiting.iconWithShadow("mail", icon, 128);
            break;
        case Arrival::madeByAnotherCache:
            other.iconWithShadow("mail", icon, 128);
            break;
        }
        EXPECT_EQ(waiting.iconWithShadow("mail", icon, 64), shadowed) << c.name;
        EXPECT_EQ(waiting.tileImage("mail", icon, {64, 64}, tile), shadowed) << c.name;
        // Once without the shadow and once with it: the arrival must also drop the finished tile,
        // or the old picture would come back and the count stay at 1.
        EXPECT_EQ(tilesMade, 2) << c.name;
    }
}

TEST(DockImageCacheTest, PruneDropsImagesOfKeysThatLeftTheDock) {
    DockImageCache cache;
    const ImageRef icon = squareIcon(Qt::red);
    // Reflections, a scaled icon and badge glyphs are entered under different keys, so pruning has
    // to reach each kind. window-1 shares its reflection with app, and dropping the one must leave
    // the other in place. trash has no images, so listing it must not add it to the keys.
    const ImageRef kept = cache.reflection("app", icon);
    cache.reflection("window-1", icon);
    cache.iconForWidth("window-2", icon, 64);
    cache.badgeGlyphs("mail", "3");

    cache.prune({"app", "trash"});

    EXPECT_EQ(cache.keys(), QSet<QString>{"app"});
    EXPECT_EQ(cache.reflection("app", icon), kept) << "shown keys keep their images";
}

TEST(DockImageCacheTest, ClearDropsEverything) {
    DockImageCache cache;
    const ImageRef icon = squareIcon(Qt::red);
    const ImageRef before = cache.reflection("app", icon);
    cache.clear();
    EXPECT_TRUE(cache.keys().isEmpty());
    EXPECT_NE(cache.reflection("app", icon), before);
}

TEST(DockImageCacheTest, IconForWidthIsTheSmallestHalvingStillWideEnough) {
    DockImageCache cache;
    const ImageRef icon = squareIcon(Qt::red);
    // The icon is 512 wide, so the widths on offer are 512, 256, 128 and so on down to 1. For 129
    // the 128 is too narrow and 256 is taken; 10 passes over 8 and takes 16; 900 gets 512, as
    // nothing is enlarged.
    const struct {
        double pixels;
        int expectedWidth;
    } cases[] = {{112, 128}, {128, 128}, {129, 256}, {300, 512}, {512, 512}, {900, 512}, {10, 16}, {0.5, 1}};
    for (const auto& c : cases) {
        EXPECT_EQ(cache.iconForWidth("app", icon, c.pixels).width(), c.expectedWidth) << c.pixels;
    }
    EXPECT_EQ(cache.iconForWidth("app", icon, 512).cacheKey(), icon->cacheKey()) << "full size is the icon";
}

TEST(DockImageCacheTest, ShapeShadowsAreReusedAcrossFrames) {
    DockImageCache cache;
    DockLayout::Metrics m = DockLayout::metrics({Rect(0, DockLayout::iconBottom(56), 56, 56)});
    const qint64 shelf = cache.shelfShadow(m, 2).image.cacheKey();
    const qint64 glow = cache.indicatorGlow(2.5, 6, Qt::white, 2).image.cacheKey();
    const qint64 badge = cache.badgeShadow(2).image.cacheKey();
    EXPECT_EQ(cache.shelfShadow(m, 2).image.cacheKey(), shelf);
    EXPECT_EQ(cache.indicatorGlow(2.5, 6, Qt::white, 2).image.cacheKey(), glow);
    EXPECT_EQ(cache.badgeShadow(2).image.cacheKey(), badge);

    // The steps add up: 56.1 still finds the shadow made for 56, while 57.1 does not.
    m.iconSize += 0.1;
    EXPECT_EQ(cache.shelfShadow(m, 2).image.cacheKey(), shelf) << "a nudge of the icon size keeps the shadow";
    m.iconSize += 1;
    EXPECT_NE(cache.shelfShadow(m, 2).image.cacheKey(), shelf);
    EXPECT_NE(cache.shelfShadow(m, 1).image.cacheKey(), shelf) << "another backing scale needs its own";

    int made = 0;
    // What is drawn does not matter here, only how often it is asked for.
    const auto make = [&] {
        ++made;
        return cache.badgeShadow(1);
    };
    cache.shelfPicture(DockImageCache::ShelfLayer::back, {56, 0, 2}, make);
    cache.shelfPicture(DockImageCache::ShelfLayer::back, {56, 0, 2}, make);
    EXPECT_EQ(made, 1) << "the shelf's back is drawn once for one shape";
    cache.shelfPicture(DockImageCache::ShelfLayer::back, {56, 1, 2}, make);
    EXPECT_EQ(made, 2);
}

} // namespace
} // namespace pilvo
