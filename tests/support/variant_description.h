#pragma once

#include <QVariant>
#include <string>

namespace pilvo {

/// A typed rendering of a property-list value, such as `{a=int(1),b=[real(1),true]}`, so that
/// tests tell 1, 1.0 and true apart, which QVariant's own comparison does not.
std::string describeVariant(const QVariant& value);

} // namespace pilvo
