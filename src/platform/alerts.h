#pragma once

#include <QString>
#include <QStringList>

namespace pilvo {

/// A modal alert: a message, an informative text and its buttons.
struct Alert {
    enum class Style { warning, informational, critical };

    Style style = Style::warning;
    QString messageText;
    QString informativeText;
    /// From the first, which is the default one and the one Escape chooses.
    QStringList buttons{QStringLiteral("OK")};

    friend bool operator==(const Alert&, const Alert&) = default;
};

/// Shows alerts and sounds the beep. Main thread only.
class AlertService {
public:
    virtual ~AlertService() = default;

    /// Activates the program, shows `alert` and waits until a button is chosen; answers the index
    /// of that button in `alert.buttons`.
    virtual int run(const Alert& alert) = 0;

    /// The system's alert sound.
    virtual void beep() = 0;
};

} // namespace pilvo
