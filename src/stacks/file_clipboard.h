#pragma once

#include <QStringList>

class QClipboard;
class QMimeData;

namespace pilvo {

/// Puts files on the clipboard the way file managers and other programs paste them.
class FileClipboard {
public:
    FileClipboard() = delete;

    /// The clipboard data for `paths` (absolute paths): their file URLs as "text/uri-list", the
    /// file managers' copy list "x-special/gnome-copied-files" ("copy", then one URL a line) and
    /// the paths, one a line, as plain text.
    static QMimeData* mimeData(const QStringList& paths);

    /// Replaces the clipboard's contents with the files at `paths`; does nothing without paths.
    static void copy(const QStringList& paths, QClipboard& clipboard);

    static inline const QString copiedFilesType = QStringLiteral("x-special/gnome-copied-files");
};

} // namespace pilvo
