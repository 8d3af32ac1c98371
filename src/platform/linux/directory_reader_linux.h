#pragma once

#include "platform/directory_reader.h"

namespace pilvo {

/// Lists folders with opendir, readdir and statx. Hidden items are those whose name begins with a
/// dot. Creation dates are the birth times statx reports (none where the file system keeps
/// none); the date an item was added is its status-change time, the nearest fact Linux keeps, as a
/// rename or link into the folder sets it. Types and their descriptions come from the MIME
/// database by the name's extension, so listing reads no file's contents.
class LinuxDirectoryReader final : public DirectoryReader {
public:
    std::vector<DirectoryItem> list(const QString& path) override;
};

} // namespace pilvo
