#pragma once

#include <QString>
#include <cstdint>

namespace pilvo {

/// Display numbers and UUID texts that stay the same for the same display across runs.
namespace DisplayIdentity {

/// A display number made from a display's name. The top bit is set, so it never equals an X
/// resource id (which has 29 bits) nor 0.
std::uint32_t fromName(const QString& name);

/// The display's UUID text (upper case, no braces), made from its number and name.
QString uuid(std::uint32_t displayID, const QString& name);

} // namespace DisplayIdentity

} // namespace pilvo
