#pragma once

#include "platform/linux/x11_connection.h"

namespace pilvo {

/// True when the X server offers `extension`; asks the server once per connection.
inline bool hasX11Extension(X11Connection& connection, xcb_extension_t& extension) {
    const xcb_query_extension_reply_t* reply = xcb_get_extension_data(connection.raw(), &extension);
    return reply != nullptr && reply->present != 0;
}

} // namespace pilvo
