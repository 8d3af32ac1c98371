/*
 * Checks what QuickLookContent::read makes of a path and a screen size: a picture fitted into the
 * screen, decoded text, or the plain icon kind. The tests write real files into a temporary folder
 * through the fixture's helpers, which return the path to hand to read. Most cases sit in tables
 * whose rows are run through the same call, and the row's description is printed on failure to
 * tell which one broke.
 */
#include "stacks/preview/quick_look_content.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace pilvo {
namespace {

constexpr QSize screen{1000, 800};

class QuickLookContentTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return QDir(folder.path()).filePath(name); }

    // Saving under a name already used replaces the earlier picture, which lets a table reuse one
    // name. EXPECT_TRUE is needed here because the fatal ASSERT form returns without a value and
    // does not compile in a function that returns one.
    QString image(const QString& name, const QSize& size) const {
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        EXPECT_TRUE(picture.save(path(name)));
        return path(name);
    }

    // The QFile is destroyed on return, which flushes and closes it, so the bytes are on disk
    // before the caller reads the path.
    QString file(const QString& name, const QByteArray& bytes) const {
        QFile out(path(name));
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        return path(name);
    }

    QTemporaryDir folder;
};

TEST_F(QuickLookContentTest, imagesKeepTheirSizeUntilTheyAreFittedIntoTheScreen) {
    const struct {
        const char* description;
        QSize size;
        QSize shown;
    } cases[] = {
        {"a small picture keeps its size", {200, 100}, {200, 100}},
        {"a wide picture is narrowed to the screen, keeping its proportions", {4000, 1000}, {1000, 250}},
        {"a tall picture is lowered to the screen, keeping its proportions", {1000, 4000}, {200, 800}},
        {"a picture exactly the screen's size keeps it", {1000, 800}, {1000, 800}},
    };
    // The smaller of the two ratios decides: 4000x1000 allows 0.25 across and 0.8 down, so it
    // becomes 1000x250. The 200x100 picture could grow but must not.
    for (const auto& row : cases) {
        const QuickLookContent content =
            QuickLookContent::read(image(QStringLiteral("picture.png"), row.size), screen);
        EXPECT_EQ(content.kind, QuickLookContent::Kind::image) << row.description;
        EXPECT_EQ(content.image.size(), row.shown) << row.description;
    }
}

TEST_F(QuickLookContentTest, textFilesAreReadAsTextInTheirEncoding) {
    QStringEncoder utf16(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
    // Naming QByteArray runs the encoding here. The mark stands in front of the bytes, yet the
    // expected text does not contain it.
    const QByteArray utf16Bytes = utf16(QStringLiteral("Grüße\n"));
    const struct {
        const char* description;
        QString name;
        QByteArray bytes;
        QString text;
    } cases[] = {
        {"UTF-8", QStringLiteral("notes.txt"), QByteArray("Grüße, naïve café\n"),
         QStringLiteral("Grüße, naïve café\n")},
        {"UTF-16 with a byte-order mark", QStringLiteral("wide.txt"), utf16Bytes, QStringLiteral("Grüße\n")},
        {"bytes no UTF-8 reads as Latin-1", QStringLiteral("old.txt"), QByteArray("caf\xe9\n"),
         QStringLiteral("café\n")},
        {"source code", QStringLiteral("main.cpp"), QByteArray("int main() {}\n"),
         QStringLiteral("int main() {}\n")},
        {"an empty text file", QStringLiteral("empty.txt"), QByteArray(), QString()},
    };
    // In the Latin-1 row, 0xe9 would open a three-byte UTF-8 sequence, but a line feed follows, so
    // the bytes are not valid UTF-8 and are read one character per byte.
    for (const auto& row : cases) {
        const QuickLookContent content = QuickLookContent::read(file(row.name, row.bytes), screen);
        EXPECT_EQ(content.kind, QuickLookContent::Kind::text) << row.description;
        EXPECT_EQ(content.text, row.text) << row.description;
        EXPECT_FALSE(content.truncated) << row.description;
    }
}

TEST_F(QuickLookContentTest, aLongTextShowsItsBeginningWithoutACutCharacter) {
    // Two-byte characters that straddle the limit: the cut one is dropped, the rest stays UTF-8.
    QByteArray bytes(QuickLookContent::textLimit - 1, 'a');
    // Each é takes two bytes, so the first one starts at offset textLimit - 1: one byte lies
    // within the limit and the other beyond it. That leaves textLimit - 1 letters as the expected
    // text.
    bytes += QByteArray("éééé");
    const QuickLookContent content = QuickLookContent::read(file(QStringLiteral("long.txt"), bytes), screen);
    EXPECT_EQ(content.kind, QuickLookContent::Kind::text);
    EXPECT_TRUE(content.truncated);
    EXPECT_EQ(content.text, QString(QuickLookContent::textLimit - 1, QLatin1Char('a')));
}

TEST_F(QuickLookContentTest, otherThingsShowTheirIcon) {
    // Holds each byte value once, the zero byte included. Latin-1 has a character for any byte, so
    // the fallback used for old.txt must not be reached by content like this.
    QByteArray binary(256, '\0');
    for (int byte = 0; byte < 256; ++byte) {
        binary[byte] = static_cast<char>(byte);
    }
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("Inner")));
    // Opening a pipe for reading would wait for a writer for ever.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path(QStringLiteral("pipe.txt"))).constData(), 0600), 0);
    const struct {
        const char* description;
        QString path;
    } cases[] = {
        {"a binary file", file(QStringLiteral("data.bin"), binary)},
        {"a damaged picture", file(QStringLiteral("broken.png"), QByteArray("\x89PNG not really"))},
        {"a folder", path(QStringLiteral("Inner"))},
        {"a named pipe called like a text file", path(QStringLiteral("pipe.txt"))},
        {"a missing file", path(QStringLiteral("gone.txt"))},
    };
    for (const auto& row : cases) {
        EXPECT_EQ(QuickLookContent::read(row.path, screen).kind, QuickLookContent::Kind::icon)
            << row.description;
    }
}

} // namespace
} // namespace pilvo
