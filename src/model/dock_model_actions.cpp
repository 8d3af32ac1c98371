/*
 * Carries out what the user does to a tile: opening it, dropping files on it, hiding an
 * application, emptying the Trash. Requests go to the services in dependencies_, and failures are
 * reported through showAlert(). Work that finishes later holds only a weak pointer to self_, so an
 * answer that arrives after the model is gone does nothing. Operations that change files, the
 * Trash or an application's visibility end in refresh(), so the tiles follow.
 */
#include "core/logger.h"
#include "model/dock_model.h"
#include "model/folder_access_lease.h"
#include "model/folder_access_store.h"
#include "platform/file_system.h"

#include <QDir>

namespace pilvo {

namespace {

const Logger& logger() {
    static const Logger instance(programSubsystem, QStringLiteral("model"));
    return instance;
}

// Fits an action title into the middle of a sentence: “Open Notes” becomes “open Notes”, which
// present() puts after “Couldn’t ”. Only the first character changes, so names keep their
// capitals.
QString withLowerFirst(const QString& text) {
    return text.isEmpty() ? text : text.left(1).toLower() + text.mid(1);
}

QString joinedPath(const QString& folder, const QString& name) {
    return QDir(folder).filePath(name);
}

} // namespace

// The item may be one of `items()`, which a workspace notification during the call replaces.
void DockModel::activate(const DockItem& given) {
    const DockItem item = given;
    if (item.kind != DockItem::Kind::application) {
        if (!dependencies_.workspace->open(QUrl::fromLocalFile(item.url))) {
            showAlert({Alert::Style::warning, QStringLiteral("Couldn’t open ") + item.title,
                       QStringLiteral("The item may have been moved, deleted, or become unavailable.")});
        }
        return;
    }
    Workspace& workspace = *dependencies_.workspace;
    // The hidden flag is the one stored when the item was built, not a new query as in
    // toggleHidden().
    if (const auto& running = item.runningApplication) {
        if (running->isHidden) {
            workspace.unhideApplication(running->processIdentifier);
        }
        workspace.activateApplication(running->processIdentifier);
    }
    workspace.openApplication(item.url, {}, presentingFailure(QStringLiteral("Open ") + item.title));
}

void DockModel::open(const std::vector<QUrl>& urls, const DockItem& given, bool copyFiles) {
    // transferFiles() takes the folder path by reference, so this copy must last for the whole
    // call, even if a refresh replaces items().
    const DockItem item = given;
    if (urls.empty()) {
        return;
    }
    switch (item.kind) {
    case DockItem::Kind::application:
        dependencies_.workspace->openApplication(
            item.url, urls, presentingFailure(QStringLiteral("Open with ") + item.title));
        break;
    case DockItem::Kind::folder:
        transferFiles(urls, item.url, copyFiles);
        break;
    case DockItem::Kind::file:
        if (dependencies_.alerts) {
            dependencies_.alerts->beep();
        }
        break;
    case DockItem::Kind::trash: {
        QStringList paths;
        for (const QUrl& url : urls) {
            if (url.isLocalFile()) {
                paths.append(url.toLocalFile());
            }
        }
        if (paths.isEmpty()) {
            return;
        }
        // self_ holds a pointer to the model, so the locked value is dereferenced once more to
        // reach it. The refresh follows success and failure alike.
        dependencies_.workspace->recycle(paths, [weak = std::weak_ptr(self_)](std::optional<Error> error) {
            if (const auto model = weak.lock()) {
                if (error) {
                    (*model)->present(*error, QStringLiteral("Move to Trash"));
                }
                (*model)->refresh();
            }
        });
        break;
    }
    }
}

// Handles the files one at a time, so an Error from one does not stop the rest; the failures are
// gathered into a single alert. URLs that are not local are passed over silently.
void DockModel::transferFiles(const std::vector<QUrl>& urls, const QString& folder, bool copying) {
    QStringList failures;
    for (const QUrl& url : urls) {
        if (!url.isLocalFile()) {
            continue;
        }
        const QString source = url.toLocalFile();
        const QString name = FileSystem::displayName(source);
        // A file dropped on the folder it already lies in is skipped, when copying too: for
        // /a/b.txt named b.txt and the folder /a, both sides are /a/b.txt.
        if (FileSystem::standardPath(source) == FileSystem::standardPath(joinedPath(folder, name))) {
            continue;
        }
        try {
            transferFile(source, folder, copying);
        } catch (const Error& error) {
            failures.append(name + QStringLiteral(": ") + error.message());
        }
    }
    if (!failures.isEmpty()) {
        showAlert({Alert::Style::warning,
                   QStringLiteral("Some items couldn’t be ") +
                       (copying ? QStringLiteral("copied") : QStringLiteral("moved")),
                   failures.join(QStringLiteral("\n\n"))});
    }
    refresh();
}

// The lease lives only for this one transfer, which ends the access it started.
void DockModel::transferFile(const QString& source, const QString& folder, bool copying) {
    std::shared_ptr<FolderAccessLease> lease;
    if (dependencies_.folderAccess) {
        lease = dependencies_.folderAccess->lease(folder);
    }
    // Reached without a store, or when the store has no lease for this folder; from here on lease
    // is set.
    if (!lease) {
        lease = std::make_shared<FolderAccessLease>(folder);
    }
    // Caught in transferFiles(), which lists it beside the file's name.
    if (!dependencies_.files) {
        throw Error(QStringLiteral("Files can’t be copied or moved here."));
    }
    const QString destination = joinedPath(lease->url(), FileSystem::displayName(source));
    if (copying) {
        dependencies_.files->copyItem(source, destination);
    } else {
        dependencies_.files->moveItem(source, destination);
    }
}

void DockModel::emptyTrash() {
    const int answer = showAlert({Alert::Style::warning,
                                  QStringLiteral("Permanently erase the items in the Trash?"),
                                  QStringLiteral("You can’t undo this action. Finder will empty the Trash on "
                                                 "connected volumes."),
                                  {QStringLiteral("Cancel"), QStringLiteral("Empty Trash")}});
    // The answer is a position in the button list, so 1 is “Empty Trash”. Cancel gives 0, as does
    // showAlert() without an alert service, so nothing is erased unconfirmed.
    if (answer != 1) {
        return;
    }
    const auto finished = [weak = std::weak_ptr(self_)](std::optional<ScriptFailure> failure) {
        const auto model = weak.lock();
        if (!model) {
            return;
        }
        if (failure) {
            (*model)->showAlert(
                {Alert::Style::warning, QStringLiteral("Couldn’t empty the Trash"),
                 failure->message.value_or(QStringLiteral("Finder couldn’t empty the Trash."))});
        }
        (*model)->refresh();
    };
    if (!dependencies_.scripts) {
        finished(ScriptFailure{});
        return;
    }
    dependencies_.scripts->run(ScriptRunner::emptyTrashScript, finished);
}

void DockModel::toggleHidden(pid_t processIdentifier) {
    Workspace& workspace = *dependencies_.workspace;
    // Asks the workspace anew, because the state may have changed while the menu was open. An
    // application that is no longer listed takes the hide branch.
    const std::optional<RunningApplication> application = runningApplication(processIdentifier);
    if (application && application->isHidden) {
        workspace.unhideApplication(processIdentifier);
        workspace.activateApplication(processIdentifier);
    } else {
        workspace.hideApplication(processIdentifier);
    }
    refresh();
}

std::optional<RunningApplication> DockModel::runningApplication(pid_t processIdentifier) {
    for (RunningApplication& application : dependencies_.workspace->runningApplications()) {
        if (application.processIdentifier == processIdentifier) {
            // Moving the match out leaves a hollow entry behind, so the list must belong to this
            // call alone.
            return std::move(application);
        }
    }
    return std::nullopt;
}

Workspace::Completion DockModel::presentingFailure(const QString& action) {
    return [weak = std::weak_ptr(self_), action](std::optional<Error> error) {
        if (const auto model = weak.lock(); model && error) {
            (*model)->present(*error, action);
        }
    };
}

void DockModel::present(const Error& error, const QString& action) {
    showAlert({Alert::Style::warning, QStringLiteral("Couldn’t ") + withLowerFirst(action), error.message()});
}

// Returns the position of the chosen button. Without an alert service the text is logged and the
// result is 0, so position 0 must stay the harmless choice.
int DockModel::showAlert(const Alert& alert) {
    if (!dependencies_.alerts) {
        logger().error(alert.messageText + QStringLiteral(": ") + alert.informativeText);
        return 0;
    }
    return dependencies_.alerts->run(alert);
}

} // namespace pilvo
