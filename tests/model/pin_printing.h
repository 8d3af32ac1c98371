#pragma once

#include "model/pin.h"

#include <ostream>

namespace pilvo {

// Readable pins in test failure messages.
inline void PrintTo(const Pin& pin, std::ostream* out) {
    *out << '{' << pin.path.toStdString() << ", " << DockItem::rawValue(pin.kind).toStdString() << ", "
         << (pin.title ? pin.title->toStdString() : "no title") << '}';
}

} // namespace pilvo
