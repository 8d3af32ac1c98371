#include "platform/plist_node.h"

#include <cstdlib>

namespace pilvo {

void PlistNodeFree::operator()(plist_t node) const noexcept {
    plist_free(node);
}

// libplist allocates with malloc and documents plain free for what it returns.
void PlistMemoryFree::operator()(void* memory) const noexcept {
    std::free(memory);
}

} // namespace pilvo
