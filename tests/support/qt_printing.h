#pragma once

#include <QString>
#include <ostream>

// Lets test failures show texts as text rather than as bytes. Found by argument-dependent lookup,
// so it lives in QString's namespace.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
