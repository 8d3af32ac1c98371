/*
 * Checks the pictures StackArtwork draws for folders shown as stacks, and the notifications it
 * posts when one changes. Entries arrive either directly through update or from a background read
 * that preferencesChanged starts for a folder with granted access. Documents have icons in
 * distinct plain colours, so reading a few pixels tells which one lies where. The fixture collects
 * the folder of each notification in posts, which tests both count and wait on. Background results
 * need the event loop, so those tests go through waitUntil.
 */
#include "model/folder_access_store.h"
#include "platform/linux/bookmarks_linux.h"
#include "platform/linux/directory_reader_linux.h"
#include "stacks/stack_artwork.h"
#include "stacks/stack_preferences.h"
#include "stacks/stack_thumbnail_cache.h"
#include "support/event_wait.h"
#include "support/fake_directory_reader.h"
#include "support/fake_preference_service.h"
#include "support/fake_thumbnail_generator.h"
#include "support/fake_workspace.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace pilvo {
namespace {

using namespace std::chrono_literals;

// The two settings differ in the display mode alone, so a test that swaps them changes nothing
// else.
constexpr StackSettings asStack{StackViewMode::automatic, StackSortOrder::name, StackDisplayMode::stack};
constexpr StackSettings asFolder{StackViewMode::automatic, StackSortOrder::name, StackDisplayMode::folder};
// Limit for the summed difference of red, green and blue. The closest two of the colours below,
// green and yellow, differ by 170, so one cannot pass for the other.
constexpr int colourTolerance = 40;

const QColor colours[] = {QColor(220, 30, 30), QColor(30, 200, 30), QColor(30, 30, 220),
                          QColor(200, 200, 30)};

QImage square(QColor colour) {
    QImage image(256, 256, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

// A point of the picture in its own layout: x from the left, y up from the bottom.
QColor at(const ImageRef& picture, int x, int yUp) {
    // Images count rows from the top, so the 512-row picture is flipped: yUp 0 is row 511 and yUp
    // 505 is row 6.
    return picture->pixelColor(x, 511 - yUp);
}

// The alpha check keeps a half-transparent pixel, such as a shadow, from passing as a document.
bool near(QColor a, QColor b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) <=
               colourTolerance &&
           a.alpha() > 240;
}

class StackArtworkTest : public testing::Test {
protected:
    // Gives the first four entries their coloured icons before any artwork is drawn. The
    // observation is kept in a member so that it lasts for the whole test.
    void SetUp() override {
        for (int i = 0; i < 4; ++i) {
            workspace.setIcon(entry(i).url, makeImageRef(square(colours[i])));
        }
        observation = center.observe(StackArtwork::changedNotification, [this](const Notification& note) {
            posts.push_back(note.userInfo.value(StackArtwork::folderKey).toString());
        });
    }

    // The date depends on the index alone, so two calls with the same index give equal entries.
    // The tests that expect no redraw rely on this.
    static StackEntry entry(int index) {
        const QString name = QStringLiteral("doc%1.txt").arg(index);
        return StackEntry{"/stack/" + name,
                          name,
                          false,
                          false,
                          std::nullopt,
                          QDateTime::fromSecsSinceEpoch(1'700'000'000 + index, Qt::UTC),
                          std::nullopt,
                          "Text"};
    }

    static std::vector<StackEntry> entries(int count) {
        std::vector<StackEntry> made;
        for (int i = 0; i < count; ++i) {
            made.push_back(entry(i));
        }
        return made;
    }

    // Without arguments it draws from icons and reads from the fake directories. A second call
    // would destroy the artwork made before and leave its reference dangling.
    StackArtwork& artwork(StackThumbnailCache* thumbnails = nullptr, DirectoryReader* reader = nullptr) {
        made = std::make_unique<StackArtwork>(StackArtwork::Dependencies{
            &preferences, &workspace, reader ? reader : &directories, &folderAccess, thumbnails, &center});
        return *made;
    }

    QTemporaryDir root;
    std::shared_ptr<FakePreferenceDomain> domain =
        std::make_shared<FakePreferenceDomain>("com.quorvalen.Pilvo");
    UserDefaults defaults{domain};
    NotificationCenter center;
    StackPreferences preferences{defaults, QVariantMap(), nullptr, center};
    FolderAccessStore folderAccess{defaults, std::make_shared<LinuxBookmarkService>()};
    FakeWorkspace workspace;
    FakeDirectoryReader directories;
    NotificationCenter::Observation observation;
    std::vector<QString> posts;
    // image returns this very handle when it has no picture, so comparing with it tells the two
    // cases apart. Black is none of the document colours.
    const ImageRef fallback = makeImageRef(square(Qt::black));
    // Declared last and so destroyed first, before the fixture's services it holds pointers to.
    std::unique_ptr<StackArtwork> made;
};

TEST_F(StackArtworkTest, DocumentsAreFannedWithTheFirstOnTop) {
    StackArtwork& stacks = artwork();
    // Points inside the first, second and third document that no earlier one covers.
    const std::array<std::pair<int, int>, 3> uncovered{{{256, 203}, {266, 395}, {248, 420}}};
    // A new folder per count keeps the pictures independent and gives one notification for each.
    for (int count = 1; count <= 3; ++count) {
        const QString folder = QStringLiteral("/folder%1").arg(count);
        stacks.update(folder, entries(count), asStack);
        const ImageRef picture = stacks.image(folder, fallback);
        ASSERT_NE(picture, fallback);
        EXPECT_EQ(picture->size(), QSize(512, 512));
        EXPECT_TRUE(picture->format() == QImage::Format_ARGB32_Premultiplied);
        for (int i = 0; i < 3; ++i) {
            const QColor found = at(picture, uncovered[i].first, uncovered[i].second);
            // With two documents, the first two points show their colours and the third must be
            // almost clear. The limit of 16 leaves room for the faint edge of a shadow.
            if (i < count) {
                EXPECT_TRUE(near(found, colours[i])) << count << " documents, document " << i;
            } else {
                EXPECT_LT(found.alpha(), 16)
                    << count << " documents, nothing where document " << i << " would be";
            }
        }
        EXPECT_EQ(at(picture, 5, 505).alpha(), 0) << "the corners stay transparent";
        EXPECT_GT(at(picture, 256, 25).alpha(), 0) << "the shadow falls below the first document";
        EXPECT_LT(at(picture, 256, 25).alpha(), 128);
    }
    EXPECT_EQ(posts, (std::vector<QString>{"/folder1", "/folder2", "/folder3"}));
}

TEST_F(StackArtworkTest, OnlyAChangeOfTheTopThreeRedrawsAndEachChangePostsOnce) {
    StackArtwork& stacks = artwork();
    stacks.update("/f", entries(3), asStack);
    const ImageRef first = stacks.image("/f", fallback);

    // These entries are built anew but equal the earlier ones, so the comparison has to go by
    // value. Neither this update nor the next may post.
    stacks.update("/f", entries(3), asStack);
    stacks.update("/f", entries(4), asStack);
    EXPECT_EQ(stacks.image("/f", fallback), first) << "a fourth document changes nothing";
    EXPECT_EQ(posts.size(), 1U);

    std::vector<StackEntry> renamed = entries(3);
    renamed[0].title = "renamed";
    stacks.update("/f", renamed, asStack);
    const ImageRef second = stacks.image("/f", fallback);
    EXPECT_NE(second, first);

    std::vector<StackEntry> touched = renamed;
    // One second on the second document is enough: a changed date can mean changed contents under
    // the same name.
    touched[1].modificationDate = touched[1].modificationDate->addSecs(1);
    stacks.update("/f", touched, asStack);
    EXPECT_NE(stacks.image("/f", fallback), second);
    EXPECT_EQ(posts.size(), 3U);
}

TEST_F(StackArtworkTest, FoldersShownAsFoldersAndEmptyStacksKeepTheFallback) {
    StackArtwork& stacks = artwork();
    stacks.update("/f", entries(2), asFolder);
    stacks.update("/empty", {}, asStack);
    EXPECT_EQ(stacks.image("/f", fallback), fallback);
    EXPECT_EQ(stacks.image("/empty", fallback), fallback);
    EXPECT_TRUE(posts.empty());

    // Changing the preference does not draw by itself; preferencesChanged does. No entries are
    // passed, so the picture comes from those the earlier update left behind, even though that
    // update drew nothing.
    preferences.setSettings(asStack, "/f");
    stacks.preferencesChanged("/f");
    EXPECT_NE(stacks.image("/f", fallback), fallback) << "switching to a stack draws from the known entries";
    preferences.setSettings(asFolder, "/f");
    stacks.preferencesChanged("/f");
    EXPECT_EQ(stacks.image("/f", fallback), fallback);
    EXPECT_EQ(posts, (std::vector<QString>{"/f", "/f"})) << "a picture going away is a change too";
}

TEST_F(StackArtworkTest, OnlyFoldersWhoseAccessWasGrantedAreReadInTheBackground) {
    const QString granted = root.filePath("Granted");
    const QString other = root.filePath("Other");
    ASSERT_TRUE(QDir().mkpath(granted) && QDir().mkpath(other));
    // Both folders get the same settings and one document each, so the remembered access is the
    // sole difference between them.
    folderAccess.remember(granted);
    for (const QString& folder : {granted, other}) {
        preferences.setSettings(asStack, folder);
        directories.setItems(folder, {{folder + "/doc0.txt", "doc0.txt", DirectoryItemAttributes{}}});
    }
    StackArtwork& stacks = artwork();

    stacks.preferencesChanged(other);
    EXPECT_FALSE(stacks.isLoading(other));
    stacks.preferencesChanged(granted);
    EXPECT_TRUE(stacks.isLoading(granted)) << "no record yet: read in the background";
    EXPECT_TRUE(posts.empty()) << "a record without a picture posts nothing";

    ASSERT_TRUE(waitUntil([&] { return !posts.empty(); }));
    EXPECT_EQ(posts, std::vector<QString>{granted});
    EXPECT_NE(stacks.image(granted, fallback), fallback);
    EXPECT_EQ(stacks.image(other, fallback), fallback);
    // One listing in all: the other folder was never read, neither when its preference changed nor
    // when its image was asked for.
    EXPECT_EQ(directories.listCalls(), 1);
}

TEST_F(StackArtworkTest, AnUpdateWhileABackgroundReadRunsWinsAndTheLateReadIsDropped) {
    const QString folder = root.filePath("Granted");
    ASSERT_TRUE(QDir().mkpath(folder));
    folderAccess.remember(folder);
    preferences.setSettings(asStack, folder);
    directories.setItems(folder, {{folder + "/late.txt", "late.txt", DirectoryItemAttributes{}}});
    StackArtwork& stacks = artwork();
    directories.hold();
    stacks.preferencesChanged(folder);
    // Makes sure that the listing is under way and held before update arrives. Otherwise the
    // update could come first and there would be no late answer to drop.
    ASSERT_TRUE(waitUntil([&] { return directories.listCalls() == 1; }));

    // Two coloured documents look nothing like the single late.txt, so a late result that got
    // through would replace the picture. The update also ends the loading state at once, without
    // waiting for the read.
    stacks.update(folder, entries(2), asStack);
    const ImageRef opened = stacks.image(folder, fallback);
    EXPECT_FALSE(stacks.isLoading(folder));
    directories.release();
    // The read's answer has nothing to show for itself when dropped; give it time to arrive.
    (void)waitUntil([] { return false; }, 300ms);
    EXPECT_EQ(stacks.image(folder, fallback), opened);
    EXPECT_EQ(posts.size(), 1U) << "the late result drew nothing";
}

TEST_F(StackArtworkTest, ThumbnailsReplaceIconsWhenTheyArrive) {
    FakeThumbnailGenerator generator;
    StackThumbnailCache thumbnails({&generator, &workspace, nullptr, 10s});
    StackArtwork& stacks = artwork(&thumbnails);
    stacks.update("/f", entries(1), asStack);
    EXPECT_TRUE(near(at(stacks.image("/f", fallback), 256, 203), colours[0])) << "the icon first";
    ASSERT_EQ(generator.requestCount(), 1U);

    // Answers the one request that the first drawing made. The second notification marks the
    // redraw, which must take the thumbnail from the cache: the request count stays at one.
    generator.answer(0, square(Qt::white));
    ASSERT_TRUE(waitUntil([&] { return posts.size() == 2; }));
    EXPECT_TRUE(near(at(stacks.image("/f", fallback), 256, 203), Qt::white));
    EXPECT_EQ(generator.requestCount(), 1U);
}

TEST_F(StackArtworkTest, AWatchedFolderIsReadAgainWhenItsContentsChange) {
    const QString folder = root.filePath("Watched");
    ASSERT_TRUE(QDir().mkpath(folder));
    // The temporary QFile closes at the end of the statement and leaves an empty file behind.
    QFile(folder + "/b.txt").open(QIODevice::WriteOnly);
    folderAccess.remember(folder);
    preferences.setSettings(asStack, folder);
    // The real reader, since the test depends on changes in the file system being noticed.
    LinuxDirectoryReader reader;
    StackArtwork& stacks = artwork(nullptr, &reader);
    stacks.preferencesChanged(folder);
    ASSERT_TRUE(waitUntil([&] { return posts.size() == 1; }));
    const ImageRef before = stacks.image(folder, fallback);

    // Sorted by name, a.txt goes in front of b.txt and becomes the top document, so the picture
    // has to change. No call is made on the artwork here; the second notification comes from the
    // watching alone.
    QFile(folder + "/a.txt").open(QIODevice::WriteOnly);
    ASSERT_TRUE(waitUntil([&] { return posts.size() == 2; })) << "the new first document is drawn";
    EXPECT_NE(stacks.image(folder, fallback), before);
}

} // namespace
} // namespace pilvo
