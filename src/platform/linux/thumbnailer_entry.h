#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace pilvo {

/// One desktop thumbnailer, as a ".thumbnailer" file describes it: the program to run, with
/// which arguments, for which MIME types.
struct ThumbnailerEntry {
    /// The program's path, found on PATH when the file names it without a folder.
    QString executable;
    /// The command line after the program, split as a desktop entry's Exec key is split, field
    /// codes not yet substituted.
    QStringList argumentTemplates;
    QStringList mimeTypes;

    /// The entry in the ".thumbnailer" file at `path`; none when it cannot be read, lacks a
    /// command or MIME types, or its program (or TryExec program) cannot be found.
    static std::optional<ThumbnailerEntry> read(const QString& path);

    /// The arguments with %u (the file's URI), %i (its path), %o (the output path), %s (the size)
    /// and %% substituted inside each argument; the values never split or join arguments, and no
    /// shell ever sees them. Unknown field codes are dropped.
    QStringList arguments(const QString& uri, const QString& input, const QString& output, int size) const;
};

} // namespace pilvo
