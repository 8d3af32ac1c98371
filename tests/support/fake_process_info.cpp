/*
 * Answers process start texts from a table that has an entry for the program's own process from
 * the start.
 */
#include "support/fake_process_info.h"

namespace pilvo {

FakeProcessInfo::FakeProcessInfo() {
    startTexts_[processIdentifier_] = QStringLiteral("1000:0");
}

void FakeProcessInfo::setProcessIdentifier(pid_t pid) {
    // The own text moves along: after a change to 42, 42 answers "1000:0" and the former
    // identifier answers nothing.
    const auto own = startTexts_.extract(processIdentifier_);
    processIdentifier_ = pid;
    if (own) {
        startTexts_[pid] = own.mapped();
    }
}

void FakeProcessInfo::setStartText(pid_t pid, const std::optional<QString>& text) {
    if (text) {
        startTexts_[pid] = *text;
    } else {
        startTexts_.erase(pid);
    }
}

std::optional<QString> FakeProcessInfo::startText(pid_t pid) const {
    ++startTextCalls_;
    const auto found = startTexts_.find(pid);
    return found == startTexts_.end() ? std::nullopt : std::optional(found->second);
}

} // namespace pilvo
