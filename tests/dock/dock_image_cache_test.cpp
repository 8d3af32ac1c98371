#include "dock/dock_image_cache.h"
#include "dock_test_images.h"

#include <gtest/gtest.h>

namespace pilvo {
namespace {

using testing::squareIcon;

TEST(DockImageCacheTest, ReflectionIsMadeOncePerKeyAndIconObject) {
    DockImageCache cache;
    const ImageRef icon = squareIcon(Qt::red);
    const ImageRef first = cache.reflection("a", icon);
    ASSERT_TRUE(first);
    EXPECT_NE(first, icon);
    EXPECT_EQ(cache.reflection("a", icon), first) << "a hit returns the same image object";
    EXPECT_NE(cache.reflection("b", icon), first) << "another key has its own";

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

// Past the limit reflections are noted once and absent until they are brought; one made for an icon
// the entry no longer shows is dropped.
TEST(DockImageCacheTest, ReflectionsPastTheLimitWaitToBeBroughtForTheirIcon) {
    DockImageCache cache;
    const ImageRef mail = squareIcon(Qt::red);
    const ImageRef maps = squareIcon(Qt::blue);
    const ImageRef notes = squareIcon(Qt::green);
    cache.limitReflections(1);
    EXPECT_TRUE(cache.reflection("mail", mail));
    EXPECT_EQ(cache.reflection("maps", maps), nullptr);
    EXPECT_TRUE(cache.reflectionImage("notes", notes, {32, 32}, 32).isNull());
    EXPECT_EQ(cache.reflection("maps", maps), nullptr);
    const std::vector<DockImageCache::DeferredReflection> deferred = cache.takeDeferredReflections();
    ASSERT_EQ(deferred.size(), 2u) << "each is noted once";
    EXPECT_EQ(deferred[0].key, "maps");
    EXPECT_EQ(deferred[0].icon, maps);
    EXPECT_EQ(deferred[1].key, "notes");

    DockImageCache reference;
    const QImage made = *reference.reflection("maps", maps);
    cache.storeReflection("maps", maps, made);
    ASSERT_TRUE(cache.reflection("maps", maps));
    EXPECT_EQ(*cache.reflection("maps", maps), made);

    const ImageRef newNotes = squareIcon(Qt::yellow);
    EXPECT_TRUE(cache.reflection("notes", newNotes)) << "without a limit it is made at once";
    cache.storeReflection("notes", notes, made);
    EXPECT_NE(*cache.reflection("notes", newNotes), made) << "the old icon's reflection is dropped";
}

TEST(DockImageCacheTest, PruneDropsImagesOfKeysThatLeftTheDock) {
    DockImageCache cache;
    const ImageRef icon = squareIcon(Qt::red);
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

    m.iconSize += 0.1;
    EXPECT_EQ(cache.shelfShadow(m, 2).image.cacheKey(), shelf) << "a nudge of the icon size keeps the shadow";
    m.iconSize += 1;
    EXPECT_NE(cache.shelfShadow(m, 2).image.cacheKey(), shelf);
    EXPECT_NE(cache.shelfShadow(m, 1).image.cacheKey(), shelf) << "another backing scale needs its own";

    int made = 0;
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
