#include "app/app_delegate.h"

#include "app/single_instance.h"
#include "core/error.h"
#include "model/dock_preferences.h"
#include "platform/platform.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>

namespace pilvo {

AppDelegate::AppDelegate()
    : logger_(programSubsystem, QStringLiteral("lifecycle")),
      model_(std::make_unique<DockModel>(DockModel::standardDependencies())) {
    const UserDefaults& defaults = DockPreferences::shared().defaults();
    alwaysEmptyTrashIcon_ = defaults.boolValue(PreferenceKey::alwaysEmptyTrashIcon);
    dockAppearance_ = DockPreferences::shared().dockAppearance();
    liveCalendarIcon_ = defaults.boolValue(PreferenceKey::liveCalendarIcon);
    connect(qApp, &QCoreApplication::aboutToQuit, this, &AppDelegate::applicationWillTerminate);
}

AppDelegate::~AppDelegate() = default;

void AppDelegate::applicationDidFinishLaunching() {
    Platform& platform = Platform::current();
    const QString bundleID = platform.process->mainBundleIdentifier().value_or(programBundleIdentifier);
    if (earlierInstanceRuns(*platform.workspace, *platform.process, bundleID)) {
        QCoreApplication::quit();
        return;
    }

    QPointer<AppDelegate> weakSelf(this);
    DockPreferences::shared().onChange = [weakSelf] {
        if (weakSelf) {
            weakSelf->preferencesChanged();
        }
    };
    observations_.push_back(NotificationCenter::defaultCenter().observe(
        integrationErrorNotification, [weakSelf](const Notification& notification) {
            if (weakSelf) {
                weakSelf->integrationError(notification);
            }
        }));

    installTerminationSignals();
    logger_.info(readyLine());
}

QString AppDelegate::readyLine() const {
    const int displays = 0;
    const bool systemDockReplaced = false;
    return QStringLiteral("Pilvo ready. Displays: %1, native Dock replaced: %2")
        .arg(displays)
        .arg(systemDockReplaced ? QStringLiteral("true") : QStringLiteral("false"));
}

void AppDelegate::installTerminationSignals() {
    try {
        signalSources_ = std::make_unique<TerminationSignals>([](int) { QCoreApplication::quit(); });
    } catch (const Error& error) {
        logger_.error(error.message());
    }
}

void AppDelegate::applicationWillTerminate() {
    if (terminated_) {
        return;
    }
    terminated_ = true;
}

void AppDelegate::preferencesChanged() {
    DockPreferences& preferences = DockPreferences::shared();
    const UserDefaults& defaults = preferences.defaults();
    if (const DockAppearance appearance = preferences.dockAppearance(); appearance != dockAppearance_) {
        dockAppearance_ = appearance;
        model_->refresh();
    }
    if (const bool live = defaults.boolValue(PreferenceKey::liveCalendarIcon); live != liveCalendarIcon_) {
        liveCalendarIcon_ = live;
        model_->refresh();
    }
    if (const bool alwaysEmpty = defaults.boolValue(PreferenceKey::alwaysEmptyTrashIcon);
        alwaysEmpty != alwaysEmptyTrashIcon_) {
        alwaysEmptyTrashIcon_ = alwaysEmpty;
        model_->refresh();
    }
}

void AppDelegate::integrationError(const Notification& notification) {
    const auto message = notification.userInfo.constFind(QStringLiteral("message"));
    if (message == notification.userInfo.constEnd() || message->typeId() != QMetaType::QString) {
        return;
    }
    QMessageBox alert;
    alert.setText(QStringLiteral("Pilvo"));
    alert.setInformativeText(message->toString());
    alert.activateWindow();
    alert.exec();
}

} // namespace pilvo
