#pragma once

#include <QString>
#include <functional>
#include <optional>

namespace pilvo {

/// Why a script did not run to its end: the runner's message, when it gave one.
struct ScriptFailure {
    std::optional<QString> message;
};

/// Runs scripts that drive other applications of the user's session.
class ScriptRunner {
public:
    using Completion = std::function<void(std::optional<ScriptFailure>)>;

    virtual ~ScriptRunner() = default;

    /// Runs `source` off the main thread; `completion` is called on the main thread with none
    /// when the script succeeded.
    virtual void run(const QString& source, Completion completion) = 0;

    /// The script that empties the Trash on every connected volume.
    static inline const QString emptyTrashScript =
        QStringLiteral("tell application \"Finder\" to empty trash");
};

} // namespace pilvo
