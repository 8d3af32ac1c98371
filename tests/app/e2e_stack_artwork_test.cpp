#include "app/dock_session_fixture.h"
#include "model/folder_access_store.h"
#include "platform/linux/bookmarks_linux.h"
#include "platform/property_list.h"
#include "support/event_wait.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <cstdio>
#include <gtest/gtest.h>

namespace pilvo {
namespace {

// Colours nothing else on the screen has: the first document before and after it is replaced.
const QColor firstColour(200, 0, 200);
const QColor replacedColour(0, 190, 210);
const QColor otherColours[] = {QColor(230, 200, 0), QColor(20, 20, 230)};
constexpr int colourTolerance = 30;
// Under this many pixels of a colour the document counts as not drawn.
constexpr int drawnPixels = 150;

void writePicture(const QString& path, QColor colour) {
    QImage picture(256, 256, QImage::Format_RGB32);
    picture.fill(colour);
    ASSERT_TRUE(picture.save(path, "PNG"));
}

class StackArtworkSession : public DockSessionTest {
protected:
    void SetUp() override {
        DockSessionTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        const std::vector<QRect> screens = monitors();
        ASSERT_FALSE(screens.empty());
        band_ = dockBand(screens[0]);
        layOutHome();
    }

    // A pinned folder shown as a stack, holding three pictures, whose access was granted before.
    void layOutHome() {
        folder_ = home_.filePath(QStringLiteral("Pictures"));
        ASSERT_TRUE(QDir().mkpath(folder_));
        writePicture(folder_ + QStringLiteral("/a.png"), firstColour);
        writePicture(folder_ + QStringLiteral("/b.png"), otherColours[0]);
        writePicture(folder_ + QStringLiteral("/c.png"), otherColours[1]);
        const QVariantMap tile{{QStringLiteral("tile-data"),
                                QVariantMap{{QStringLiteral("file-data"),
                                             QVariantMap{{QStringLiteral("_CFURLString"), folder_}}},
                                            {QStringLiteral("displayas"), qlonglong(0)}}}};
        writeDomain(QStringLiteral("com.apple.dock"),
                    {{QStringLiteral("persistent-others"), QVariantList{tile}}});
    }

    void startWithGrantedFolder() {
        const QVariantMap bookmarks{{folder_, LinuxBookmarkService().create(folder_)}};
        startDock({{FolderAccessStore::bookmarksKey, PropertyList::encodeBinary(bookmarks)}});
    }

    int pixelsOf(QColor colour) const { return colourPixels(band_, colour, colourTolerance).pixels; }

    QString folder_;
    QRect band_;
};

TEST_F(StackArtworkSession, AStackTileShowsItsDocumentsAndFollowsAReplacedOne) {
    startWithGrantedFolder();
    ASSERT_TRUE(waitUntil([&] { return pixelsOf(firstColour) >= drawnPixels; }, changeDeadline))
        << "the tile shows the composed documents, not the folder icon\n"
        << errors_.toStdString();
    EXPECT_GE(pixelsOf(otherColours[0]) + pixelsOf(otherColours[1]), 1) << "the others peek out behind it";

    // Replaced the way editors save: a new file renamed over the old one.
    const QString replacement = folder_ + QStringLiteral("/.a.png.new");
    writePicture(replacement, replacedColour);
    ASSERT_TRUE(std::rename(replacement.toUtf8().constData(),
                            (folder_ + QStringLiteral("/a.png")).toUtf8().constData()) == 0);
    QElapsedTimer elapsed;
    elapsed.start();
    // The deadline only stops a broken test; how soon the tile changes is recorded, not asserted.
    EXPECT_TRUE(waitUntil([&] { return pixelsOf(replacedColour) >= drawnPixels; }, changeDeadline))
        << "after " << elapsed.elapsed() << " ms\n"
        << errors_.toStdString();
    RecordProperty("replacementMilliseconds", static_cast<int>(elapsed.elapsed()));
    EXPECT_LT(pixelsOf(firstColour), drawnPixels);
}

} // namespace
} // namespace pilvo
