/*
 * Tests how the download folder is found. The parse tests feed text to UserDirectories::parse with
 * a fixed home and look only at the resulting path. The folder tests write a user-dirs.dirs file
 * under a temporary HOME and ask FileSystem::downloadsDirectory, whose answer also depends on
 * which folders exist on disk.
 */
#include "platform/file_system.h"
#include "platform/user_directories.h"
#include "support/qt_printing.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace pilvo {
namespace {

struct ParseCase {
    // Becomes the end of the test's name, so it may hold only letters, digits and underscores and
    // must be unique.
    const char* name;
    const char* contents;
    // Empty when the assignment must be refused or isn't there.
    std::optional<QString> expected;
};

class UserDirectoriesParseTest : public testing::TestWithParam<ParseCase> {};

TEST_P(UserDirectoriesParseTest, ReadsTheAssignmentWithoutRunningIt) {
    EXPECT_EQ(UserDirectories::parse(QString::fromUtf8(GetParam().contents), u"XDG_DOWNLOAD_DIR",
                                     QStringLiteral("/home/me")),
              GetParam().expected);
}

// $HOME is expanded at the start of the path and as a whole name, so "$HOMEDIR/x" is refused. A
// backslash takes the next character literally: \$c gives $c and \\d gives \d. Whatever would need
// a shell refuses the whole value, not only the odd part.
INSTANTIATE_TEST_SUITE_P(
    Cases, UserDirectoriesParseTest,
    testing::Values(
        ParseCase{"home_relative_path",
                  "# written by the desktop\nXDG_DOWNLOAD_DIR=\"$HOME/Téléchargements\"\n",
                  QStringLiteral("/home/me/Téléchargements")},
        ParseCase{"absolute_path", "XDG_DOWNLOAD_DIR=\"/data/in\"", QStringLiteral("/data/in")},
        ParseCase{"escapes_are_literal", R"(XDG_DOWNLOAD_DIR="$HOME/a \"b\" \$c\\d")",
                  QStringLiteral("/home/me/a \"b\" $c\\d")},
        ParseCase{"the_last_assignment_wins", "XDG_DOWNLOAD_DIR=\"/first\"\nXDG_DOWNLOAD_DIR=\"/second\"\n",
                  QStringLiteral("/second")},
        ParseCase{"other_keys_are_not_read", "XDG_DOWNLOAD_DIRS=\"/x\"\nXDG_MUSIC_DIR=\"/y\"", std::nullopt},
        ParseCase{"another_variable_is_not_expanded", "XDG_DOWNLOAD_DIR=\"$HOMEDIR/x\"", std::nullopt},
        ParseCase{"expansion_later_in_the_path_is_refused", "XDG_DOWNLOAD_DIR=\"/tmp/$HOME\"", std::nullopt},
        ParseCase{"command_substitution_is_refused", "XDG_DOWNLOAD_DIR=\"/tmp/`id`\"", std::nullopt},
        ParseCase{"relative_path_is_refused", "XDG_DOWNLOAD_DIR=\"Downloads\"", std::nullopt},
        ParseCase{"unquoted_value_is_refused", "XDG_DOWNLOAD_DIR=/tmp", std::nullopt},
        ParseCase{"text_after_the_quote_is_refused", "XDG_DOWNLOAD_DIR=\"/tmp\"; rm x", std::nullopt},
        ParseCase{"missing_closing_quote_is_refused", "XDG_DOWNLOAD_DIR=\"/tmp", std::nullopt}),
    [](const auto& row) { return std::string(row.param.name); });

class DownloadsFolderTest : public testing::Test {
protected:
    void SetUp() override {
        home_ = QDir(folder_.path()).canonicalPath();
        savedHome_ = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(home_));
        // With this variable set, the settings would be looked for there and not in the .config
        // folder that configure writes to.
        qunsetenv("XDG_CONFIG_HOME");
        ASSERT_TRUE(QDir(home_).mkpath(QStringLiteral(".config")));
    }
    void TearDown() override { qputenv("HOME", savedHome_); }

    void configure(const QByteArray& contents) const {
        QFile file(home_ + QStringLiteral("/.config/user-dirs.dirs"));
        // Truncating matters as one test writes several settings in turn, down to an empty one.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(contents);
    }

    QTemporaryDir folder_;
    QString home_;
    QByteArray savedHome_;
};

TEST_F(DownloadsFolderTest, TheDesktopsDownloadFolderComesFirst) {
    // Both folders exist, so the result shows which one is preferred.
    ASSERT_TRUE(QDir(home_).mkpath(QStringLiteral("Downloads")));
    ASSERT_TRUE(QDir(home_).mkpath(QStringLiteral("Téléchargements")));
    configure("XDG_DOWNLOAD_DIR=\"$HOME/Téléchargements\"\n");
    EXPECT_EQ(FileSystem::downloadsDirectory(), home_ + QStringLiteral("/Téléchargements"));
}

TEST_F(DownloadsFolderTest, AMissingTurnedOffOrMalformedSettingFallsBackToDownloads) {
    ASSERT_TRUE(QDir(home_).mkpath(QStringLiteral("Downloads")));
    // In turn: a folder that doesn't exist, the home itself, which is how xdg-user-dirs marks a
    // folder as turned off, a value that can't be parsed, and an empty file.
    for (const QByteArray& contents :
         {QByteArray("XDG_DOWNLOAD_DIR=\"$HOME/Missing\""), QByteArray("XDG_DOWNLOAD_DIR=\"$HOME/\""),
          QByteArray("XDG_DOWNLOAD_DIR=$("), QByteArray()}) {
        configure(contents);
        EXPECT_EQ(FileSystem::downloadsDirectory(), home_ + QStringLiteral("/Downloads"))
            << contents.constData();
    }
}

} // namespace
} // namespace pilvo
