#pragma once

#include "core/error.h"

namespace pilvo {

/// Failures of remembering folder access.
class FolderAccessError : public Error {
public:
    /// The item is not a folder the user was asked for (or no local path at all).
    static FolderAccessError invalidFolder() {
        return FolderAccessError(
            QStringLiteral("Choose the requested folder to allow Pilvo to remember access."));
    }

private:
    using Error::Error;
};

} // namespace pilvo
