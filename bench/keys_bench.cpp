// Keys on a drawn screen, as a user presses them: the bytes each answer
// takes on the terminal, and the round trip from the key's write to the last
// byte of its answer. PLACIFY in a folder of 1,000 subfolders, beside dialog's
// and whiptail's input boxes, and in a list of 100,000 subfolders; and a
// burst of 20 Downs written at once, its bytes beside the net change of the
// screen (the smallest string that turns the screen before into the screen
// after, proven by replay).

#include <string>
#include <string_view>

#include "bench/bench.h"
#include "bench/minimal_frame.h"
#include "bench/scenes.h"

namespace {

constexpr int kSessions = 3;
constexpr int kKeys = 12;
constexpr int kSubfolders = 1'000;
constexpr int kBigList = 100'000;
constexpr int kBurstDowns = 20;
constexpr int kBursts = 11;
constexpr double kChangeTarget = 1.15;

// A row of the summary: the bytes of an answer in a list of `subfolders`
// beside its net change.
void summarize_change(const std::string& what, int subfolders, const bench::Figures& bytes,
                      const bench::Figures& net_change, const bench::Figures& ms, int order) {
    bench::summarize(
        {.order = order,
         .figure =
             what + ", bytes vs the net change, " + std::to_string(subfolders) + " subfolders",
         .today =
             std::to_string(static_cast<int>(bytes.median())) + " B in " + ms.spread_text() + " ms",
         .floor = "net change " + std::to_string(static_cast<int>(net_change.median())) + " B",
         .value = bench::ratio(bytes.median(), net_change.median()),
         .unit = "x",
         .target = kChangeTarget,
         .quartiles = {},
         .load = {},
         .stable = {}});
}

struct KeyFigures {
    bench::Figures bytes;
    bench::Figures ms;
    // The smallest string that makes the same change of the screen, where
    // asked for.
    bench::Figures net_change;

    void press(bench::PtyProgram& program, std::string_view key,
               const bench::Repertoire* repertoire = nullptr) {
        for (int i = 0; i < kKeys; ++i) {
            press_once(program, key, repertoire);
        }
    }

    void press_once(bench::PtyProgram& program, std::string_view key,
                    const bench::Repertoire* repertoire = nullptr) {
        const std::size_t from = program.size();
        const bench::Answer answer = bench::press(program, key);
        bytes.add(static_cast<double>(answer.bytes));
        ms.add(answer.seconds * 1e3);
        if (repertoire != nullptr) {
            const std::string_view output = program.output();
            net_change.add(static_cast<double>(bench::proven_change_bytes(
                output.substr(0, from), output.substr(from), *repertoire)));
        }
    }

    void report(const std::string& name, bool with_time) const {
        bench::report(name + ".bytes", bytes.median(), "bytes");
        if (with_time) {
            bench::report(name + ".round_trip", ms, "ms");
        }
        if (!net_change.empty()) {
            bench::report(name + ".net_change_bytes", net_change.median(), "bytes");
            bench::report(name + ".bytes_vs_net_change",
                          bench::ratio(bytes.median(), net_change.median()), "x");
        }
    }

    // A row of the summary: the answer's bytes beside its net change.
    void summarize(const std::string& key, int order) const {
        summarize_change(key, kSubfolders, bytes, net_change, ms, order);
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

struct Burst {
    bench::Figures bytes;
    bench::Figures net_change;
    bench::Figures ms;

    // From the top of the list: the Downs in one write, until the output
    // falls silent.
    void once(bench::PtyProgram& program, const bench::Repertoire& entry) {
        bench::settle(program, bench::keys::kHome);
        std::string downs;
        for (int i = 0; i < kBurstDowns; ++i) {
            downs += bench::keys::kDown;
        }
        const std::size_t from = program.size();
        const bench::Answer answer = bench::press(program, downs, bench::kScreenQuiet);
        bytes.add(static_cast<double>(answer.bytes));
        ms.add(answer.seconds * 1e3);
        net_change.add(static_cast<double>(
            bench::proven_change_bytes(std::string_view(program.output()).substr(0, from),
                                       std::string_view(program.output()).substr(from), entry)));
    }

    void report(int size, int order) const {
        const std::string name = "keys.placify.burst_of_20_downs." + std::to_string(size);
        bench::report(name + ".bytes", bytes.median(), "bytes");
        bench::report(name + ".net_change_bytes", net_change.median(), "bytes");
        bench::report(name + ".bytes_vs_net_change",
                      bench::ratio(bytes.median(), net_change.median()), "x");
        bench::report(name + ".time", ms, "ms");
        summarize_change("20 Downs written at once", size, bytes, net_change, ms, order);
    }
};

// The list of 100,000 subfolders: Down, PageDown, End and Home, and bursts.
void big_list(const bench::Repertoire& entry) {
    bench::InstallerCopy copy;
    copy.grow_to(kBigList);
    bench::PtyProgram program(bench::placify(copy));
    bench::wait_drawn(program, 0, {bench::kPlacifyText, bench::InstallerCopy::subfolder_name(0)});
    bench::settle(program, bench::keys::kTab);
    bench::settle(program, bench::keys::kTab);
    KeyFigures down;
    KeyFigures page_down;
    KeyFigures end;
    KeyFigures home;
    down.press(program, bench::keys::kDown);
    page_down.press(program, bench::keys::kPageDown);
    for (int i = 0; i < kKeys; ++i) {
        end.press_once(program, bench::keys::kEnd);
        home.press_once(program, bench::keys::kHome);
    }
    Burst burst;
    for (int i = 0; i < kBursts; ++i) {
        burst.once(program, entry);
    }
    const std::string n = std::to_string(kBigList);
    down.report("keys.placify.list_down." + n, true);
    page_down.report("keys.placify.page_down." + n, true);
    end.report("keys.placify.end." + n, true);
    home.report("keys.placify.home." + n, true);
    burst.report(kBigList, 41);
}

void run() {
    const bench::Repertoire entry = bench::program_repertoire("xterm-256color");
    Burst burst;
    bench::InstallerCopy copy;
    copy.grow_to(kSubfolders);
    const std::string first_folder = bench::InstallerCopy::subfolder_name(0);
    Typing placify;
    KeyFigures down;
    KeyFigures page_down;
    KeyFigures end;
    Typing dialog;
    Typing whiptail;
    for (int session = 0; session < kSessions; ++session) {
        {
            bench::PtyProgram program(bench::placify(copy));
            bench::wait_drawn(program, 0, {bench::kPlacifyText, first_folder});
            // From Drive1 through DirPath to Dir1.
            bench::settle(program, bench::keys::kTab);
            bench::settle(program, bench::keys::kTab);
            down.press(program, bench::keys::kDown, &entry);
            page_down.press(program, bench::keys::kPageDown, &entry);
            for (int i = 0; i < kKeys / 2; ++i) {
                end.press_once(program, bench::keys::kEnd, &entry);
                bench::settle(program, bench::keys::kHome);
            }
            for (int i = 0; i < (kBursts + kSessions - 1) / kSessions; ++i) {
                burst.once(program, entry);
            }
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
    end.report("keys.placify.end", true);
    down.summarize("one Down", 35);
    page_down.summarize("one PageDown", 36);
    end.summarize("End", 37);
    dialog.report("dialog");
    whiptail.report("whiptail");
    burst.report(kSubfolders, 40);
    big_list(entry);
}

const bench::Registration registration{"keys", run};

}  // namespace
