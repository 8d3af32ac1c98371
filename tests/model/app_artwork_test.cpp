/*
 * Tests two sides of AppArtwork. stableImage should hand back one image object per id until the
 * pixels change or retain drops the id; these tests need no services and pass null for both.
 * selectedIcon should pick an icon file from a bundle according to stored preferences and the
 * system appearance; its fixture builds a temporary bundle with fake services and recognises the
 * loaded file by its colour. Results are compared as pointers where identity matters and by pixel
 * colour where content matters.
 */
#include "model/app_artwork.h"
#include "support/fake_appearance.h"
#include "support/fake_preference_service.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace pilvo {
namespace {

// Each call makes a new image object, so two calls with one colour give equal pixels at different
// addresses. The stableImage tests rest on that.
ImageRef filled(QColor color, QSize size = {64, 64}) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return makeImageRef(std::move(image));
}

TEST(AppArtworkStableImage, KeepsItsObjectWhilePixelsStayTheSame) {
    AppArtwork artwork(nullptr, nullptr);
    const QString id = QStringLiteral("/Applications/Mail.app");

    const ImageRef first = artwork.stableImage(filled(Qt::red), id);
    EXPECT_EQ(artwork.stableImage(filled(Qt::red), id), first);

    const ImageRef changed = artwork.stableImage(filled(Qt::blue), id);
    EXPECT_NE(changed, first);
    EXPECT_EQ(changed->pixelColor(0, 0), QColor(Qt::blue));

    // Retaining the id keeps its entry, while the empty set drops it. changed is still held here,
    // so a new image cannot turn up at its address and make the last check fail by chance.
    artwork.retain({id});
    EXPECT_EQ(artwork.stableImage(filled(Qt::blue), id), changed);
    artwork.retain({});
    EXPECT_NE(artwork.stableImage(filled(Qt::blue), id), changed);
}

TEST(AppArtworkStableImage, SameObjectRepaintedGetsANewImage) {
    AppArtwork artwork(nullptr, nullptr);
    const QString id = QStringLiteral("/Applications/Mail.app");
    // A non-const handle to the image, so that the test can repaint the object it has already
    // passed in.
    auto icon = std::make_shared<QImage>(*filled(Qt::red));

    const ImageRef first = artwork.stableImage(icon, id);
    EXPECT_EQ(artwork.stableImage(icon, id), first);

    // The pointer stays the same and only the pixels change. Comparing addresses would miss this,
    // so the pixels seen before must be remembered apart from the caller's object.
    icon->fill(Qt::green);
    const ImageRef repainted = artwork.stableImage(icon, id);
    EXPECT_NE(repainted, first);
    EXPECT_EQ(repainted->pixelColor(0, 0), QColor(Qt::green));
}

TEST(AppArtworkStableImage, IdsAreKeptApart) {
    AppArtwork artwork(nullptr, nullptr);
    const ImageRef mail = artwork.stableImage(filled(Qt::red), QStringLiteral("mail"));
    const ImageRef maps = artwork.stableImage(filled(Qt::red), QStringLiteral("maps"));

    EXPECT_NE(mail, maps);
    EXPECT_EQ(artwork.stableImage(filled(Qt::red), QStringLiteral("mail")), mail);
}

// Each resource file is filled with its own colour, so the loaded image tells which file it was.
const std::vector<std::pair<QString, QColor>>& resources() {
    static const std::vector<std::pair<QString, QColor>> files{
        {QStringLiteral("icon-codex-light.png"), QColor(10, 0, 0)},
        {QStringLiteral("icon-codex-dark-color.png"), QColor(20, 0, 0)},
        {QStringLiteral("icon-codex-light-beta.png"), QColor(30, 0, 0)},
        {QStringLiteral("icon-codex-dark-color-beta.png"), QColor(40, 0, 0)},
        {QStringLiteral("icon-codex-light-nightly.png"), QColor(50, 0, 0)},
        {QStringLiteral("unlisted.png"), QColor(60, 0, 0)},
    };
    return files;
}

// A temporary bundle with the resource files, and an AppArtwork wired to fakes. artwork takes raw
// pointers to the fakes, so they are declared before it: members are built in this order and
// destroyed in reverse.
class AppArtworkSelectedIcon : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(QDir(bundle.path()).mkpath(QStringLiteral("Contents/Resources")));
        for (const auto& [name, color] : resources()) {
            // PNG is lossless, so the colour read back later can be compared exactly.
            ASSERT_TRUE(filled(color)->save(resourcePath(name)));
        }
    }

    QString resourcePath(const QString& name) const {
        return QDir(bundle.path()).filePath(QStringLiteral("Contents/Resources/") + name);
    }

    void choose(const QVariantMap& values) {
        preferences->fakeDomain(AppArtwork::selectingBundleID)->setStored(values);
    }

    ImageRef select(const std::optional<QString>& bundleID = AppArtwork::selectingBundleID) {
        return artwork.selectedIcon(bundle.path(), bundleID);
    }

    QTemporaryDir bundle;
    std::shared_ptr<FakePreferenceService> preferences = std::make_shared<FakePreferenceService>();
    std::shared_ptr<FakeAppearance> appearance = std::make_shared<FakeAppearance>();
    AppArtwork artwork{preferences.get(), appearance.get()};
};

