#pragma once

#include "core/main_thread.h"
#include "platform/script_runner.h"

#include <QStringList>

namespace pilvo {

/// Records the scripts run and completes each on a later turn of the event loop with the scripted
/// result.
class FakeScriptRunner final : public ScriptRunner {
public:
    /// The result of every later run; none succeeds.
    void setResult(std::optional<ScriptFailure> failure) { failure_ = std::move(failure); }

    const QStringList& sources() const { return sources_; }

    void run(const QString& source, Completion completion) override {
        sources_.append(source);
        dispatchToMain([completion = std::move(completion), failure = failure_] { completion(failure); });
    }

private:
    std::optional<ScriptFailure> failure_;
    QStringList sources_;
};

} // namespace pilvo
