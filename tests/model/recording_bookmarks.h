/*
 * Passes bookmark calls on to the real Linux service and notes each as a line of text, so tests
 * can check which calls were made and in what order. Two switches simulate failure.
 */
#pragma once

#include "core/error.h"
#include "platform/linux/bookmarks_linux.h"

#include <QStringList>

namespace pilvo {

// The host's bookmarks with a journal of calls and switches that make them fail.
class RecordingBookmarks final : public BookmarkService {
public:
    QByteArray create(const QString& path) override {
        // Noted before the throw, so failed attempts appear too.
        calls << QStringLiteral("create ") + path;
        if (failCreate) {
            throw Error(QStringLiteral("The bookmark could not be made."));
        }
        return host.create(path);
    }

    ResolvedBookmark resolve(const QByteArray& bookmark) override {
        // The path is known only after resolving, so a resolve that throws leaves no entry.
        const ResolvedBookmark resolved = host.resolve(bookmark);
        calls << QStringLiteral("resolve ") + resolved.path;
        return resolved;
    }

    bool startAccessing(const QString& path) override {
        calls << QStringLiteral("start ") + path;
        // A refused start never reaches the host, whose count stays unchanged.
        return !refuseStart && host.startAccessing(path);
    }

    void stopAccessing(const QString& path) override {
        calls << QStringLiteral("stop ") + path;
        host.stopAccessing(path);
    }

    LinuxBookmarkService host;
    QStringList calls;
    bool failCreate = false;
    bool refuseStart = false;
};

} // namespace pilvo
