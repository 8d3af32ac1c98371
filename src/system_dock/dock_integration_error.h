#pragma once

#include "core/error.h"

namespace pilvo {

/// A failure that the system Dock integration raises on its own; the message is the user-facing
/// text. Platform failures travel as the platform's own errors.
class DockIntegrationError : public Error {
public:
    explicit DockIntegrationError(QString message) : Error(std::move(message)) {}
};

} // namespace pilvo
