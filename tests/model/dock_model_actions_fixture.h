/*
 * Builds a dock model on fakes, so that a test can trigger an action and then read what the model
 * asked of the workspace, the alerts, the script runner and the file manager. A test first
 * launches the applications that should already run, then makes the model from its pins, acts on
 * an item found by title, and calls settle before it looks at results that arrive later. The fakes
 * belong to the fixture and the model holds pointers to them.
 */
#pragma once

#include "model/dock_model.h"
#include "model/dock_model_items.h"
#include "support/fake_alerts.h"
#include "support/fake_file_manager.h"
#include "support/fake_preference_service.h"
#include "support/fake_process_info.h"
#include "support/fake_script_runner.h"
#include "support/fake_workspace.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace pilvo {

// A model with pins in a temporary folder and every service it acts through recorded.
class DockModelActionsFixture : public testing::Test {
protected:
    // Creates a real folder, also for a path ending in ".app", and succeeds if it already exists,
    // so two fixtures may ask for the same one.
    QString make(const QString& relative) {
        const QString path = root.filePath(relative);
        EXPECT_TRUE(QDir().mkpath(path));
        return path;
    }

    void makeModel(const std::vector<Pin>& pins) {
        // The pins are stored before the model is built, so that its first list of items already
        // has them.
        defaults.setValue(Pin::storageKey, Pin::encode(pins));
        DockModel::Dependencies dependencies;
        dependencies.defaults = &defaults;
        dependencies.workspace = &workspace;
        dependencies.process = &process;
        dependencies.alerts = &alerts;
        dependencies.scripts = &scripts;
        dependencies.files = &files;
        model = std::make_unique<DockModel>(std::move(dependencies));
        // Set after construction, so changes reported while the model is being built are not
        // counted.
        model->onChange = [this] { ++changes; };
    }

    // Only describes an application; it runs once a test passes it to the workspace's launch. The
    // name "Maps" gives the identifier "test.Maps".
    RunningApplication runningBundle(const QString& bundle, const QString& name) {
        RunningApplication application;
        application.bundleURL = bundle;
        application.bundleIdentifier = QStringLiteral("test.") + name;
        application.localizedName = name;
        return application;
    }

    const DockItem& item(const QString& title) const { return itemTitled(model->items(), title); }

    // Delivers the completions the fakes posted for a later turn of the event loop.
    static void settle() { QCoreApplication::processEvents(); }

    // A refresh reads the running applications once.
    int refreshes() const { return workspace.runningApplicationsCalls(); }

    QTemporaryDir root;
    FakePreferenceService preferences;
    // Initialised from the member above, so the two must keep this order.
    UserDefaults defaults{preferences.domain(programBundleIdentifier)};
    FakeWorkspace workspace;
    FakeProcessInfo process;
    FakeAlerts alerts;
    FakeScriptRunner scripts;
    FakeFileManager files;
    // Declared after the fakes and therefore destroyed before them, so the pointers it holds stay
    // valid for its whole life.
    std::unique_ptr<DockModel> model;
    int changes = 0;
};

} // namespace pilvo
