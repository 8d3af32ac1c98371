/*
 * Checks the rule that decides whether this process must give way to another with the same bundle
 * identifier: the earlier start wins, and on equal starts the lower process id does. Fake process
 * and workspace objects supply the ids, start times and running applications.
 */
#include "app/single_instance.h"
#include "platform/user_defaults.h"
#include "support/fake_process_info.h"
#include "support/fake_workspace.h"

#include <gtest/gtest.h>

namespace pilvo {
namespace {

TEST(SingleInstanceTest, QuitsOnlyForAnInstanceThatStartedEarlier) {
    struct Case {
        const char* name;
        pid_t otherPID;
        // The parts compare as numbers: 99 comes before 100, although as text "99" would sort
        // after it. Without a value the other process has no start time to compare, and this one
        // keeps running.
        std::optional<QString> otherStart;
        bool expected;
    };
    // This process is pid 500, started at 100:500000.
    const Case cases[] = {
        {"an instance started earlier", 900, QStringLiteral("99:999999"), true},
        {"an instance started later", 100, QStringLiteral("100:500001"), false},
        {"same start time, lower pid", 499, QStringLiteral("100:500000"), true},
        {"same start time, higher pid", 501, QStringLiteral("100:500000"), false},
        {"an instance that has gone", 300, std::nullopt, false},
    };
    for (const Case& c : cases) {
        // New fakes for each case, so that no application from an earlier case is still listed.
        FakeWorkspace workspace;
        FakeProcessInfo process;
        process.setProcessIdentifier(500);
        process.setStartText(500, QStringLiteral("100:500000"));
        process.setStartText(c.otherPID, c.otherStart);
        RunningApplication self;
        self.processIdentifier = 500;
        self.bundleIdentifier = programBundleIdentifier;
        workspace.launch(self);
        RunningApplication other;
        other.processIdentifier = c.otherPID;
        other.bundleIdentifier = programBundleIdentifier;
        workspace.launch(other);
        EXPECT_EQ(earlierInstanceRuns(workspace, process, programBundleIdentifier), c.expected) << c.name;
    }
}

TEST(SingleInstanceTest, AloneItKeepsRunning) {
    FakeWorkspace workspace;
    FakeProcessInfo process;
    RunningApplication self;
    self.processIdentifier = process.processIdentifier();
    self.bundleIdentifier = programBundleIdentifier;
    workspace.launch(self);
    // The process finds itself in the list and must not take its own entry for another instance.
    EXPECT_FALSE(earlierInstanceRuns(workspace, process, programBundleIdentifier));
}

} // namespace
} // namespace pilvo
