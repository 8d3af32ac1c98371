/*
 * Holds the process's single set of services; install() must run before current(), which aborts
 * when a checked service is missing.
 */
#include "platform/platform.h"

#include <cstdio>
#include <cstdlib>

namespace pilvo {

namespace {

Platform& installed() {
    static Platform platform;
    return platform;
}

} // namespace

Platform& Platform::current() {
    Platform& platform = installed();
    if (!platform.preferences || !platform.workspace || !platform.process || !platform.appearance) {
        std::fputs("pilvo: no platform installed\n", stderr);
        std::abort();
    }
    return platform;
}

// Replaces the whole set, including services left null.
void Platform::install(Platform platform) { installed() = std::move(platform); }

} // namespace pilvo
