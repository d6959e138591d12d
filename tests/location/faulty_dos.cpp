/*
 * Hands out DOS services whose directory creation and output files can be made to throw run
 * errors. The settings are read when a call comes in: a path on the refusing drive throws before
 * the inner services are reached, while a file with the failing name is really created and its
 * writer wrapped. The wrapper keeps its own copy of the write number and error, so later settings,
 * heal() included, do not reach a writer already handed out.
 */
#include "tests/location/faulty_dos.h"

#include <cctype>
#include <utility>

#include "base/codepage.h"
#include "dos/run_error.h"

namespace location::testing {

namespace {

class FailingWriter : public dos::TextWriter {
  public:
    FailingWriter(std::unique_ptr<dos::TextWriter> inner, int at_write, int error)
        : inner_(std::move(inner)), at_write_(at_write), error_(error) {}

    void write_line(std::string_view text) override {
        // Counted before the comparison, so at_write 3 passes two lines on, throws at the third
        // and would pass a fourth. With 0 no write matches.
        if (++writes_ == at_write_) {
            throw dos::RunError(error_);
        }
        inner_->write_line(text);
    }
    void close() override {
        if (at_write_ == 0) {
            throw dos::RunError(error_);
        }
        inner_->close();
    }

  private:
    std::unique_ptr<dos::TextWriter> inner_;
    int at_write_;
    int error_;
    int writes_ = 0;
};

// The last part of a DOS path, in capitals.
std::string file_name(std::string_view path) {
    // The colon counts too, so C:OUT.TXT and C:\DATA\out.txt both give OUT.TXT.
    const auto separator = path.find_last_of("\\/:");
    return base::to_upper(separator == std::string_view::npos ? path : path.substr(separator + 1));
}

}  // namespace

void FaultyDos::fail_output(const std::string& name, int at_write, int error) {
    failing_name_ = base::to_upper(name);
    failing_write_ = at_write;
    output_error_ = error;
}

void FaultyDos::refuse_drive(char letter, int mkdir_error, int create_error) {
    refusing_drive_ = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    mkdir_error_ = mkdir_error;
    create_error_ = create_error;
}

void FaultyDos::heal() {
    failing_name_.clear();
    refusing_drive_ = 0;
}

bool FaultyDos::on_refusing_drive(std::string_view path) const {
    // The length check must precede path[1]. A path without a drive letter does not match.
    return refusing_drive_ != 0 && path.size() >= 2 && path[1] == ':' &&
           std::toupper(static_cast<unsigned char>(path[0])) == refusing_drive_;
}

void FaultyDos::make_directory(std::string_view path) {
    if (on_refusing_drive(path)) {
        throw dos::RunError(mkdir_error_);
    }
    inner_.make_directory(path);
}

std::unique_ptr<dos::TextWriter> FaultyDos::create_output(std::string_view path) {
    if (on_refusing_drive(path)) {
        throw dos::RunError(create_error_);
    }
    auto writer = inner_.create_output(path);
    if (!failing_name_.empty() && file_name(path) == failing_name_) {
        return std::make_unique<FailingWriter>(std::move(writer), failing_write_, output_error_);
    }
    return writer;
}

}  // namespace location::testing
