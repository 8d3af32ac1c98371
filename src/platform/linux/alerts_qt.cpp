/*
 * Shows an alert as a blocking message box and returns the index of the pressed button in the
 * alert's list, or 0 when no button matches. An alert without titles gets a single "OK".
 */
#include "platform/linux/alerts_qt.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <vector>

namespace pilvo {

namespace {

QMessageBox::Icon iconOf(Alert::Style style) {
    switch (style) {
    case Alert::Style::informational:
        return QMessageBox::Information;
    case Alert::Style::critical:
        return QMessageBox::Critical;
    case Alert::Style::warning:
        break;
    }
    return QMessageBox::Warning;
}

} // namespace

int AlertsQt::run(const Alert& alert) {
    QMessageBox box(iconOf(alert.style), QString(), alert.messageText);
    box.setInformativeText(alert.informativeText);
    // Keeps Qt from detecting markup in the texts and rendering it.
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    std::vector<QPushButton*> buttons;
    const QStringList titles = alert.buttons.isEmpty() ? QStringList{QStringLiteral("OK")} : alert.buttons;
    for (const QString& title : titles) {
        // Qt takes a single "&" in a button's text as a shortcut marker; "Save & Quit" is passed
        // as "Save && Quit" and shows as written.
        QString shown = title;
        buttons.push_back(
            box.addButton(shown.replace(QLatin1Char('&'), QStringLiteral("&&")), QMessageBox::ActionRole));
    }
    box.setDefaultButton(buttons.front());
    // Escape counts as the first button, so dismissing the box gives 0.
    box.setEscapeButton(buttons.front());
    // The program runs without a window of its own in front; the alert must come to the front.
    box.show();
    box.raise();
    box.activateWindow();
    box.exec();
    for (std::size_t index = 0; index < buttons.size(); ++index) {
        if (box.clickedButton() == buttons[index]) {
            return static_cast<int>(index);
        }
    }
    return 0;
}

void AlertsQt::beep() {
    QApplication::beep();
}

} // namespace pilvo
