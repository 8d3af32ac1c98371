#pragma once

#include "core/notification_center.h"
#include "platform/directory_reader.h"
#include "platform/image.h"
#include "platform/workspace.h"
#include "stacks/stack_entry.h"
#include "stacks/stack_settings.h"

#include <QFileSystemWatcher>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QThreadPool>
#include <QTimer>
#include <QUuid>
#include <optional>
#include <vector>

namespace pilvo {

class FolderAccessStore;
class StackPreferences;
class StackThumbnailCache;

/// The dock tile pictures of folders shown as stacks: their first three documents fanned on a
/// 512-point canvas. A picture is drawn again only when the display mode or the URL, title,
/// modification time or kind of one of those documents changed; each new picture is posted as
/// `changedNotification`. Folders are read in the background only when their access was granted
/// before; a folder read that way is watched, and read again when its contents change. Documents
/// are drawn with their thumbnails once the thumbnail cache has them, else with their workspace
/// icons. Main thread only. Records are kept per folder path as the caller passes it.
class StackArtwork : public QObject {
    Q_OBJECT

public:
    struct Dependencies {
        StackPreferences* preferences = nullptr;
        Workspace* workspace = nullptr;
        DirectoryReader* directories = nullptr;
        /// Grants for background reads; null: folders are never read in the background.
        FolderAccessStore* folderAccess = nullptr;
        /// Thumbnails of the documents; null draws workspace icons only.
        StackThumbnailCache* thumbnails = nullptr;
        NotificationCenter* center = nullptr;
    };

    explicit StackArtwork(Dependencies dependencies);
    ~StackArtwork() override;

    /// The folder's picture, or `fallback` when there is none. Starts no work.
    ImageRef image(const QString& folder, const ImageRef& fallback) const;

    /// Takes a folder's entries (sorted by `settings.sortOrder`) and settings, draws the picture
    /// again when its documents or display mode changed, and posts when the picture changed. A
    /// background read still under way for the folder is superseded.
    void update(const QString& folder, std::vector<StackEntry> entries, const StackSettings& settings);

    /// Brings the folder's picture in line with its current settings, and reads the folder in the
    /// background when it shows as a stack, nothing is known of its contents and access to it was
    /// granted before.
    void preferencesChanged(const QString& folder);

    /// True while a background read of `folder` is under way.
    bool isLoading(const QString& folder) const { return pendingLoads_.contains(folder); }

    static inline const QString changedNotification = QStringLiteral("PilvoStackArtworkChanged");
    static inline const QString folderKey = QStringLiteral("folderURL");

    /// How long a watched folder is left to settle before it is read again.
    static constexpr int settleMilliseconds = 150;

private:
    struct DocumentStamp {
        QString url;
        QString title;
        std::optional<QDateTime> modificationDate;
        QString kind;
        friend bool operator==(const DocumentStamp&, const DocumentStamp&) = default;
    };
    struct Signature {
        StackDisplayMode displayMode = StackDisplayMode::folder;
        std::vector<DocumentStamp> documents;
        friend bool operator==(const Signature&, const Signature&) = default;
    };
    struct CachedFolder {
        std::vector<StackEntry> entries;
        StackSettings settings;
        Signature signature;
        ImageRef artwork;
    };
    enum class Reason { firstRead, contentsChanged };

    ImageRef render(const std::vector<StackEntry>& top, const QString& folderKey);
    ImageRef documentPicture(const StackEntry& entry, const QString& folderKey, std::size_t index);
    void redraw(const QString& folder);
    void load(const QString& folder, const StackSettings& settings, Reason reason);
    void loaded(const QString& folder, const QUuid& token, std::optional<std::vector<StackEntry>> entries);
    void watch(const QString& folder);
    void folderChanged(const QString& folder);
    void readChangedFolders();

    Dependencies dependencies_;
    QHash<QString, CachedFolder> cache_;
    QHash<QString, QUuid> pendingLoads_;
    /// Thumbnails already asked for, so that a picture that cannot be had is asked for once.
    QSet<QString> thumbnailsAsked_;
    QSet<QString> watched_;
    QSet<QString> changedFolders_;
    QFileSystemWatcher watcher_;
    QTimer settleTimer_;
    QThreadPool pool_;
};

} // namespace pilvo
