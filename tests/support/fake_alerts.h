#pragma once

#include "platform/alerts.h"

#include <deque>
#include <vector>

namespace pilvo {

/// Records the alerts shown and answers them with scripted button indexes (the first button
/// when nothing is scripted).
class FakeAlerts final : public AlertService {
public:
    /// The answer to the next alert that has no earlier answer queued.
    void answerNext(int button) { answers_.push_back(button); }

    const std::vector<Alert>& shown() const { return shown_; }
    int beeps() const { return beeps_; }

    int run(const Alert& alert) override {
        shown_.push_back(alert);
        if (answers_.empty()) {
            return 0;
        }
        const int answer = answers_.front();
        answers_.pop_front();
        return answer;
    }

    void beep() override { ++beeps_; }

private:
    std::deque<int> answers_;
    std::vector<Alert> shown_;
    int beeps_ = 0;
};

} // namespace pilvo
