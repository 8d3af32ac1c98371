/*
 * Runs the thumbnail generator against real files and real helper processes, all below a temporary
 * folder. The fixture writes small shell scripts together with the entries that name them, and
 * points the generator at its own thumbnailer and cache folders. The tests then follow the sources
 * a thumbnail can come from: the toolkit's own decoder, the shared cache and an external helper.
 * They also cover cancelling, time-outs and the parsing of entries.
 */
#include "platform/linux/process_launcher_linux.h"
#include "platform/linux/thumbnail_generator_linux.h"
#include "support/event_wait.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <gtest/gtest.h>
#include <thread>

namespace pilvo {
namespace {

using namespace std::chrono_literals;

QImage filled(int width, int height, QColor colour) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// The CRC that PNG chunks carry, computed bit by bit. The cast to quint8 keeps bytes from 0x80
// upwards from being sign-extended into the upper bits.
quint32 crc32(const QByteArray& bytes) {
    quint32 crc = 0xffffffffU;
    for (const char byte : bytes) {
        crc ^= static_cast<quint8>(byte);
        for (int bit = 0; bit < 8; ++bit) {
            // 0U - (crc & 1U) is all ones when the low bit is set and 0 otherwise, so the
            // polynomial is applied only for a set bit, without a branch.
            crc = (crc >> 1) ^ (0xedb88320U & (0U - (crc & 1U)));
        }
    }
    return ~crc;
}

QByteArray bigEndian(quint32 value) {
    QByteArray bytes(4, Qt::Uninitialized);
    for (int i = 0; i < 4; ++i) {
        // The shifts are 24, 16, 8 and 0, so 23 becomes 00 00 00 17 in hexadecimal.
        bytes[i] = static_cast<char>(value >> (24 - 8 * i));
    }
    return bytes;
}

// A PNG file with the text chunks the shared cache's entries carry (the toolkit's writer cannot
// write keys with colons).
QByteArray pngWithTexts(const QImage& image, const std::vector<std::pair<QByteArray, QByteArray>>& texts) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    // IHDR must stay the first chunk, so the texts go in right behind it, at byte 33. Its 25 bytes
    // are length, type, 13 bytes of data and checksum.
    constexpr qsizetype afterHeader = 8 + 25; // signature, then the IHDR chunk
    QByteArray chunks;
    for (const auto& [key, value] : texts) {
        const QByteArray body = "tEXt" + key + '\0' + value;
        // The length leaves out the four bytes of the chunk type, but the checksum includes them.
        // "Thumb::MTime" with a ten-digit time gives 12 + 1 + 10 = 23 as the length, from a body
        // of 27 bytes.
        chunks += bigEndian(static_cast<quint32>(body.size() - 4)) + body + bigEndian(crc32(body));
    }
    return png.insert(afterHeader, chunks);
}

class ThumbnailGeneratorTest : public testing::Test {
protected:
    // A thumbnailer for plain text that runs `script` (a /bin/sh script; the generator itself never
    // uses a shell) with `exec`'s arguments.
    void installThumbnailer(const QString& script, const QString& exec) {
        const QString program = root.filePath("bin/thumbnail-helper");
        // A failed ASSERT here leaves only this helper; the calling test goes on.
        ASSERT_TRUE(QDir().mkpath(root.filePath("bin")) && QDir().mkpath(root.filePath("thumbnailers")));
        QFile file(program);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(("#!/bin/sh\n" + script + "\n").toUtf8());
        // Closed before any test runs it, because Linux refuses to execute a file that is still
        // open for writing.
        file.close();
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QFile entry(root.filePath("thumbnailers/test.thumbnailer"));
        ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
        entry.write(("[Thumbnailer Entry]\nTryExec=" + program + "\nExec=" + program + " " + exec +
                     "\nMimeType=text/plain;\n")
                        .toUtf8());
    }

    // Both folders lie below `root`, so the thumbnailers and cached pictures of the machine's user
    // play no part in the results.
    LinuxThumbnailGenerator::Options options(std::chrono::milliseconds helperTimeout = 10s) const {
        LinuxThumbnailGenerator::Options made;
        made.thumbnailerFolders = {root.filePath("thumbnailers")};
        made.cacheFolder = root.filePath("cache");
        made.helperTimeout = helperTimeout;
        return made;
    }

    std::unique_ptr<LinuxThumbnailGenerator> generator(std::chrono::milliseconds helperTimeout = 10s) const {
        return std::make_unique<LinuxThumbnailGenerator>(std::make_shared<LinuxProcessLauncher>(),
                                                         options(helperTimeout));
    }

    QString textFile(const QString& name) const {
        const QString path = root.filePath(name);
        QFile file(path);
        // EXPECT and not ASSERT, since ASSERT can only be used in functions that return void.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("some text\n");
        return path;
    }

