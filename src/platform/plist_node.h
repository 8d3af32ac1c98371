#pragma once

#include <memory>
#include <plist/plist.h>

namespace pilvo {

/// Frees a libplist node tree.
struct PlistNodeFree {
    void operator()(plist_t node) const noexcept;
};

/// Owns one libplist node tree and frees it with `plist_free`; move-only. `release()` hands the
/// node to libplist calls that adopt a child.
using PlistNode = std::unique_ptr<void, PlistNodeFree>;

/// Frees memory that libplist hands to the caller (output buffers, keys, iterators).
struct PlistMemoryFree {
    void operator()(void* memory) const noexcept;
};

/// A buffer allocated by libplist.
template <typename T> using PlistMemory = std::unique_ptr<T, PlistMemoryFree>;

} // namespace pilvo
