#pragma once

#include "platform/killall.h"

#include <vector>

namespace pilvo {

/// A killall that starts nothing: it records each call and answers with `result`.
class FakeKillall final : public Killall {
public:
    CompletedProcess run(const QStringList& arguments) override {
        calls.push_back(arguments);
        return result;
    }

    CompletedProcess result;
    std::vector<QStringList> calls;
};

} // namespace pilvo