    QTemporaryDir root;
    // Never cancelled, for calls that should run to their end; the test that cancels `make` has a
    // request of its own.
    ThumbnailRequest request;
};

TEST_F(ThumbnailGeneratorTest, PicturesTheToolkitReadsAreScaledToFitKeepingTheirShape) {
    const QString path = root.filePath("photo.jpg");
    ASSERT_TRUE(filled(4000, 3000, QColor(200, 40, 40)).save(path, "JPEG"));
    const std::optional<QImage> thumbnail = generator()->make(path, 144, request);
    ASSERT_TRUE(thumbnail);
    // The longer side decides the scale: 144 / 4000 = 0.036, and 3000 * 0.036 = 108.
    EXPECT_EQ(thumbnail->size(), QSize(144, 108));
    const QColor centre = thumbnail->pixelColor(72, 54);
    // JPEG is lossy, so the colour is only expected to be close.
    EXPECT_NEAR(centre.red(), 200, 12);
    EXPECT_NEAR(centre.green(), 40, 12);
}

TEST_F(ThumbnailGeneratorTest, ThumbnailersGetTheirArgumentsSeparatelyAndNoShellSeesThem) {
    const QString picture = root.filePath("made.png");
    ASSERT_TRUE(filled(300, 150, Qt::green).save(picture));
    // The script writes each argument on a line of its own and then copies the picture to its
    // fifth argument, the output path. Spaces inside an argument therefore do not change the
    // number of lines.
    installThumbnailer("for argument in \"$@\"; do printf '%s\\n' \"$argument\" >> \"" +
                           root.filePath("arguments") + "\"; done\ncp \"" + picture + "\" \"$5\"",
                       "-s %s %u \"%i\" %o");
    // A shell would split this name at the spaces, strip the quotes and run the command inside it.
    const QString input = textFile("notes $(touch pwned) 'quoted'.txt");

    const std::optional<QImage> thumbnail = generator()->make(input, 144, request);

    ASSERT_TRUE(thumbnail);
    EXPECT_EQ(thumbnail->size(), QSize(144, 72));
    QFile recorded(root.filePath("arguments"));
    ASSERT_TRUE(recorded.open(QIODevice::ReadOnly));
    // The last line break would otherwise add an empty sixth entry.
    const QStringList arguments = QString::fromUtf8(recorded.readAll()).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(arguments.size(), 5);
    EXPECT_EQ(arguments[0], "-s");
    EXPECT_EQ(arguments[1], "144");
    // %u gives the percent-encoded URI, while the quoted %i gives the plain path, spaces included,
    // as a single argument.
    EXPECT_EQ(arguments[2], QString::fromUtf8(QUrl::fromLocalFile(input).toEncoded()));
    EXPECT_EQ(arguments[3], input);
    EXPECT_TRUE(arguments[4].endsWith("/thumbnail.png"));
    EXPECT_FALSE(QFile::exists(root.filePath("pwned")));
    EXPECT_FALSE(QFileInfo::exists(arguments[4])) << "the output's folder is removed";
}

TEST_F(ThumbnailGeneratorTest, AHangingThumbnailerIsKilledOnCancelAndAfterItsTimeOut) {
    const QString pidFile = root.filePath("pid");
    // `exec` replaces the shell with sleep under the same process id, so the id in the file is
    // that of the process that hangs.
    installThumbnailer("echo $$ > \"" + pidFile + "\"\nexec sleep 60", "%i %o");
    const QString input = textFile("hangs.txt");
    const auto helperGone = [&] {
        QFile file(pidFile);
        if (!file.open(QIODevice::ReadOnly)) {
            return false;
        }
        const pid_t pid = static_cast<pid_t>(file.readAll().trimmed().toInt());
        // Signal 0 only asks whether the process exists. One that has ended but has not been
        // waited for still exists, so ESRCH also shows that the generator has reaped its helper.
        // An empty or unreadable id becomes 0 and is turned away first, since kill would take 0 as
        // the whole process group.
        return pid > 0 && ::kill(pid, 0) != 0 && errno == ESRCH;
    };

    auto timed = generator(200ms);
    EXPECT_FALSE(timed->make(input, 144, request)) << "the time-out";
    EXPECT_TRUE(helperGone());

    // Otherwise the canceller would find the first helper's file and cancel before the second
    // helper has started.
    QFile::remove(pidFile);
    // A time-out this long leaves the cancel as the reason for the call to end.
    auto patient = generator(60s);
    ThumbnailRequest cancelled;
    // `make` blocks this thread, so the cancel has to come from another one. It waits for the id
    // file so that a running helper is hit, and cancels even if the file never appears, so the
    // join below cannot wait forever.
    std::thread canceller([&] {
        (void)waitUntil([&] { return QFile::exists(pidFile); }, 10s);
        cancelled.cancel();
    });
    EXPECT_FALSE(patient->make(input, 144, cancelled)) << "the cancel";
    canceller.join();
    EXPECT_TRUE(helperGone());
}

TEST_F(ThumbnailGeneratorTest, TheSharedCacheIsUsedOnlyForTheFilesCurrentVersion) {
    const QString input = textFile("cached.txt");
    const QString uri = QString::fromUtf8(QUrl::fromLocalFile(input).toEncoded());
    // An entry is found by the MD5 of the file's URI, so the URI here has to be encoded exactly as
    // the generator encodes it.
    const QString entry = root.filePath("cache/large/") +
                          QCryptographicHash::hash(uri.toUtf8(), QCryptographicHash::Md5).toHex() + ".png";
    ASSERT_TRUE(QDir().mkpath(root.filePath("cache/large")));
    const auto writeEntry = [&](qint64 modified) {
        QFile file(entry);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(
            pngWithTexts(filled(256, 128, Qt::blue),
                         {{"Thumb::URI", uri.toUtf8()}, {"Thumb::MTime", QByteArray::number(modified)}}));
    };
    // Whole seconds, the unit of the entry's time text.
    const qint64 modified = QFileInfo(input).lastModified().toSecsSinceEpoch();

    writeEntry(modified);
    const std::optional<QImage> cached = generator()->make(input, 144, request);
    ASSERT_TRUE(cached);
    // No thumbnailer is installed, so this picture can only come from the cache: 256 x 128 is
    // scaled by 144 / 256 to 144 x 72.
    EXPECT_EQ(cached->size(), QSize(144, 72));

    writeEntry(modified - 10);
    EXPECT_FALSE(generator()->make(input, 144, request)) << "a stale entry; no thumbnailer for text here";
}

TEST_F(ThumbnailGeneratorTest, AnswersOnItsOwnThreadAndNotAfterACancel) {
    const QString path = root.filePath("small.png");
    ASSERT_TRUE(filled(10, 10, Qt::red).save(path));
    auto generating = generator();
    // Atomic because the callback runs on the generator's thread while this one polls.
    std::atomic<bool> answered{false};
    generating->generate(path, 144, [&](std::optional<QImage> image) { answered = image.has_value(); });
    EXPECT_TRUE(waitUntil([&] { return answered.load(); }));

    std::atomic<int> late{0};
    installThumbnailer("exec sleep 60", "%i %o");
    auto hanging = generator();
    // Cancelled right after the start, while the script would sleep for a minute. The generator is
    // then destroyed before the count is read, and `late` is declared before it because the
    // callback refers to it.
    hanging->generate(textFile("slow.txt"), 144, [&](std::optional<QImage>) { ++late; })->cancel();
    hanging.reset();
    EXPECT_EQ(late.load(), 0);
}

TEST(ThumbnailerEntryTest, ReadsTheCommandAndRefusesEntriesItCannotRun) {
    QTemporaryDir root;
    const auto entryWith = [&](const QString& body) {
        const QString path = root.filePath("entry.thumbnailer");
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(("[Thumbnailer Entry]\n" + body).toUtf8());
        file.close();
        return ThumbnailerEntry::read(path);
    };
    // The escaped quotes stay inside one argument, %s is replaced in the middle of a word, and %%
    // becomes a single percent sign.
    const std::optional<ThumbnailerEntry> quoted =
        entryWith("Exec=sh -c \"a \\\"b\\\"\" --size=%s 100%%\nMimeType=image/png;image/jpeg;\n");
    ASSERT_TRUE(quoted);
    // The entry names only "sh", so the path before it comes from looking the program up.
    EXPECT_TRUE(quoted->executable.endsWith("/sh"));
    // The program itself is not among the arguments. "u", "i" and "o" do not appear because this
    // command has no code for them.
    EXPECT_EQ(quoted->arguments("u", "i", "o", 64), (QStringList{"-c", "a \"b\"", "--size=64", "100%"}));
    // The semicolon at the end adds no empty third type.
    EXPECT_EQ(quoted->mimeTypes, (QStringList{"image/png", "image/jpeg"}));

    // Exec names a program that the first entry has shown to be found, so TryExec alone can cause
    // the refusal. Each of the following entries likewise lacks one thing.
    EXPECT_FALSE(entryWith("TryExec=/no/such/program\nExec=sh %i\nMimeType=image/png;\n")) << "TryExec";
    EXPECT_FALSE(entryWith("Exec=no-such-program-anywhere %i\nMimeType=image/png;\n")) << "program";
    EXPECT_FALSE(entryWith("Exec=sh %i\n")) << "no MIME types";
    EXPECT_FALSE(entryWith("MimeType=image/png;\n")) << "no command";
}

} // namespace
} // namespace pilvo
