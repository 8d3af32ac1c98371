/*
 * Drives StackThumbnailCache through a fake generator, which records requests and answers only
 * when told to, and a fake workspace that supplies icons. A test asks for images, answers a chosen
 * request by its index, and then runs the event loop once so that the answer reaches the main
 * thread and the completions. What arrived, and in which order, is collected in one list on the
 * fixture. Together the tests pin down sharing, the limit on parallel requests, the fallback to
 * icons, eviction and timeouts.
 */
#include "stacks/stack_thumbnail_cache.h"
#include "support/event_wait.h"
#include "support/fake_thumbnail_generator.h"
#include "support/fake_workspace.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace pilvo {
namespace {

using namespace std::chrono_literals;

// Passing std::nullopt leaves the modification date unset. The default is one fixed time, so two
// calls with the same name describe the same cache key.
StackEntry file(const QString& name, std::optional<qint64> modifiedMilliseconds = 1'700'000'000'000) {
    StackEntry entry;
    entry.url = "/stack/" + name;
    entry.title = name;
    if (modifiedMilliseconds) {
        entry.modificationDate = QDateTime::fromMSecsSinceEpoch(*modifiedMilliseconds, Qt::UTC);
    }
    return entry;
}

StackEntry folder(const QString& name) {
    StackEntry entry = file(name);
    entry.isDirectory = true;
    return entry;
}

QImage picture(QColor colour) {
    QImage image(144, 144, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

class ThumbnailCacheTest : public testing::Test {
protected:
    // Runs the answers that hop to the main thread.
    static void settle() { QCoreApplication::processEvents(); }

    // Records what each completion receives, in order.
    StackThumbnailCache::Completion recorder(const QString& name) {
        // The closure holds a pointer to the fixture and its own copy of the name, so it can run
        // long after the request was made.
        return [this, name](const ImageRef& image) { delivered.emplace_back(name, image); };
    }

    FakeThumbnailGenerator generator;
    FakeWorkspace workspace;
    // Declared after the generator and the workspace because it holds their addresses: members are
    // destroyed in reverse order, so the cache goes first. The 10 s timeout leaves tests that
    // answer by hand ample time.
    std::unique_ptr<StackThumbnailCache> cache = std::make_unique<StackThumbnailCache>(
        StackThumbnailCache::Dependencies{&generator, &workspace, nullptr, 10s});
    std::vector<std::pair<QString, ImageRef>> delivered;
};

TEST_F(ThumbnailCacheTest, KeysKeepTheFractionOfTheModificationTime) {
    // A key is the path, a bar and the seconds since the epoch. 1,700,000,000,250 ms becomes
    // 1700000000.25, so two edits within one second still get different keys, and a missing date
    // counts as 0.0.
    EXPECT_EQ(StackThumbnailCache::key(file("a", std::nullopt)), "/stack/a|0.0");
    EXPECT_EQ(StackThumbnailCache::key(file("a", 1'700'000'000'000)), "/stack/a|1700000000.0");
    EXPECT_EQ(StackThumbnailCache::key(file("a", 1'700'000'000'250)), "/stack/a|1700000000.25");
}

TEST_F(ThumbnailCacheTest, RequestsForOneFileShareOneThumbnailInTheOrderAsked) {
    cache->image(file("a"), recorder("first"));
    cache->image(file("a"), recorder("second"));
    ASSERT_EQ(generator.requestCount(), 1U);
    EXPECT_EQ(generator.request(0).pixelSide, 144);

    ASSERT_TRUE(generator.answer(0, picture(Qt::red)));
    settle();
    ASSERT_EQ(delivered.size(), 2U);
    EXPECT_EQ(delivered[0].first, "first");
    EXPECT_EQ(delivered[1].first, "second");
    EXPECT_EQ(delivered[0].second, delivered[1].second) << "one image object";
    EXPECT_EQ(delivered[0].second->pixel(0, 0), QColor(Qt::red).rgb());

    // There is no settle() after this call, so the check passes only if the completion runs before
    // image() returns.
    cache->image(file("a"), recorder("cached"));
    EXPECT_EQ(delivered.back().second, delivered[0].second) << "answered at once from the cache";
    EXPECT_EQ(generator.requestCount(), 1U);
}

TEST_F(ThumbnailCacheTest, FourRequestsRunAtOnceAndFoldersWaitTheirTurn) {
    for (const char* name : {"1", "2", "3", "4", "5"}) {
        cache->image(file(name), recorder(name));
    }
    cache->image(folder("Sub"), recorder("Sub"));
    EXPECT_EQ(generator.requestCount(), 4U);
    EXPECT_TRUE(delivered.empty()) << "the folder waits behind the fifth file";

    generator.answer(0, picture(Qt::red));
    settle();
    EXPECT_EQ(generator.requestCount(), 5U) << "the fifth file starts";
    // The answered request freed a slot and the fifth file took it at once, so the count is four
    // again and the folder, though now first in line, still has to wait.
    EXPECT_EQ(cache->activeRequests(), 4);
    ASSERT_EQ(delivered.size(), 1U);

    generator.answer(1, picture(Qt::green));
    settle();
    // The second answer delivers file 2 and frees a slot. The folder takes it and is served in the
    // same pass, which makes three deliveries.
    ASSERT_EQ(delivered.size(), 3U);
    EXPECT_EQ(delivered[2].first, "Sub");
    EXPECT_EQ(delivered[2].second, workspace.iconForFile("/stack/Sub", 144)) << "a folder gets its icon";
    EXPECT_EQ(generator.requestCount(), 5U) << "folders make no request";
}

TEST_F(ThumbnailCacheTest, AFolderWithAFreeSlotGetsItsIconBeforeTheCallReturns) {
    cache->image(folder("Sub"), recorder("Sub"));
    ASSERT_EQ(delivered.size(), 1U);
    EXPECT_EQ(generator.requestCount(), 0U);
}

TEST_F(ThumbnailCacheTest, AFailedThumbnailGivesTheIconAndIsNotTriedAgain) {
    const ImageRef icon = makeImageRef(picture(Qt::blue));
    workspace.setIcon("/stack/a", icon);
    cache->image(file("a"), recorder("a"));
    // An empty optional is how the generator reports failure. Unlike a timeout, this outcome is
    // cached: the icon answers the next request for the same key.
    generator.answer(0, std::nullopt);
    settle();
    ASSERT_EQ(delivered.size(), 1U);
    EXPECT_EQ(delivered[0].second, icon);

    cache->image(file("a"), recorder("again"));
    EXPECT_EQ(delivered.back().second, icon);
    EXPECT_EQ(generator.requestCount(), 1U);

    cache->image(file("a", 1'800'000'000'000), recorder("changed"));
    EXPECT_EQ(generator.requestCount(), 2U) << "a changed file is a new key";
}

TEST_F(ThumbnailCacheTest, AtMostThreeHundredPicturesAreKept) {
    cache->image(file("first"), recorder("first"));
    generator.answer(0, picture(Qt::red));
    settle();
    ASSERT_NE(cache->cachedImage(file("first")), nullptr);
    // The first file used request 0, so file i is request i. After the loop 301 pictures have been
    // delivered, one more than the limit, and the earliest has to go.
    for (int i = 1; i <= StackThumbnailCache::countLimit; ++i) {
        cache->image(file(QString::number(i)), recorder("n"));
        generator.answer(static_cast<std::size_t>(i), picture(Qt::green));
        settle();
    }
    EXPECT_EQ(cache->cachedImage(file("first")), nullptr) << "the oldest was evicted";
    EXPECT_NE(cache->cachedImage(file("300")), nullptr);
}

TEST_F(ThumbnailCacheTest, ARequestThatNeverAnswersTimesOutWithTheIconUncachedAndALateAnswerIsDropped) {
    // Replaces the fixture's cache with one that gives up after 50 ms, so that the test can wait
    // for real timeouts.
    cache = std::make_unique<StackThumbnailCache>(
        StackThumbnailCache::Dependencies{&generator, &workspace, nullptr, 50ms});
    for (const char* name : {"1", "2", "3", "4"}) {
        cache->image(file(name), recorder(name));
    }
    cache->image(folder("Sub"), recorder("Sub"));
    ASSERT_EQ(generator.requestCount(), 4U);

    // Five deliveries are expected, the icons of the four stalled files and that of the folder.
    // Polling with a generous limit avoids relying on exact timing.
    ASSERT_TRUE(waitUntil([&] { return delivered.size() == 5; }, 5s)) << "the stalled requests give way";
    EXPECT_EQ(delivered[0].second, workspace.iconForFile("/stack/1", 144));
    EXPECT_EQ(delivered[1].first, "Sub") << "the folder takes the first slot that frees";
    EXPECT_TRUE(generator.request(0).handle->isCancelled()) << "the work under way is cancelled";
    EXPECT_EQ(cache->activeRequests(), 0);
    EXPECT_EQ(cache->cachedImage(file("1")), nullptr) << "the icon is not kept";

    // Calls the stored completion directly, as a generator would that finishes in spite of the
    // cancellation.
    generator.request(0).completion(picture(Qt::red));
    settle();
    EXPECT_EQ(delivered.size(), 5U) << "the late answer is dropped";
    EXPECT_EQ(cache->cachedImage(file("1")), nullptr);

    cache->image(file("1"), recorder("retry"));
    EXPECT_EQ(generator.requestCount(), 5U) << "the next request tries again";
}

} // namespace
} // namespace pilvo
