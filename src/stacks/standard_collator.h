#pragma once

#include <QCollator>
#include <QCollatorSortKey>
#include <QLocale>
#include <QString>

namespace pilvo {

/// The ordering of names that the file viewer uses: case-insensitive, digits compared by their
/// numeric value ("file2" before "file10"), in the user's language. The C and POSIX locales have
/// no numeric collation, so under them English rules apply. Not thread-safe; make one per thread.
class StandardCollator {
public:
    explicit StandardCollator(const QLocale& locale = QLocale::system());

    /// Negative when `a` orders before `b`, zero when the two are the same, positive after.
    int compare(const QString& a, const QString& b) const { return collator_.compare(a, b); }

    /// A key whose comparison agrees with `compare`, for sorting many texts.
    QCollatorSortKey sortKey(const QString& text) const { return collator_.sortKey(text); }

private:
    QCollator collator_;
};

} // namespace pilvo
