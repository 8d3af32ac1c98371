/*
 * Checks that the marker is found in the built program but not in the test runner, another
 * executable, a missing path or a damaged copy.
 */
#include "platform/linux/program_note.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace pilvo {
namespace {

TEST(ProgramNoteTest, OnlyTheProgramsBuildCarriesIt) {
    EXPECT_TRUE(ProgramNote::isCarriedBy(QStringLiteral(PILVO_EXECUTABLE)));
    EXPECT_FALSE(ProgramNote::isCarriedBy(QStringLiteral("/proc/self/exe"))) << "the test runner is no dock";
    EXPECT_FALSE(ProgramNote::isCarriedBy(QStringLiteral("/bin/sleep")));
    EXPECT_FALSE(ProgramNote::isCarriedBy(QStringLiteral("/nonexistent")));
}

TEST(ProgramNoteTest, ACutOrForeignFileIsNoProgram) {
    QFile program(QStringLiteral(PILVO_EXECUTABLE));
    ASSERT_TRUE(program.open(QIODevice::ReadOnly));
    const QByteArray head = program.read(4096);
    QTemporaryDir folder;
    // A 64-bit ELF header is 64 bytes long, so the first piece ends inside it and the second right
    // after it. The third is plain text with no ELF structure, and the last file is empty.
    for (const QByteArray& bytes :
         {head.left(40), head.left(64), QByteArray("Pilvo com.quorvalen.Pilvo"), QByteArray()}) {
        const QString path = folder.filePath(QStringLiteral("file"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        EXPECT_FALSE(ProgramNote::isCarriedBy(path)) << bytes.size();
    }
}

} // namespace
} // namespace pilvo
