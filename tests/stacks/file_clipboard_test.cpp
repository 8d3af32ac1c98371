/*
 * Checks that copied paths are offered both as file lists and as plain text, and that an empty
 * list leaves the clipboard alone.
 */
#include "stacks/file_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>
#include <gtest/gtest.h>

namespace pilvo {
namespace {

TEST(FileClipboard, putsTheFilesOnTheClipboardForFileManagersAndText) {
    QClipboard& clipboard = *QGuiApplication::clipboard();
    const QStringList paths{QStringLiteral("/home/ann/Stack/report.pdf"),
                            QStringLiteral("/home/ann/Stack/a b#1 ä.txt")};
    FileClipboard::copy(paths, clipboard);

    const QMimeData* data = clipboard.mimeData();
    ASSERT_NE(data, nullptr);
    // Every entry ends in CRLF, the last one included. Percent encoding turns the space into %20,
    // # into %23 so that it does not start a fragment, and ä into its UTF-8 bytes %C3%A4.
    EXPECT_EQ(
        data->data(QStringLiteral("text/uri-list")),
        QByteArray("file:///home/ann/Stack/report.pdf\r\nfile:///home/ann/Stack/a%20b%231%20%C3%A4.txt\r\n"));
    // This format starts with the operation and has no newline after the last entry.
    EXPECT_EQ(
        data->data(FileClipboard::copiedFilesType),
        QByteArray("copy\nfile:///home/ann/Stack/report.pdf\nfile:///home/ann/Stack/a%20b%231%20%C3%A4.txt"));
    EXPECT_EQ(data->text(), paths.join(QLatin1Char('\n')));
    ASSERT_EQ(data->urls().size(), 2);
    EXPECT_EQ(data->urls().at(1).toLocalFile(), paths.at(1));
}

TEST(FileClipboard, copyingNoFilesKeepsWhatTheClipboardHeld) {
    QClipboard& clipboard = *QGuiApplication::clipboard();
    // The clipboard is shared by the whole application, so the test first puts its own content
    // there.
    clipboard.setText(QStringLiteral("kept"));
    FileClipboard::copy({}, clipboard);
    EXPECT_EQ(clipboard.text(), QStringLiteral("kept"));
}

} // namespace
} // namespace pilvo
