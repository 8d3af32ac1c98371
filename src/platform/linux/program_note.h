#pragma once

#include <QString>
#include <cstdint>
#include <string_view>

namespace pilvo::ProgramNote {

/// The ELF note every build of the program carries (src/main.cpp), whatever its file is called
/// and wherever it lies: owner "Pilvo", type 1, the bundle identifier as its text.
inline constexpr std::string_view owner = "Pilvo";
inline constexpr std::uint32_t type = 1;
inline constexpr std::string_view identifier = "com.quorvalen.Pilvo";

/// Whether the ELF file at `path` (such as "/proc/PID/exe") carries that note in one of its note
/// segments. Reads only the headers and the notes; anything that is not such a file gives false.
bool isCarriedBy(const QString& path);

} // namespace pilvo::ProgramNote
