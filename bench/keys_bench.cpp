// Keys on a drawn screen, as a user presses them: the bytes each answer
// takes on the terminal, and the round trip from the key's write to the last
// byte of its answer. PLACIFY in a folder of 1,000 subfolders, beside dialog's
// and whiptail's input boxes.

#include <string>
#include <string_view>

#include "bench/bench.h"
#include "bench/scenes.h"

namespace {

constexpr int kSessions = 3;
constexpr int kKeys = 12;
constexpr int kSubfolders = 1'000;

struct KeyFigures {
    bench::Figures bytes;
    bench::Figures ms;

    void press(bench::PtyProgram& program, std::string_view key) {
        for (int i = 0; i < kKeys; ++i) {
            const bench::Answer answer = bench::press(program, key);
            bytes.add(static_cast<double>(answer.bytes));
            ms.add(answer.seconds * 1e3);
        }
    }

    void report(const std::string& name, bool with_time) const {
        bench::report(name + ".bytes", bytes.median(), "bytes");
        if (with_time) {
            bench::report(name + ".round_trip", ms.median(), "ms");
        }
    }
};

struct Typing {
    KeyFigures character;
    KeyFigures backspace;

    // Characters typed at the end of the text, then as many Backspaces.
    void type(bench::PtyProgram& program) {
        character.press(program, "x");
        backspace.press(program, bench::keys::kBackspace);
    }

    void report(const std::string& program) const {
        character.report("keys." + program + ".typed_character", true);
        backspace.report("keys." + program + ".backspace", true);
    }
};

void run() {
    bench::InstallerCopy copy;
    copy.grow_to(kSubfolders);
    const std::string first_folder = bench::InstallerCopy::subfolder_name(0);
    Typing placify;
    KeyFigures down;
    KeyFigures page_down;
    Typing dialog;
    Typing whiptail;
    for (int session = 0; session < kSessions; ++session) {
        {
            bench::PtyProgram program(bench::placify(copy));
            bench::wait_drawn(program, 0, {bench::kPlacifyText, first_folder});
            // From Drive1 through DirPath to Dir1.
            bench::settle(program, bench::keys::kTab);
            bench::settle(program, bench::keys::kTab);
            down.press(program, bench::keys::kDown);
            page_down.press(program, bench::keys::kPageDown);
            // To Text3, the caret at the end of its text.
            bench::settle(program, bench::keys::kTab);
            bench::settle(program, bench::keys::kEnd);
            placify.type(program);
        }
        {
            bench::PtyProgram program(bench::dialog_inputbox(copy.path()));
            bench::wait_drawn(program, 0, {bench::kInputboxText});
            dialog.type(program);
        }
        {
            bench::PtyProgram program(bench::whiptail_inputbox(copy.path()));
            bench::wait_drawn(program, 0, {bench::kInputboxText});
            whiptail.type(program);
        }
    }
    placify.report("placify");
    down.report("keys.placify.list_down", true);
    page_down.report("keys.placify.page_down", true);
    dialog.report("dialog");
    whiptail.report("whiptail");
}

const bench::Registration registration{"keys", run};

}  // namespace
