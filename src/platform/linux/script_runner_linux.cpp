/*
 * Matches the script text against the one it knows and, on a match, empties the Trash folders on a
 * serial queue. The outcome, like the refusal of any other text, reaches the caller through the
 * main thread. Deleting carries on past folders and items that fail, and their failures are
 * gathered into one message at the end.
 */
#include "platform/linux/script_runner_linux.h"

#include "core/main_thread.h"
#include "platform/linux/file_descriptor.h"
#include "platform/linux/trash_folders.h"
#include "platform/linux/tree_removal.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>

namespace pilvo {

LinuxScriptRunner::LinuxScriptRunner(std::function<QStringList()> trashFolders)
    : trashFolders_(trashFolders ? std::move(trashFolders)
                                 : std::function<QStringList()>(TrashFolders::existing)) {}

void LinuxScriptRunner::run(const QString& source, Completion completion) {
    if (source != emptyTrashScript) {
        dispatchToMain([completion = std::move(completion)] {
            completion(ScriptFailure{QStringLiteral("This script can’t be run on this system.")});
        });
        return;
    }
    // The job takes a copy of the folder function instead of `this`, so it uses no member of the
    // runner; the folders are looked up when the job runs, not when it is queued.
    queue_.async([folders = trashFolders_, completion = std::move(completion)] {
        std::optional<ScriptFailure> failure = emptyTrash(folders());
        dispatchToMain([completion, failure = std::move(failure)] { completion(failure); });
    });
}

std::optional<ScriptFailure> LinuxScriptRunner::emptyTrash(const QStringList& folders) {
    std::vector<TreeRemoval::Failure> failures;
    for (const QString& folder : folders) {
        const FileDescriptor directory(
            ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!directory.isValid()) {
            // A folder that is a symbolic link ends up here too, because O_NOFOLLOW refuses it;
            // the remaining folders are still emptied.
            failures.push_back({folder, errno});
            continue;
        }
        TreeRemoval::removeContents(directory.get(), folder, failures);
    }
    if (failures.empty()) {
        return std::nullopt;
    }
    const QString count =
        failures.size() == 1 ? QStringLiteral("1 item") : QStringLiteral("%1 items").arg(failures.size());
    return ScriptFailure{count + QStringLiteral(" in the Trash couldn’t be deleted: ") +
                         TreeRemoval::describe(failures) + QLatin1Char('.')};
}

} // namespace pilvo
