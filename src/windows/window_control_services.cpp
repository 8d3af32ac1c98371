/*
 * Keeps one process-wide set of window control services; `install` must run before `installed`,
 * which prints an error and aborts while the slot is empty.
 */
#include "windows/window_control_services.h"

#include <cstdio>
#include <cstdlib>
#include <optional>

namespace pilvo {

namespace {

std::optional<WindowControlServices>& slot() {
    static std::optional<WindowControlServices> services;
    return services;
}

} // namespace

const WindowControlServices& WindowControlServices::installed() {
    if (!slot()) {
        std::fputs("pilvo: no window control services installed\n", stderr);
        std::abort();
    }
    return *slot();
}

// A second call assigns over the same object, so references taken earlier then read the new
// services.
void WindowControlServices::install(WindowControlServices services) {
    slot() = std::move(services);
}

} // namespace pilvo
