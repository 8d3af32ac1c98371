#pragma once

#include <QString>
#include <exception>
#include <memory>
#include <optional>
#include <string>

namespace pilvo {

/// The base of every error the program throws by design. The message is the user-facing text;
/// platform failures carry the domain "POSIX" and the errno value as code.
class Error : public std::exception {
public:
    explicit Error(QString message, std::optional<QString> domain = std::nullopt,
                   std::optional<int> code = std::nullopt, std::shared_ptr<const Error> underlying = nullptr);

    /// A POSIX failure: `context` followed by the system's text for `errnum`.
    static Error posix(int errnum, const QString& context);

    const QString& message() const { return message_; }
    const std::optional<QString>& domain() const { return domain_; }
    const std::optional<int>& code() const { return code_; }
    const std::shared_ptr<const Error>& underlying() const { return underlying_; }

    /// True when the error is in `domain` with `code`.
    bool is(const QString& domain, int code) const { return domain_ == domain && code_ == code; }

    const char* what() const noexcept override { return utf8_.c_str(); }

private:
    QString message_;
    std::optional<QString> domain_;
    std::optional<int> code_;
    std::shared_ptr<const Error> underlying_;
    std::string utf8_;
};

inline const QString posixErrorDomain = QStringLiteral("POSIX");

} // namespace pilvo
