/*
 * Searches an ELF program for the form program mark in three stages: the identification bytes
 * settle byte order and class, the program headers lead to the note segments, and the notes in
 * each are walked one after another. Reads go through read_at, which copies from the head already
 * in memory and turns to the file for the rest. What cannot be read or does not fit counts as
 * unmarked.
 */
#include "dos/form_program_note.h"

#include <elf.h>

#include <bit>
#include <cstring>
#include <string_view>
#include <vector>

#include "base/host_io.h"

namespace dos {
namespace {

// More program headers or a larger note segment than any program of ours
// has: not looked at.
constexpr std::size_t kMaxProgramHeaders = 64;
constexpr std::size_t kMaxNoteSegment = 4096;

// `size` bytes of the file at `offset`: from the head where it holds them,
// else read.
bool read_at(int fd, std::string_view head, void* out, std::size_t size, std::uint64_t offset) {
    // The offset is compared first, so the subtraction cannot wrap. With a head of 4096 bytes, 64
    // bytes at 4032 are copied, while 64 bytes at 4040 are read from the file.
    if (offset <= head.size() && size <= head.size() - offset) {
        std::memcpy(out, head.data() + offset, size);
        return true;
    }
    return base::read_some_at(fd, out, size, static_cast<off_t>(offset)) ==
           static_cast<ssize_t>(size);
}

template <class T>
bool read_at(int fd, std::string_view head, T& value, std::uint64_t offset) {
    return read_at(fd, head, &value, sizeof value, offset);
}

std::size_t padded(std::size_t size, std::size_t alignment) {
    // Rounds up to a multiple of the alignment: 10 becomes 12 for 4, and 16 for 8.
    return (size + alignment - 1) / alignment * alignment;
}

bool holds_mark(std::string_view notes, std::size_t alignment) {
    // The owner includes its closing zero byte, since a note's name size counts it.
    constexpr std::string_view owner(kFormProgramNoteOwner, sizeof kFormProgramNoteOwner);
    while (notes.size() >= sizeof(Elf64_Nhdr)) {
        // Both classes share the layout of a note's header: three words.
        Elf64_Nhdr header{};
        std::memcpy(&header, notes.data(), sizeof header);
        notes.remove_prefix(sizeof header);
        const std::size_t name_size = padded(header.n_namesz, alignment);
        const std::size_t desc_size = padded(header.n_descsz, alignment);
        // Subtracting the name size only after it is known to fit keeps the check free of
        // overflow.
        if (name_size > notes.size() || desc_size > notes.size() - name_size) {
            return false;
        }
        if (header.n_type == kFormProgramNoteType && notes.substr(0, header.n_namesz) == owner) {
            return true;
        }
        notes.remove_prefix(name_size + desc_size);
    }
    return false;
}

template <class FileHeader, class ProgramHeader>
bool scan_notes(int fd, std::string_view head) {
    FileHeader file{};
    if (!read_at(fd, head, file, 0) || file.e_phentsize != sizeof(ProgramHeader) ||
        file.e_phnum > kMaxProgramHeaders) {
        return false;
    }
    for (std::size_t i = 0; i < file.e_phnum; ++i) {
        ProgramHeader segment{};
        if (!read_at(fd, head, segment, file.e_phoff + i * sizeof segment)) {
            return false;
        }
        if (segment.p_type != PT_NOTE || segment.p_filesz > kMaxNoteSegment) {
            continue;
        }
        std::vector<char> notes(segment.p_filesz);
        if (!read_at(fd, head, notes.data(), notes.size(), segment.p_offset)) {
            // Another segment may still carry the mark, whereas an unreadable program header ends
            // the search.
            continue;
        }
        if (holds_mark({notes.data(), notes.size()}, segment.p_align == 8 ? 8 : 4)) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool carries_form_program_note(int fd, std::string_view head) {
    unsigned char ident[EI_NIDENT] = {};
    if (!read_at(fd, head, ident, sizeof ident, 0) || std::memcmp(ident, ELFMAG, SELFMAG) != 0) {
        return false;
    }
    constexpr unsigned char kOwnByteOrder =
        std::endian::native == std::endian::little ? ELFDATA2LSB : ELFDATA2MSB;
    // The headers are copied into structs without swapping bytes, so only the machine's own order
    // can be read.
    if (ident[EI_DATA] != kOwnByteOrder) {
        return false;
    }
    switch (ident[EI_CLASS]) {
        case ELFCLASS64:
            return scan_notes<Elf64_Ehdr, Elf64_Phdr>(fd, head);
        case ELFCLASS32:
            return scan_notes<Elf32_Ehdr, Elf32_Phdr>(fd, head);
        default:
            return false;
    }
}

}  // namespace dos
