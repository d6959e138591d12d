// The text-line reader: any bytes, delivered in chunks of any size, with or
// without a bound on a line's length.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dos/line_splitter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    // The first byte chooses how the bytes arrive and how long a line may be.
    std::size_t chunk = data[0] % 16 + 1;
    const std::size_t bound =
        data[0] >> 5 == 0 ? dos::LineSplitter::kNoBound : static_cast<std::size_t>(data[0] >> 5);
    std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    std::size_t at = 0;
    bool refused = false;
    dos::LineSplitter splitter(
        [&](char* buffer, std::size_t room) {
            if (refused) {
                std::abort();  // nothing is read after a refusal
            }
            std::size_t n = std::min({room, chunk, bytes.size() - at});
            std::memcpy(buffer, bytes.data() + at, n);
            at += n;
            chunk = chunk % 7 + 1;
            return n;
        },
        data[0] % 5 + 1, bound);

    std::size_t total = 0;
    std::size_t lines = 0;
    try {
        while (auto line = splitter.next_line()) {
            if (line->find_first_of(std::string("\r\0\x1A", 3)) != std::string::npos) {
                std::abort();  // a line never holds CR, NUL or Ctrl-Z
            }
            if (line->size() > bound) {
                std::abort();  // never more than the bound
            }
            total += line->size();
            if (++lines > bytes.size() + 1 || total > bytes.size()) {
                std::abort();  // more came out than went in
            }
        }
    } catch (const dos::LineTooLong&) {
        if (bound == dos::LineSplitter::kNoBound) {
            std::abort();  // without a bound every line comes back
        }
        refused = true;
        try {
            splitter.next_line();
            std::abort();  // a refusal is for good
        } catch (const dos::LineTooLong&) {
        }
        return 0;
    }
    if (splitter.next_line()) {
        std::abort();  // the end stays the end
    }
    return 0;
}
