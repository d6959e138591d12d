// Pasting a long text in one piece into a one-line and a multi-line text box.

#include <array>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/bench.h"
#include "bench/measure.h"
#include "dos/host_dos.h"
#include "forms/application.h"
#include "forms/form.h"
#include "forms/text_box.h"
#include "headless/headless_session.h"

namespace {

constexpr std::array kPasteBytes{1'000, 10'000, 100'000};

runtime::Settings box_settings(bool multi_line) {
    return {.left = 2,
            .top = 2,
            .width = 36,
            .height = multi_line ? 10 : 1,
            .text = "",
            .back_color = runtime::Colour::BrightWhite,
            .fore_color = runtime::Colour::Black,
            .border_style = 1,
            .tab_index = 0,
            .tab_stop = true,
            .multi_line = multi_line,
            .scroll_bars = multi_line ? 2 : 0};
}

template <bool MultiLine>
class PasteForm : public runtime::Form {
  public:
    explicit PasteForm(runtime::Application& app)
        : Form(app, "PASTEFORM", {.caption = "", .back_color = runtime::Colour::Blue}) {}

    runtime::TextBox Text1{*this, box_settings(MultiLine)};
};

// Words and blanks, so that a multi-line box has line breaks to find.
std::string paste_text(std::size_t bytes) {
    const std::string_view words = "network monitoring pager notice file server ";
    std::string text;
    text.reserve(bytes);
    while (text.size() < bytes) {
        text += words.substr(0, bytes - text.size());
    }
    return text;
}

// In a child: the time from the paste event to the presented frame.
template <bool MultiLine>
std::vector<double> measure_paste(const std::filesystem::path& folder, std::size_t bytes) {
    dos::HostDos dos({bench::drive_c(folder)}, folder);
    runtime::HeadlessSession session(dos);
    session.start<PasteForm<MultiLine>>();
    const std::string text = paste_text(bytes);
    const double seconds = bench::seconds_of([&] { session.paste(text); });
    auto* form = session.app().find<PasteForm<MultiLine>>();
    if (form == nullptr || form->Text1.text().size() != bytes) {
        throw std::runtime_error("the paste did not land whole in the text box");
    }
    return {seconds};
}

template <bool MultiLine>
void run_kind(std::string_view kind) {
    const bench::TempDir folder("installer-bench-paste-");
    std::vector<double> pastes;
    for (const int size : kPasteBytes) {
        const auto bytes = static_cast<std::size_t>(size);
        std::vector<double> times;
        std::vector<double> peaks;
        for (int i = 0; i < 3; ++i) {
            const auto result =
                bench::run_in_child([&] { return measure_paste<MultiLine>(folder.path(), bytes); });
            times.push_back(result.figures.at(0));
            peaks.push_back(result.peak_growth_kib);
        }
        const std::string name = "paste." + std::string(kind) + '.' + std::to_string(size);
        const double seconds = bench::median(times);
        bench::report(name, seconds * 1e3, "ms");
        bench::report(name + ".per_1000_chars", seconds / (size / 1e3) * 1e3, "ms");
        bench::report(name + ".peak_memory", bench::median(peaks), "KiB");
        pastes.push_back(seconds);
    }
    const std::vector<double> sizes(kPasteBytes.begin(), kPasteBytes.end());
    bench::report("paste." + std::string(kind) + ".growth", bench::growth_exponent(sizes, pastes),
                  "(1 = linear)");
}

void run() {
    run_kind<false>("one_line");
    run_kind<true>("multi_line");
}

const bench::Registration registration{"paste", run};

}  // namespace
