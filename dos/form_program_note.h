#pragma once

#include <cstdint>

namespace dos {

// The mark a form program carries in its file: an ELF note of this owner and
// type. A form program that chains to a file with the mark leaves the screen
// to it as it stands; any other next program gets the terminal's own screen.
inline constexpr char kFormProgramNoteOwner[] = "Sentrivox";
inline constexpr std::uint32_t kFormProgramNoteType = 0x464f524d;  // "FORM"

// Whether the open file is an ELF program of this machine's byte order that
// carries the mark in one of its note segments. Reads the file at fixed
// offsets only; a file that is no such program is simply unmarked.
bool carries_form_program_note(int fd);

}  // namespace dos
