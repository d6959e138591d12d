/*
 * Gives line-by-line reading and writing of text files, on the host or on a NUL device that keeps
 * no state. A host file is opened and checked first, then its descriptor passes to a reader that
 * feeds chunks to a LineSplitter. Written lines go to a ReplacingFile, which is committed on
 * close, so that close can fail too. After close, the host reader and writer refuse further lines,
 * while the NUL ones behave as before.
 */
#include "dos/host_text_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "base/host_io.h"
#include "base/unique_fd.h"
#include "dos/host_errors.h"
#include "dos/line_splitter.h"
#include "dos/replacing_file.h"
#include "dos/run_error.h"

namespace dos {
namespace {

constexpr std::size_t kReadChunkBytes = std::size_t{64} * 1024;

class HostTextReader : public TextReader {
  public:
    // The callback holds this, so the reader must stay at one address for as long as it lives.
    explicit HostTextReader(base::UniqueFd fd)
        : fd_(std::move(fd)),
          lines_([this](char* buffer, std::size_t size) { return fill(buffer, size); },
                 kReadChunkBytes, kMaxTextLineBytes) {}

    std::string read_line() override {
        // Checked before the splitter is asked, which may still hold unread bytes after close().
        if (!fd_) {
            throw RunError(err::kBadFileNameOrNumber);
        }
        std::optional<std::string> line;
        try {
            // A line of 65536 bytes passes and one of 65537 throws; the splitter then throws on
            // every later call.
            line = lines_.next_line();
        } catch (const LineTooLong&) {
            // More than the reader keeps for one line.
            throw RunError(err::kOutOfMemory);
        }
        // An empty line is not the end: "\r\n" gives "" first and nullopt on the next call.
        if (!line) {
            throw RunError(err::kInputPastEndOfFile);
        }
        return std::move(*line);
    }

    void close() override { fd_.reset(); }

  private:
    std::size_t fill(char* buffer, std::size_t size) {
        ssize_t n = base::read_some(fd_.get(), buffer, size);
        if (n < 0) {
            throw_host_error(errno, HostOperation::Transfer);
        }
        // A count of 0 tells the splitter that the file has ended.
        return static_cast<std::size_t>(n);
    }

    base::UniqueFd fd_;
    LineSplitter lines_;
};

class HostTextWriter : public TextWriter {
  public:
    explicit HostTextWriter(const HostEntry& file)
        : file_(std::make_unique<ReplacingFile>(file, ReplacingFile::Fallback::RewriteInPlace)) {}

    void write_line(std::string_view text) override {
        if (!file_) {
            throw RunError(err::kBadFileNameOrNumber);
        }
        file_->write(text);
        file_->write("\r\n");
    }

    void close() override {
        if (!file_) {
            return;
        }
        // Whatever commit() answers, the file is closed afterwards.
        auto file = std::move(file_);
        // file_ is already null here, so if this throws, a second close() does nothing and
        // write_line() is refused.
        file->commit();
    }

  private:
    std::unique_ptr<ReplacingFile> file_;
};

class NulReader : public TextReader {
  public:
    std::string read_line() override { throw RunError(err::kInputPastEndOfFile); }
    void close() override {}
};

class NulWriter : public TextWriter {
  public:
    void write_line(std::string_view /*line*/) override {}
    void close() override {}
};

}  // namespace

base::UniqueFd open_host_file(const HostEntry& file, HostOperation operation, struct stat* opened) {
    // Non-blocking, so that a FIFO cannot hang the program before it is refused.
    constexpr int kFlags = O_RDONLY | O_NONBLOCK | O_NOCTTY;
    base::UniqueFd fd = file.open(kFlags);
    if (!fd) {
        throw_host_error(errno, operation);
    }
    struct stat info {};
    // Asks the descriptor, not the name, so the file checked is the one that will be read.
    if (::fstat(fd.get(), &info) != 0) {
        throw_host_error(errno, operation);
    }
    // A folder can be opened read-only too, so it is refused here.
    if (!S_ISREG(info.st_mode)) {
        throw RunError(err::kPathFileAccessError);
    }
    if (opened != nullptr) {
        *opened = info;
    }
    // The status flags are those it was opened with: no need to ask for them.
    ::fcntl(fd.get(), F_SETFL, kFlags & ~O_NONBLOCK);
    return fd;
}

std::unique_ptr<TextReader> open_host_text(const HostEntry& file) {
    return std::make_unique<HostTextReader>(open_host_file(file, HostOperation::OpenFile));
}

std::unique_ptr<TextWriter> create_host_text(const HostEntry& file) {
    return std::make_unique<HostTextWriter>(file);
}

std::unique_ptr<TextReader> open_nul_text() {
    return std::make_unique<NulReader>();
}
std::unique_ptr<TextWriter> create_nul_text() {
    return std::make_unique<NulWriter>();
}

}  // namespace dos
