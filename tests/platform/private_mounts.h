#pragma once

#include <QString>
#include <functional>
#include <optional>

namespace pilvo {

/// Runs `body` in a child process with a mount namespace of its own, where the test may mount
/// file systems without touching the machine's. Answers whether `body` returned true; none when
/// this machine allows no private mounts (the caller skips). `body` reports its own findings on
/// standard error.
std::optional<bool> inPrivateMounts(const std::function<bool()>& body);

/// Mounts a small empty file system at `path` (a folder); false with a message when it cannot.
bool mountScratch(const QString& path);

/// Makes `source` appear also at `path` (a folder); false with a message when it cannot.
bool bindMount(const QString& source, const QString& path);

} // namespace pilvo
