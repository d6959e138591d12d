/*
 * Keeps a reader or writer in a pointer that doubles as the open state: set by opening, tested
 * before each read or write, emptied on closing.
 */
#include "location/open_file.h"

#include <utility>

#include "dos/run_error.h"

namespace location {

void InputFile::open(dos::Services& dos, std::string_view path) {
    reader_ = dos.open_input(path);
}

std::string InputFile::read_line() {
    if (!reader_) {
        throw dos::RunError(dos::err::kBadFileNameOrNumber);
    }
    return reader_->read_line();
}

void InputFile::close() {
    // Emptied before the close, so that a close that throws still leaves nothing open here for a
    // later step.
    if (auto reader = std::exchange(reader_, nullptr)) {
        reader->close();
    }
}

void OutputFile::create(dos::Services& dos, std::string_view path) {
    writer_ = dos.create_output(path);
}

void OutputFile::write_line(std::string_view text) {
    if (!writer_) {
        throw dos::RunError(dos::err::kBadFileNameOrNumber);
    }
    writer_->write_line(text);
}

void OutputFile::close() {
    if (auto writer = std::exchange(writer_, nullptr)) {
        writer->close();
    }
}

}  // namespace location
