#pragma once

#include <QImage>
#include <QSize>
#include <QString>

namespace pilvo {

/// What the preview window shows of one file: the picture of an image file, the text of a text
/// file, or, for anything else, nothing of its own (the window then shows the file's icon, name
/// and kind). Read off the main thread.
struct QuickLookContent {
    enum class Kind { icon, image, text };

    Kind kind = Kind::icon;
    /// An image file's picture, upright, scaled down to fit the size it was read for.
    QImage image;
    /// A text file's text, at most `textLimit` bytes of it.
    QString text;
    /// The text file is longer than the text shown.
    bool truncated = false;

    /// The most of a text file that is read.
    static constexpr qint64 textLimit = 512 * 1024;

    /// Reads the file at `path`; an image is scaled down, keeping its proportions, to fit `fit`
    /// (never up). A file that cannot be read gives the icon kind.
    static QuickLookContent read(const QString& path, const QSize& fit);
};

} // namespace pilvo
