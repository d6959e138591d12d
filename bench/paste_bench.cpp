// A paste of 100,000 characters into a one-line text box, end to end: from
// the first byte written to the terminal until the last byte of the answer.
// PLACIFY's target box beside dialog's and whiptail's input boxes. As a
// terminal does, the paste is bracketed only for a program that turned on
// bracketed paste (mode 2004); the others take it as typed keys.

#include <cstdio>
#include <exception>
#include <string>
#include <string_view>

#include "bench/bench.h"
#include "bench/scenes.h"
#include "bench/screen_cells.h"

namespace {

constexpr int kRuns = 11;
constexpr int kPeerRuns = 11;
constexpr std::size_t kPasteCharacters = 100'000;
constexpr bench::Millis kPeerTimeout{60'000};

std::string pasted_text() {
    const std::string_view words = "network monitoring pager notice file server ";
    std::string text;
    text.reserve(kPasteCharacters);
    while (text.size() < kPasteCharacters) {
        text += words.substr(0, kPasteCharacters - text.size());
    }
    return text;
}

double paste_seconds(bench::PtyProgram& program, const std::string& text,
                     bench::Millis timeout = bench::PtyProgram::kTimeout) {
    const bool bracketed =
        bench::last_private_mode(program.output(), bench::kBracketedPasteMode).value_or(false);
    const std::string paste = bracketed ? std::string(bench::keys::kPasteStart) + text +
                                              std::string(bench::keys::kPasteEnd)
                                        : text;
    const std::size_t from = program.size();
    const auto sent = program.send(paste, timeout);
    program.wait_output(from, timeout);
    program.wait_quiet(bench::kScreenQuiet, timeout);
    return bench::seconds_between(sent, program.last_arrival());
}

double placify_paste(const bench::InstallerCopy& copy, const std::string& paste) {
    copy.reset();
    bench::PtyProgram program(bench::placify(copy));
    bench::wait_drawn(program, 0, {bench::kPlacifyText});
    // From Drive1 through DirPath and Dir1 to Text3, the caret at the end.
    for (int i = 0; i < 3; ++i) {
        bench::settle(program, bench::keys::kTab);
    }
    bench::settle(program, bench::keys::kEnd);
    return paste_seconds(program, paste);
}

// A peer may give up on the paste; that is said on the error output, and
// its figure left out.
void peer_paste(std::string_view name, const bench::Command& command, const std::string& paste) {
    bench::Figures ms;
    try {
        for (int i = 0; i < kPeerRuns; ++i) {
            bench::PtyProgram program(command);
            bench::wait_drawn(program, 0, {bench::kInputboxText});
            ms.add(paste_seconds(program, paste, kPeerTimeout) * 1e3);
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "paste.%.*s: %s\n", static_cast<int>(name.size()), name.data(),
                     error.what());
        return;
    }
    bench::report("paste." + std::string(name) + ".100000", ms, "ms");
}

void run() {
    const bench::InstallerCopy copy;
    const std::string paste = pasted_text();
    bench::Figures ms;
    for (int i = 0; i < kRuns; ++i) {
        ms.add(placify_paste(copy, paste) * 1e3);
    }
    bench::report("paste.placify.100000", ms, "ms");
    bench::report("paste.placify.100000.per_1000_characters", ms.median() / 100, "ms");
    peer_paste("whiptail", bench::whiptail_inputbox(copy.path()), paste);
    peer_paste("dialog", bench::dialog_inputbox(copy.path()), paste);
}

const bench::Registration registration{"paste", run};

}  // namespace
