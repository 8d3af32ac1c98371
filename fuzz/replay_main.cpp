// Runs a harness over files and folders of files given on the command line, as the test suite's
// regression check of the seed corpora and reproducers; no fuzzing.
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

int replay(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
        return 1;
    }
    const QByteArray bytes = file.readAll();
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.constData()),
                           static_cast<size_t>(bytes.size()));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    int failures = 0;
    int files = 0;
    for (int index = 1; index < argc; ++index) {
        const QString argument = QFile::decodeName(argv[index]);
        if (!QFileInfo(argument).isDir()) {
            failures += replay(argument);
            ++files;
            continue;
        }
        QDirIterator entries(argument, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (entries.hasNext()) {
            failures += replay(entries.next());
            ++files;
        }
    }
    std::printf("replayed %d files\n", files);
    return failures == 0 && files > 0 ? 0 : 1;
}
