/*
 * Posts space switches to its own center and counts queries for displays.
 */
#include "support/fake_full_screen_spaces.h"

namespace pilvo {

void FakeFullScreenSpaces::switchSpace() {
    center_.post(activeSpaceChanged);
}

QSet<QString> FakeFullScreenSpaces::fullScreenDisplays() {
    ++queries_;
    return displays_;
}

} // namespace pilvo
