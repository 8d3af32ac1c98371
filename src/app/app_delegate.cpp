/*
 * Wires the program's services, model, docks and settings together and carries them from launch to
 * quit. Launch stops early if another instance runs; otherwise it installs the callbacks, tries to
 * replace the system Dock, and only then builds the docks. Changes in pins, trash, badges, artwork
 * or appearance lead to a model refresh or straight to the model's change callback, which reloads
 * the views. Quitting, by signal or otherwise, ends in one termination step that stops the
 * watchers and restores the system Dock. Callbacks hold weak pointers, as they may fire after the
 * delegate is gone.
 */
#include "app/app_delegate.h"

#include "app/host_system_dock_services.h"
#include "app/host_trash_state.h"
#include "app/settings_controller.h"
#include "app/single_instance.h"
#include "core/error.h"
#include "core/integration_error.h"
#include "dock/dock_view.h"
#include "platform/file_system.h"
#include "stacks/file_clipboard.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

namespace pilvo {

// Members are initialised in the order the class declares them, and several rely on earlier ones.
// makeTerminationSignals logs its failure through logger_, modelDependencies takes pointers to the
// trash monitor and the stack artwork, and integration_ reads signalSources_. windowAvoidance_
// copies windowControl before windowManager_ moves from it, so these two must keep their order as
// well.
AppDelegate::AppDelegate(Platform platform, WindowControlServices windowControl)
    : logger_(programSubsystem, QStringLiteral("lifecycle")), signalSources_(makeTerminationSignals()),
      platform_(std::move(platform)), updater_(platform_.alerts.get()),
      defaults_(platform_.preferences->domain(programBundleIdentifier)), preferences_(defaults_),
      folderAccess_(defaults_, platform_.bookmarks),
      stackPreferences_(std::make_unique<StackPreferences>(
          defaults_, std::nullopt, platform_.preferences.get(), NotificationCenter::defaultCenter())),
      thumbnailCache_(std::make_unique<StackThumbnailCache>(StackThumbnailCache::Dependencies{
          platform_.thumbnails.get(), platform_.workspace.get(), &folderAccess_})),
      stackArtwork_(std::make_unique<StackArtwork>(StackArtwork::Dependencies{
          stackPreferences_.get(), platform_.workspace.get(), platform_.directories.get(), &folderAccess_,
          thumbnailCache_.get(), &NotificationCenter::defaultCenter()})),
      trashState_(std::make_unique<TrashStateMonitor>(
          hostTrashStateDependencies(FileSystem::homeDirectory(), *platform_.workspace))),
      model_(std::make_unique<DockModel>(modelDependencies())),
      integration_(hostSystemDockServices(platform_.process->executablePath(), nullptr, platform_.preferences,
                                          platform_.process,
                                          signalSources_ ? signalSources_->descriptor() : nullptr)),
      windowAvoidance_(std::make_unique<DockWindowAvoidance>(windowControl)),
      windowManager_(std::move(windowControl)), fullScreenState_(platform_.fullScreenSpaces, Clock::system()),
      frameLoop_(platform_.pointer, Clock::system()),
      // A menu that closes may let a dock hide again.
      menuTracking_([this] { frameLoop_.wake(); }) {
    // These copies record the settings last acted on; preferencesChanged compares against them to
    // find out what really changed.
    showsAllDisplays_ = defaults_.boolValue(PreferenceKey::allDisplays);
    alwaysEmptyTrashIcon_ = defaults_.boolValue(PreferenceKey::alwaysEmptyTrashIcon);
    dockAppearance_ = preferences_.dockAppearance();
    liveCalendarIcon_ = defaults_.boolValue(PreferenceKey::liveCalendarIcon);
    connect(qApp, &QCoreApplication::aboutToQuit, this, &AppDelegate::applicationWillTerminate);
}

AppDelegate::~AppDelegate() = default;

DockModel::Dependencies AppDelegate::modelDependencies() {
    DockModel::Dependencies dependencies =
        DockModel::standardDependencies(platform_, preferences_, folderAccess_);
    // Both providers capture raw pointers, so the trash monitor and the artwork must outlive the
    // model that calls them.
    dependencies.trashStateProvider = [trashState = trashState_.get()] { return trashState->currentState(); };
    dependencies.folderArtworkProvider = [artwork = stackArtwork_.get()](const QString& folder,
                                                                         const ImageRef& fallback) {
        return artwork->image(folder, fallback);
    };
    return dependencies;
}

void AppDelegate::applicationDidFinishLaunching() {
    const QString bundleID = platform_.process->mainBundleIdentifier().value_or(programBundleIdentifier);
    // Checked before anything is installed, so a second instance quits without touching the system
    // Dock or building docks.
    if (earlierInstanceRuns(*platform_.workspace, *platform_.process, bundleID)) {
        QCoreApplication::quit();
        return;
    }
    updater_.start();
    installMenus();

    // A QPointer turns null when the delegate is destroyed, which makes late callbacks do nothing.
    QPointer<AppDelegate> weakSelf(this);
    model_->onChange = [weakSelf] {
        if (AppDelegate* self = weakSelf.data()) {
            self->reloadDockViews();
            self->updateSettingsSizing();
            self->primeStackArtwork();
            self->updateWindowAvoidance();
        }
    };
    trashState_->onChange = [weakSelf](TrashState) {
        if (AppDelegate* self = weakSelf.data()) {
            self->model_->refresh();
        }
    };
    // Runs after onChange is set, so a change found by this first refresh reaches the model.
    trashState_->refresh();
    if (const auto& labels = platform_.badgeLabels) {
        labels->setOnChange([weakSelf] {
            if (AppDelegate* self = weakSelf.data()) {
                self->model_->refresh();
            }
        });
    }
    installStackCallbacks();
    windowAvoidance_->onPermissionChange = [weakSelf] {
        if (weakSelf) {
            weakSelf->refreshSettings();
        }
    };
    preferences_.onChange = [weakSelf] {
        if (weakSelf) {
            weakSelf->preferencesChanged();
        }
    };
    platform_.appearance->setOnChange([weakSelf] {
        if (weakSelf) {
            weakSelf->systemAppearanceChanged();
        }
    });
    // Observed before the take-over below, so an integration error posted during it has a
    // listener.
    observations_.push_back(NotificationCenter::defaultCenter().observe(
        integrationErrorNotification, [weakSelf](const Notification& notification) {
            if (weakSelf) {
                weakSelf->integrationError(notification);
            }
        }));
    if (platform_.screens) {
        observations_.push_back(platform_.screens->notificationCenter().observe(
            ScreenService::parametersChanged, [weakSelf](const Notification&) {
                if (weakSelf) {
                    weakSelf->screenParametersChanged();
                }
            }));
    }

    // The take-over can show an alert or be cut short by a termination signal, hence the check
    // before any dock is built.
    replaceSystemDock();
    if (isTerminating()) {
        return;
    }
    rebuildDocks();
    primeStackArtwork();
    registerHotKey();
    windowTimer_.start(std::chrono::milliseconds(windowScanIntervalMilliseconds));
    // Comes after rebuildDocks because the line counts the docks that exist.
    logger_.info(readyLine());
}

// The preview panel is made with the first stack and shared by later ones, so a run that opens no
// stack never creates it.
std::unique_ptr<StackController> AppDelegate::makeStack(const QString& url) {
    if (!quickLook_) {
        quickLook_ = std::make_unique<QuickLookPanel>(
            *platform_.workspace,
            std::shared_ptr<WorkQueue>(WorkQueue::serial(QStringLiteral("com.quorvalen.Pilvo.quick-look"))));
    }
    // The fields are filled by position, so this list must follow the declaration order of
    // Dependencies; two neighbouring fields of the same type could be swapped without a compile
    // error. Apart from the copy function and the empty field, the entries are borrowed pointers
    // that must outlive the controller.
    StackController::Dependencies dependencies{
        platform_.workspace.get(),
        &folderAccess_,
        stackPreferences_.get(),
        stackArtwork_.get(),
        platform_.directories.get(),
        thumbnailCache_.get(),
        platform_.screens.get(),
        platform_.appearance.get(),
        &NotificationCenter::defaultCenter(),
        &Clock::system(),
        stackReads_.get(),
        [](const QStringList& paths) { FileClipboard::copy(paths, *QGuiApplication::clipboard()); },
        {},
        platform_.globalClicks.get(),
        platform_.folders.get(),
        quickLook_.get(),
        platform_.panelWindows.get()};
    return std::make_unique<StackController>(url, std::move(dependencies));
}

void AppDelegate::installStackCallbacks() {
    QPointer<AppDelegate> weakSelf(this);
    // The artwork follows the settings even while the delegate goes away.
    stackPreferences_->onChange = [weakSelf, artwork = stackArtwork_.get()](const QString& folder) {
        // The artwork hears of the change first, because the model refresh below asks it for the
        // folder's image through folderArtworkProvider.
        artwork->preferencesChanged(folder);
        if (AppDelegate* self = weakSelf.data()) {
            self->model_->refresh();
        }
    };
    observations_.push_back(NotificationCenter::defaultCenter().observe(
        StackArtwork::changedNotification, [weakSelf](const Notification&) {
            if (weakSelf) {
                weakSelf->stackArtworkChanged();
            }
        }));
}

void AppDelegate::stackArtworkChanged() {
    model_->refresh();
    for (const auto& dock : docks_) {
        dock->dockView().reloadArtwork();
    }
}

// Each folder once per run, however often it leaves and joins the dock.
// The folders are collected first: priming can refresh the model, which replaces its items.
void AppDelegate::primeStackArtwork() {
    QStringList fresh;
    for (const DockItem& item : model_->items()) {
        if (item.kind == DockItem::Kind::folder && !knownStackFolders_.contains(item.url)) {
            // Marked as known before priming starts. If priming refreshes the model, its onChange
            // enters this function again, finds the folder known and does not prime it a second
            // time.
            knownStackFolders_.insert(item.url);
            fresh.append(item.url);
        }
    }
    for (const QString& folder : fresh) {
        stackArtwork_->preferencesChanged(folder);
    }
}

QString AppDelegate::readyLine() const {
    // docks_ holds two entries for each display, so four entries are reported as two displays.
    const auto displays = static_cast<int>(docks_.size() / 2);
    return QStringLiteral("Pilvo ready. Displays: %1, native Dock replaced: %2")
        .arg(displays)
        .arg(integration_.isEnabled() ? QStringLiteral("true") : QStringLiteral("false"));
}

// On failure the system Dock stays visible, the setting is cleared (without the preference
// callback) and the launch goes on. Without the program's own preferences the setting is unknown:
// the registered default must not decide for the user.
void AppDelegate::replaceSystemDock() {
    if (!defaults_.synchronize()) {
        logger_.error(QStringLiteral("The system Dock stays visible: Pilvo's preferences “%1” could not be "
                                     "read or written; it is replaced at a start where they can.")
                          .arg(defaults_.domain().name()));
        reportFailedRecovery();
        return;
    }
    // Nothing to take over when the setting is off or the integration is already enabled, but a
    // recovery that failed earlier is still reported.
    if (!defaults_.boolValue(PreferenceKey::replaceSystemDock) || integration_.isEnabled()) {
        reportFailedRecovery();
        return;
    }
    try {
        integration_.enable();
    } catch (const Error& error) {
        // A take-over that fails while the program is quitting says nothing about the user's
        // choice, so the setting stays on and no alert holds up the exit.
        if (isTerminating()) {
            logger_.info(QStringLiteral("The system Dock stays visible: Pilvo is quitting."));
            return;
        }
        // Cleared before the alert, whose exec does not return until the user closes it.
        defaults_.setValue(PreferenceKey::replaceSystemDock, false);
        logger_.error(QStringLiteral("Could not hide the system Dock: %1").arg(error.message()));
        showErrorAlert(error);
    }
}

void AppDelegate::registerHotKey() {
    const auto& service = platform_.hotKeys;
    if (!service) {
        return;
    }
    try {
        // If the registration throws, hotKey_ stays empty, applicationWillTerminate skips it, and
        // the launch goes on without a shortcut.
        hotKey_.emplace(*service, [weakSelf = QPointer(this)] {
            if (weakSelf) {
                weakSelf->focusDock();
            }
        });
    } catch (const Error& error) {
        logger_.error(QStringLiteral("Keyboard shortcut unavailable: %1").arg(error.message()));
    }
}

// Runs while the constructor is still initialising members, so it may use only what is declared
// before signalSources_. On failure it returns null, which isTerminating and the constructor both
// allow for.
std::unique_ptr<TerminationSignals> AppDelegate::makeTerminationSignals() {
    try {
        return std::make_unique<TerminationSignals>([this](int) { terminationSignalReceived(); });
    } catch (const Error& error) {
        logger_.error(error.message());
        return nullptr;
    }
}

void AppDelegate::terminationSignalReceived() {
    // Set before quit, so code still running further up the stack sees isTerminating as true.
    terminationRequested_ = true;
    QCoreApplication::quit();
}

bool AppDelegate::isTerminating() const {
    // The pending check catches a signal that has arrived but whose handler has not run yet, as
    // can happen while the launch keeps the event loop waiting.
    return terminationRequested_ || (signalSources_ && signalSources_->isPending());
}

void AppDelegate::applicationWillTerminate() {
    // Makes a second call harmless: the stops and the restore run once.
    if (terminated_) {
        return;
    }
    terminated_ = true;
    trashState_->stop();
    windowAvoidanceUpdate_.cancel();
    windowAvoidance_->stop();
    if (hotKey_) {
        hotKey_->unregister();
    }
    windowTimer_.stop();
    try {
        // The restore comes last, after the watchers, the shortcut and the timer have stopped. A
        // failure is only logged, so no dialog blocks the exit.
        integration_.restore();
    } catch (const Error& error) {
        logger_.error(QStringLiteral("Restore failed: %1").arg(error.message()));
    }
}

void AppDelegate::scanWindows() {
    // The result arrives through a callback, so the delegate is looked up again when it does.
    windowManager_.scan([weakSelf = QPointer(this)](std::vector<DockWindow> windows) {
        if (weakSelf) {
            weakSelf->minimizedWindowsFound(std::move(windows));
        }
    });
}

// Only a changed list of window ids counts; a new title under the same ids is no change.
void AppDelegate::minimizedWindowsFound(std::vector<DockWindow> windows) {
    // The comparison is by position: ids 3, 7 followed by 7, 3 count as a change, as does a list
    // of another length.
    const auto sameIDs = std::ranges::equal(windows, minimized_, {}, &DockWindow::id, &DockWindow::id);
    if (sameIDs) {
        return;
    }
    minimized_ = std::move(windows);
    reloadDockViews();
    updateWindowAvoidance();
}

// One callback serves every setting, so each cached value is compared to find what needs work. The
// copy is updated before the refresh, so a nested call does not see the same change again.
// Settings without a copy here still reach the docks through the new layout below.
void AppDelegate::preferencesChanged() {
    if (const DockAppearance appearance = preferences_.dockAppearance(); appearance != dockAppearance_) {
        dockAppearance_ = appearance;
        model_->refresh();
    }
    if (const bool live = defaults_.boolValue(PreferenceKey::liveCalendarIcon); live != liveCalendarIcon_) {
        liveCalendarIcon_ = live;
        model_->refresh();
    }
    if (const bool alwaysEmpty = defaults_.boolValue(PreferenceKey::alwaysEmptyTrashIcon);
        alwaysEmpty != alwaysEmptyTrashIcon_) {
        alwaysEmptyTrashIcon_ = alwaysEmpty;
        model_->refresh();
    }
    // Switching between one display and all of them changes which docks exist and needs a rebuild;
    // for other changes a new layout is enough.
    if (defaults_.boolValue(PreferenceKey::allDisplays) == showsAllDisplays_) {
        relayOutDocks();
    } else {
        rebuildDocks();
    }
    updateSettingsSizing();
    windowAvoidanceUpdate_.request();
}

// Icons that follow the appearance are made anew, and every dock draws the new look at once.
void AppDelegate::systemAppearanceChanged() {
    model_->refresh();
    relayOutDocks();
}

// Without a take-over nothing else would tell the user: the saved values of a run that ended stay
// out of the system Dock until the backup is mended. Shown once the launch is over, not in its way.
void AppDelegate::reportFailedRecovery() {
    const std::optional<QString>& failure = integration_.lastError();
    if (!failure || isTerminating()) {
        return;
    }
    const QString text =
        QStringLiteral("The system Dock's saved preferences need attention: %1").arg(*failure);
    logger_.error(text);
    // A zero timer fires once control is back in the event loop. The text is captured by value,
    // since failure refers to a string inside integration_, and passing this as context drops the
    // call if the delegate is destroyed first.
    QTimer::singleShot(0, this, [text] { postIntegrationError(text); });
}

void AppDelegate::showErrorAlert(const Error& error) {
    QMessageBox alert(QMessageBox::Warning, QStringLiteral("Pilvo"), error.message(), QMessageBox::Ok);
    alert.activateWindow();
    // exec runs its own event loop, so timers and callbacks of the delegate can fire while the
    // alert is open.
    alert.exec();
}

void AppDelegate::integrationError(const Notification& notification) {
    // A notification without a message, or with one that is not a string, is ignored rather than
    // shown as an empty alert.
    const auto message = notification.userInfo.constFind(integrationErrorMessageKey);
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
