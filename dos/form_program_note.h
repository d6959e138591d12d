#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace dos {

// The mark a form program carries in its file: an ELF note of this owner and
// type. A form program that chains to a file with the mark leaves the screen
// to it as it stands; any other next program gets the terminal's own screen.
inline constexpr char kFormProgramNoteOwner[] = "Sentrivox";
inline constexpr std::uint32_t kFormProgramNoteType = 0x464f524d;  // "FORM"

// How much of a program file's start is read at once: enough for the ELF
// header, every program header and the note segments of our programs.
inline constexpr std::size_t kProgramHeadSize = 4096;

// Whether the open file, whose first bytes are `head` (up to
// kProgramHeadSize of them), is an ELF program of this machine's byte order
// that carries the mark in one of its note segments. What `head` does not
// hold is read at fixed offsets; a file that is no such program is simply
// unmarked.
bool carries_form_program_note(int fd, std::string_view head);

}  // namespace dos