struct SelectionCase {
    const char* name;
    QVariantMap preferences;
    SystemAppearance appearance;
    std::optional<QColor> expected; // the colour of the file loaded, none when nothing is selected
};

class SelectedIconChoice : public AppArtworkSelectedIcon,
                           public testing::WithParamInterface<SelectionCase> {};

const QString preference = QStringLiteral("DockIconPreference");
const QString resource = QStringLiteral("DockIconResourceName");

// An empty expected colour means a null image. Otherwise the red value alone identifies the file:
// 10 is the light icon, 20 the dark one.
TEST_P(SelectedIconChoice, PreferenceAdmitsAndAppearanceChoosesTheVariant) {
    const SelectionCase& row = GetParam();
    choose(row.preferences);
    appearance->setEffectiveAppearance(row.appearance);

    const ImageRef icon = select();

    if (!row.expected) {
        EXPECT_EQ(icon, nullptr);
        return;
    }
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->pixelColor(0, 0), *row.expected);
}

// The preference only has to be a known text; the appearance then decides between light and dark.
// The dark variant has dark-color in place of light in its name, so icon-codex-light-beta.png (30)
// leads to icon-codex-dark-color-beta.png (40). The nightly icon has no dark file in the bundle,
// so its dark case yields nothing rather than the light icon. unlisted.png does exist there, yet
// 10 is expected and not 60: being on disk is not enough.
INSTANTIATE_TEST_SUITE_P(
    AppArtwork, SelectedIconChoice,
    testing::Values(SelectionCase{"dark_choice_under_light_appearance_draws_light",
                                  {{preference, "codex-dark"}},
                                  SystemAppearance::light,
                                  QColor(10, 0, 0)},
                    SelectionCase{"light_choice_under_dark_appearance_draws_dark",
                                  {{preference, "codex-light"}},
                                  SystemAppearance::dark,
                                  QColor(20, 0, 0)},
                    SelectionCase{"named_resource_is_used",
                                  {{preference, "codex-system"}, {resource, "icon-codex-light-nightly.png"}},
                                  SystemAppearance::light,
                                  QColor(50, 0, 0)},
                    SelectionCase{"named_resource_gets_its_dark_variant",
                                  {{preference, "codex-system"}, {resource, "icon-codex-light-beta.png"}},
                                  SystemAppearance::dark,
                                  QColor(40, 0, 0)},
                    SelectionCase{"unlisted_resource_falls_back_to_the_light_icon",
                                  {{preference, "codex-system"}, {resource, "unlisted.png"}},
                                  SystemAppearance::light,
                                  QColor(10, 0, 0)},
                    SelectionCase{"missing_dark_file_selects_nothing",
                                  {{preference, "codex-system"}, {resource, "icon-codex-light-nightly.png"}},
                                  SystemAppearance::dark,
                                  std::nullopt},
                    SelectionCase{"no_preference_selects_nothing",
                                  {{resource, "icon-codex-light.png"}},
                                  SystemAppearance::light,
                                  std::nullopt},
                    SelectionCase{"preference_that_is_no_text_selects_nothing",
                                  {{preference, 1LL}},
                                  SystemAppearance::light,
                                  std::nullopt},
                    SelectionCase{"unknown_preference_selects_nothing",
                                  {{preference, "codex-blue"}},
                                  SystemAppearance::light,
                                  std::nullopt}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(AppArtworkSelectedIcon, OtherApplicationsSelectNothingWithoutReadingPreferences) {
    // A valid choice is stored first, so a null result comes from the id and not from a missing
    // preference. The count of 0 shows that the preference domain was not even synchronized.
    choose({{preference, QStringLiteral("codex-light")}});
    const auto domain = preferences->fakeDomain(AppArtwork::selectingBundleID);

    EXPECT_EQ(select(QStringLiteral("com.openai.codex.helper")), nullptr);
    EXPECT_EQ(select(std::nullopt), nullptr);
    EXPECT_EQ(domain->synchronizeCount(), 0);
}

TEST_F(AppArtworkSelectedIcon, ReloadsAReplacedFileAndReadsTheChoiceAfresh) {
    choose({{preference, QStringLiteral("codex-light")}});
    const ImageRef first = select();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(select(), first);

    const QString path = resourcePath(QStringLiteral("icon-codex-light.png"));
    ASSERT_TRUE(filled(QColor(70, 0, 0))->save(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // The second save can fall within the timestamp resolution of the file system. Moving the time
    // 60 seconds ahead makes sure that the file looks changed.
    ASSERT_TRUE(
        file.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
    const ImageRef replaced = select();
    ASSERT_NE(replaced, first);
    EXPECT_EQ(replaced->pixelColor(0, 0), QColor(70, 0, 0));

    // Another process changes the choice: the next call sees it.
    choose({{preference, QStringLiteral("codex-light")},
            {resource, QStringLiteral("icon-codex-light-beta.png")}});
    EXPECT_EQ(select()->pixelColor(0, 0), QColor(30, 0, 0));
}

} // namespace
} // namespace pilvo
