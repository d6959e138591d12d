// The programs through a slow link: a relay between the terminal and the
// emulator that carries 960 bytes a second each way (9600 baud, ten bits a
// byte). The first screen's time from the fork, and the lag after 20 held
// Downs (written at an auto-repeat rate): from the last Down's write until
// the output falls silent on the screen the same Downs give on a direct
// terminal. PLACIFY's directory list in a folder of 1,000 subfolders beside
// dialog's and whiptail's menus of as many entries, each with the first
// entry highlighted: a list that a held Down walks down the same way. (The
// menus draw an entry's first letter apart, so they are known by their text.)

#include <algorithm>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bench/bench.h"
#include "bench/minimal_frame.h"
#include "bench/scenes.h"
#include "bench/screen_cells.h"

namespace {

constexpr int kLinkBytesPerSecond = 960;
constexpr int kRuns = 11;
constexpr int kHeldDowns = 20;
constexpr bench::Millis kAutoRepeat{33};
constexpr int kEntries = 1'000;
constexpr bench::Millis kSlowTimeout{60'000};

struct Scene {
    std::string name;
    bench::Command command;
    std::vector<std::string> texts;
    // Tabs from where the program starts to its list.
    int tabs = 0;
    bench::Figures first_screen_s;
    bench::Figures lag_s;
    bench::Screen wanted;
    // The first screen's bytes on a direct terminal.
    std::string first_screen;
};

void draw(bench::PtyProgram& program, const Scene& scene) {
    for (const auto& text : scene.texts) {
        program.wait_for(text, 0, kSlowTimeout);
    }
    program.wait_quiet(bench::kScreenQuiet, kSlowTimeout);
}

void walk_to_list(bench::PtyProgram& program, const Scene& scene) {
    for (int i = 0; i < scene.tabs; ++i) {
        program.send(bench::keys::kTab);
        program.wait_quiet(bench::kScreenQuiet, kSlowTimeout);
    }
}

// On a direct terminal, a Down at a time: the first screen's bytes and the
// screen the Downs lead to.
void direct_screens(Scene& scene) {
    bench::PtyProgram program(scene.command);
    draw(program, scene);
    scene.first_screen = program.output();
    walk_to_list(program, scene);
    for (int i = 0; i < kHeldDowns; ++i) {
        bench::press(program, bench::cursor_key(program, 'B'));
    }
    scene.wanted = bench::screen_after(program.output());
}

// One session through the link: the first screen's seconds and the lag's.
std::vector<double> through_link(const Scene& scene) {
    bench::PtyProgram program(scene.command, kLinkBytesPerSecond);
    draw(program, scene);
    const double first_screen = bench::seconds_between(program.started(), program.last_arrival());
    walk_to_list(program, scene);
    const std::string down = bench::cursor_key(program, 'B');
    const auto start = bench::Clock::now();
    bench::Clock::time_point last{};
    for (int i = 0; i < kHeldDowns; ++i) {
        program.run_until(start + kAutoRepeat * i);
        last = program.send(down);
    }
    program.wait_output(program.size(), kSlowTimeout);
    program.wait_quiet(bench::kScreenQuiet, kSlowTimeout);
    if (const auto difference =
            bench::first_difference(bench::screen_after(program.output()), scene.wanted)) {
        throw std::runtime_error(
            scene.name +
            " through the slow link did not show the screen of the Downs: " + *difference);
    }
    return {first_screen, std::max(0.0, bench::seconds_between(last, program.last_arrival()))};
}

std::string seconds_text(const bench::Figures& figures) {
    return figures.spread_text() + " s";
}

void run() {
    bench::InstallerCopy copy;
    copy.grow_to(kEntries);
    const std::string first = bench::InstallerCopy::subfolder_name(0);
    std::vector<Scene> scenes;
    scenes.push_back({"placify",
                      bench::placify(copy),
                      {std::string(bench::kPlacifyText), first},
                      2,
                      {},
                      {},
                      {},
                      {}});
    scenes.push_back({"dialog",
                      bench::dialog_menu(copy.path(), kEntries),
                      {std::string(bench::kMenuText)},
                      0,
                      {},
                      {},
                      {},
                      {}});
    scenes.push_back({"whiptail",
                      bench::whiptail_menu(copy.path(), kEntries),
                      {std::string(bench::kMenuText)},
                      0,
                      {},
                      {},
                      {},
                      {}});
    for (auto& scene : scenes) {
        direct_screens(scene);
    }
    // The sessions wait on the line nearly all the time: they run side by
    // side, each in a child of its own on a line of its own.
    std::vector<std::pair<Scene*, bench::StartedChild>> sessions;
    for (int i = 0; i < kRuns; ++i) {
        for (auto& scene : scenes) {
            sessions.emplace_back(&scene,
                                  bench::start_in_child([&scene] { return through_link(scene); }));
        }
    }
    for (auto& [scene, child] : sessions) {
        const bench::ChildResult result = bench::result_of(child);
        scene->first_screen_s.add(result.figures.at(0));
        scene->lag_s.add(result.figures.at(1));
    }
    for (const auto& scene : scenes) {
        const std::string prefix = "slow_link.9600." + scene.name;
        bench::report(prefix + ".first_screen", scene.first_screen_s, "s");
        bench::report(prefix + ".lag_after_20_held_downs", scene.lag_s, "s");
    }
    const Scene& placify = scenes[0];
    // The line time of the smallest string that paints the first screen.
    const double floor_bytes = static_cast<double>(bench::proven_screen_bytes(
        placify.first_screen, bench::program_repertoire("xterm-256color")));
    const double line_time_s = floor_bytes / kLinkBytesPerSecond;
    bench::report("slow_link.9600.placify.first_screen.line_time_floor", line_time_s, "s");
    bench::Figures line_time;
    for (std::size_t i = 0; i < placify.first_screen_s.runs(); ++i) {
        line_time.add(line_time_s);
    }
    const bench::Figures first_ratio = bench::ratios(placify.first_screen_s, line_time);
    bench::report("slow_link.9600.placify.first_screen_vs_line_time_floor", first_ratio, "x");
    bench::summarize({.order = 100,
                      .figure = "9600 baud: first screen, PLACIFY, vs the line time of its floor",
                      .today = seconds_text(placify.first_screen_s),
                      .floor = "line-time floor " + std::to_string(line_time_s).substr(0, 5) +
                               " s (" + std::to_string(static_cast<int>(floor_bytes)) +
                               " B at 960 B/s); dialog " + seconds_text(scenes[1].first_screen_s) +
                               ", whiptail " + seconds_text(scenes[2].first_screen_s),
                      .value = first_ratio.median(),
                      .unit = "x",
                      .target = 1.05,
                      .quartiles = std::pair{first_ratio.q1(), first_ratio.q3()},
                      .load = {},
                      .stable = {}});
    bench::summarize({.order = 101,
                      .figure = "9600 baud: lag after 20 held Downs, PLACIFY",
                      .today = seconds_text(placify.lag_s),
                      .floor = "dialog " + seconds_text(scenes[1].lag_s) + ", whiptail " +
                               seconds_text(scenes[2].lag_s),
                      .value = placify.lag_s.median(),
                      .unit = "s",
                      .target = 0.2,
                      .quartiles = {},
                      .load = {},
                      .stable = {}});
}

const bench::Registration registration{"slow_link", run};

}  // namespace
