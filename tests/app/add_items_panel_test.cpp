/*
 * Drives the real add panel against a temporary folder and reads the result back from the stored
 * preference data. Showing the panel blocks its caller, so each test that pins something hands a
 * callback to addItems, and a timer runs that callback inside the panel's own event loop. The
 * callback usually goes through choose, which types names and accepts; pinnedNames then decodes
 * what the model stored. A callback has to leave the panel closed, or addItems does not return.
 */
#include "app/add_items_panel.h"
#include "dock/dock_test_environment.h"
#include "model/pin.h"
#include "support/qt_printing.h"
#include "support/test_bundle.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace pilvo {
namespace {

/// A folder with two applications, a folder and a document, and a model on fake services that
/// pins them.
class AddItemsPanelTest : public testing::Test, public DockTestEnvironment {
protected:
    // The bundle identifier is the prefix plus the file name, so Alpha.app gets "test.Alpha.app"
    // and the two applications stay distinct.
    void SetUp() override {
        for (const QString& name : {QStringLiteral("Alpha.app"), QStringLiteral("Gamma.app")}) {
            makeTestBundle(root.path(), name,
                           {{QStringLiteral("CFBundleIdentifier"), QStringLiteral("test.") + name}});
        }
        ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("Notes")));
        QFile document(root.filePath(QStringLiteral("readme.txt")));
        // Opening for writing is enough to create the file; it stays empty, and the destructor
        // closes it.
        ASSERT_TRUE(document.open(QIODevice::WriteOnly));
    }

    /// Runs the panel as the menu does; `answer` acts on it once it shows.
    void addItems(const std::function<void(AddItemsPanel&)>& answer) {
        bool answered = false;
        // Queued before the blocking call below, since nothing after that call runs until the
        // panel has closed. The captured locals outlive the callback because it runs during that
        // call.
        QTimer::singleShot(0, [&] {
            auto* panel = qobject_cast<AddItemsPanel*>(QApplication::activeModalWidget());
            ASSERT_NE(panel, nullptr);
            answered = true;
            answer(*panel);
        });
        AddItemsPanel::addItems(*model);
        // Fails when the panel did not come up as the active modal widget, so a test cannot pass
        // without its callback having run.
        EXPECT_TRUE(answered);
    }

    /// Chooses `names` of the folder, in this order, as a user who types them.
    void choose(AddItemsPanel& panel, const QStringList& names) {
        // Comes before the typing because the typed names are relative to the panel's folder.
        panel.setDirectory(root.path());
        QString typed;
        for (const QString& name : names) {
            // Quotes let the file dialog read several names from one line: two names become
            // "Gamma.app" "readme.txt" with a space between them.
            typed += QStringLiteral("\"%1\" ").arg(name);
        }
        // The name edit is found by the object name that Qt's own dialog gives it, so this needs
        // the non-native panel.
        panel.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(typed);
        panel.accept();
    }

    QStringList pinnedNames() const {
        QStringList names;
        // A key that was not stored is decoded as empty bytes, and data that does not decode
        // counts as no pins.
        for (const Pin& pin : Pin::decode(defaults.dataValue(Pin::storageKey).value_or(QByteArray()))
                                  .value_or(std::vector<Pin>{})) {
            names << QFileInfo(pin.path).fileName();
        }
        return names;
    }

    QTemporaryDir root;
};

TEST_F(AddItemsPanelTest, OffersFilesAndFoldersSeveralAtOnceInItsOwnPanel) {
    AddItemsPanel panel;
    EXPECT_EQ(panel.windowTitle(), QStringLiteral("Add to Pilvo"));
    EXPECT_TRUE(panel.testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_EQ(panel.fileMode(), QFileDialog::ExistingFiles);
    // The start folder need not exist on the machine that runs the test; the home folder is
    // expected then.
    const QString start =
        QFileInfo(AddItemsPanel::startFolder).isDir() ? AddItemsPanel::startFolder : QDir::homePath();
    EXPECT_EQ(panel.directory().absolutePath(), start);
}

// Applications go before folders and files in the dock; within each, the panel's order holds.
TEST_F(AddItemsPanelTest, PinsApplicationsFoldersAndFilesInThePanelsOrder) {
    addItems([this](AddItemsPanel& panel) {
        choose(panel, {QStringLiteral("Gamma.app"), QStringLiteral("readme.txt"), QStringLiteral("Alpha.app"),
                       QStringLiteral("Notes")});
    });
    // Gamma was typed before Alpha and readme.txt before Notes, so each group keeps that order
    // although readme.txt was typed between the two applications.
    EXPECT_EQ(pinnedNames(), (QStringList{QStringLiteral("Gamma.app"), QStringLiteral("Alpha.app"),
                                          QStringLiteral("readme.txt"), QStringLiteral("Notes")}));

    addItems([this](AddItemsPanel& panel) {
        choose(panel, {QStringLiteral("Notes"), QStringLiteral("Alpha.app")});
    });
    EXPECT_EQ(pinnedNames().size(), 4) << "what is pinned already stays where it is";
}

TEST_F(AddItemsPanelTest, AChosenFolderIsChosenNotEntered) {
    addItems([this](AddItemsPanel& panel) {
        choose(panel, {QStringLiteral("Notes")});
        // In this file mode Qt's stock dialog would enter a typed folder and stay open, so a
        // hidden panel shows that the folder was taken as the choice.
        EXPECT_FALSE(panel.isVisible());
    });
    EXPECT_EQ(pinnedNames(), QStringList{QStringLiteral("Notes")});
}

TEST_F(AddItemsPanelTest, CancelOrAMissingFilePinsNothing) {
    addItems([](AddItemsPanel& panel) { panel.reject(); });
    EXPECT_TRUE(pinnedNames().isEmpty());

    addItems([this](AddItemsPanel& panel) {
        bool warned = false;
        // The toolkit's warning runs modally inside the accept.
        QTimer::singleShot(0, [&] {
            QWidget* warning = QApplication::activeModalWidget();
            // Without a box over it the panel itself is the active modal widget, so the comparison
            // tells the two apart.
            warned = warning != &panel;
            warning->close();
        });
        choose(panel, {QStringLiteral("Gone.app")});
        EXPECT_TRUE(warned);
        EXPECT_TRUE(panel.isVisible()) << "the panel stays open";
        // The panel is still open after the warning and has to be closed for addItems to return.
        panel.reject();
    });
    EXPECT_TRUE(pinnedNames().isEmpty());
}

} // namespace
} // namespace pilvo
