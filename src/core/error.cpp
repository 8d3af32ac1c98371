/*
 * Builds errors, including those made from an errno value.
 */
#include "core/error.h"

#include <cstring>

namespace pilvo {

// `utf8_` is converted from the already moved-in `message_` and kept, so that the pointer `what()`
// returns lives as long as the error.
Error::Error(QString message, std::optional<QString> domain, std::optional<int> code,
             std::shared_ptr<const Error> underlying)
    : message_(std::move(message)), domain_(std::move(domain)), code_(code),
      underlying_(std::move(underlying)), utf8_(message_.toStdString()) {}

Error Error::posix(int errnum, const QString& context) {
    const QString text = QString::fromLocal8Bit(std::strerror(errnum));
    return Error(context.isEmpty() ? text : context + QStringLiteral(": ") + text, posixErrorDomain, errnum);
}

} // namespace pilvo
