#pragma once

#include "core/serial_queue.h"
#include "platform/script_runner.h"

#include <QStringList>
#include <functional>

namespace pilvo {

/// The one script the host knows, emptying the Trash, carried out by the host itself on a queue of
/// its own: the contents of every Trash folder of the user are deleted without following a link
/// or entering another mount. Any other script fails with a message.
class LinuxScriptRunner final : public ScriptRunner {
public:
    /// The Trash folders to empty; unset: those that exist when the script runs.
    explicit LinuxScriptRunner(std::function<QStringList()> trashFolders = {});

    void run(const QString& source, Completion completion) override;

    /// Empties `folders` on the calling thread; none when everything was deleted.
    static std::optional<ScriptFailure> emptyTrash(const QStringList& folders);

private:
    std::function<QStringList()> trashFolders_;
    SerialQueue queue_{QStringLiteral("com.quorvalen.Pilvo.empty-trash")};
};

} // namespace pilvo
