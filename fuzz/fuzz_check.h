#pragma once

#include <QByteArray>
#include <QString>
#include <cstdio>
#include <cstdlib>

namespace pilvo::Fuzz {

/// Ends the run with `what` when a property that must hold for every input does not.
inline void require(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "property broken: %s\n", what);
        std::abort();
    }
}

inline QByteArray bytes(const uint8_t* data, size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

/// A fresh private folder for this process, made on first use, standing in for the user's home.
QString home();

} // namespace pilvo::Fuzz
