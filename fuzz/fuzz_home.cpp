/*
 * Makes one temporary folder on the first call, points HOME at it for the process, and returns the
 * same path on later calls.
 */
#include "fuzz_check.h"

#include <QDir>
#include <QTemporaryDir>

namespace pilvo::Fuzz {

QString home() {
    static const QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/pilvo-fuzz-XXXXXX"));
    static const bool exported = [] {
        require(folder.isValid(), "a temporary home can be made");
        return qputenv("HOME", QFile::encodeName(folder.path()));
    }();
    require(exported, "HOME can be set");
    return folder.path();
}

} // namespace pilvo::Fuzz
