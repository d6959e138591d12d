#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "dos/services.h"

namespace location {

// A file that a procedure opens in one trapped step and uses in later ones.
// An open that fails leaves it closed, and a read or write on a closed file
// fails with 52 "Bad file name or number": each later step then fails in its
// turn, and the procedure's trap deals with it as with any failing step.
// Closing a file that is not open does nothing. Whatever is still open when
// the procedure ends is dropped with it.
class InputFile {
  public:
    void open(dos::Services& dos, std::string_view path);
    std::string read_line();
    void close();

  private:
    std::unique_ptr<dos::TextReader> reader_;
};

// An output file replaces the file it names only on a successful close(); one
// dropped while still open leaves the previous file untouched.
class OutputFile {
  public:
    void create(dos::Services& dos, std::string_view path);
    void write_line(std::string_view text);
    void close();

  private:
    std::unique_ptr<dos::TextWriter> writer_;
};

}  // namespace location
