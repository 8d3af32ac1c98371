/*
 * Recognises an executable by an ELF note inside it, independent of its name and location. The
 * search goes from the file header through the program headers to the note segments, and walks the
 * notes of each until owner, type and identifier match. Sizes and offsets come from the file, so
 * they are checked before the bytes they describe are used. A failed read of the file header gives
 * false, while an unreadable segment is passed over.
 */
#include "platform/linux/program_note.h"

#include "platform/linux/file_descriptor.h"

#include <QFile>
#include <cstring>
#include <elf.h>
#include <fcntl.h>
#include <optional>
#include <vector>

namespace pilvo::ProgramNote {

namespace {

// Limits against a damaged or hostile file: real executables have a few dozen program headers and
// notes of a few hundred bytes.
constexpr Elf64_Half maximumHeaders = 256;
// Bounds the memory one segment can claim, since its size is taken from the file.
constexpr Elf64_Xword maximumNoteBytes = 64 * 1024;

// Reads at an absolute position without moving the file offset; a short read, as at the end of the
// file, counts as a failure.
template <typename Value> std::optional<Value> readAt(int descriptor, off_t offset) {
    Value value{};
    return ::pread(descriptor, &value, sizeof value, offset) == static_cast<ssize_t>(sizeof value)
               ? std::optional(value)
               : std::nullopt;
}

std::optional<std::vector<char>> readBytes(int descriptor, off_t offset, std::size_t size) {
    std::vector<char> bytes(size);
    return ::pread(descriptor, bytes.data(), size, offset) == static_cast<ssize_t>(size)
               ? std::optional(bytes)
               : std::nullopt;
}

// Rounds up to a multiple of 4, to which the name and description of a note are padded: 6 becomes
// 8, and 8 stays 8.
constexpr std::size_t aligned(std::size_t size) {
    return (size + 3) & ~std::size_t{3};
}

std::string_view text(const char* bytes, std::size_t size) {
    // Names and the identifier end with a NUL that the note's size counts.
    return size > 0 && bytes[size - 1] == '\0' ? std::string_view(bytes, size - 1) : std::string_view();
}

// Walks records of a header, a padded name and a padded description. A 6-byte name and a 20-byte
// description at offset 0 put the name at 12, the description at 12 + 8 = 20 and the next record
// at 40.
bool holdsNote(const std::vector<char>& notes) {
    std::size_t offset = 0;
    while (offset + sizeof(Elf64_Nhdr) <= notes.size()) {
        Elf64_Nhdr header{};
        // Copied out because the bytes at `offset` need not be aligned for the header type.
        std::memcpy(&header, notes.data() + offset, sizeof header);
        const std::size_t name = offset + sizeof header;
        const std::size_t description = name + aligned(header.n_namesz);
        const std::size_t end = description + aligned(header.n_descsz);
        // Must precede the comparisons below, which read the name and description in place. A
        // record reaching past the segment also leaves no known start for a next one, so the walk
        // stops.
        if (header.n_namesz > notes.size() || header.n_descsz > notes.size() || end > notes.size()) {
            return false;
        }
        if (header.n_type == type && text(notes.data() + name, header.n_namesz) == owner &&
            text(notes.data() + description, header.n_descsz) == identifier) {
            return true;
        }
        offset = end;
    }
    return false;
}

// Accepts 64-bit little-endian files only, as the fields are read straight into the Elf64
// structures. The entry size has to match because isCarriedBy() steps through the table by
// sizeof(Elf64_Phdr).
bool isNativeElf(const Elf64_Ehdr& header) {
    return std::memcmp(header.e_ident, ELFMAG, SELFMAG) == 0 && header.e_ident[EI_CLASS] == ELFCLASS64 &&
           header.e_ident[EI_DATA] == ELFDATA2LSB && header.e_phentsize == sizeof(Elf64_Phdr) &&
           header.e_phnum <= maximumHeaders;
}

} // namespace

bool isCarriedBy(const QString& path) {
    const FileDescriptor file(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC));
    if (!file.isValid()) {
        return false;
    }
    const std::optional<Elf64_Ehdr> header = readAt<Elf64_Ehdr>(file.get(), 0);
    if (!header || !isNativeElf(*header)) {
        return false;
    }
    for (Elf64_Half index = 0; index < header->e_phnum; ++index) {
        const auto segment =
            readAt<Elf64_Phdr>(file.get(), static_cast<off_t>(header->e_phoff + index * sizeof(Elf64_Phdr)));
        // Skips just this segment: a file may have several note segments, and the wanted note can
        // be in a later one.
        if (!segment || segment->p_type != PT_NOTE || segment->p_filesz > maximumNoteBytes) {
            continue;
        }
        const auto notes = readBytes(file.get(), static_cast<off_t>(segment->p_offset), segment->p_filesz);
        if (notes && holdsNote(*notes)) {
            return true;
        }
    }
    return false;
}

} // namespace pilvo::ProgramNote
