/*
 * Decides whether an older copy of the program is already running by comparing process start
 * times. Other processes whose start cannot be read are passed over, and when its own cannot be
 * read, any other copy with a readable start counts as earlier.
 */
#include "app/single_instance.h"

#include <tuple>

namespace pilvo {

namespace {

// "seconds:microseconds" as a comparable pair; none for a malformed text.
std::optional<std::pair<qulonglong, qulonglong>> parseStart(const QString& text) {
    const QStringList parts = text.split(QLatin1Char(':'));
    bool secondsOK = false;
    bool microsecondsOK = false;
    if (parts.size() != 2) {
        return std::nullopt;
    }
    // Compared as numbers, since as text "9:0" would sort after "10:0".
    const qulonglong seconds = parts[0].toULongLong(&secondsOK);
    const qulonglong microseconds = parts[1].toULongLong(&microsecondsOK);
    if (!secondsOK || !microsecondsOK) {
        return std::nullopt;
    }
    return std::pair{seconds, microseconds};
}

} // namespace

bool earlierInstanceRuns(Workspace& workspace, const ProcessInfo& process, const QString& bundleIdentifier) {
    const pid_t own = process.processIdentifier();
    const auto ownText = process.startText(own);
    const auto ownStart = ownText ? parseStart(*ownText) : std::nullopt;
    for (const RunningApplication& other : workspace.runningApplications(bundleIdentifier)) {
        if (other.processIdentifier == own || other.isTerminated) {
            continue;
        }
        const auto otherText = process.startText(other.processIdentifier);
        const auto otherStart = otherText ? parseStart(*otherText) : std::nullopt;
        if (!otherStart) {
            continue; // gone since it was listed
        }
        // Start 100:5 beats 100:7 whatever the process ids; with equal starts the lower id wins,
        // so both copies reach the same verdict.
        if (!ownStart || std::tie(*otherStart, other.processIdentifier) < std::tie(*ownStart, own)) {
            return true;
        }
    }
    return false;
}

} // namespace pilvo
