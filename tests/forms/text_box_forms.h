#pragma once

// Small forms for the text box tests: one with a box of each kind, and one
// whose multi-line box puts its fixed text back from its own Change procedure.

#include <string>

#include "forms/application.h"
#include "forms/command_button.h"
#include "forms/form.h"
#include "forms/text_box.h"

namespace text_box_demo {

using runtime::Colour;

class Boxes : public runtime::Form {
  public:
    explicit Boxes(runtime::Application& app)
        : Form(app, "BOXES", {.caption = "Boxes", .back_color = Colour::Blue}) {
        Line.on_change = [this] { ++line_changes; };
        Page.on_change = [this] { ++page_changes; };
        Framed.on_change = [this] { ++framed_changes; };
        Assign.on_click = [this] { Page.set_text(assign_text); };
    }

    // A one-row box with BorderStyle 1: no lines, ten columns of text.
    runtime::TextBox Line{*this,
                          {.left = 2,
                           .top = 1,
                           .width = 10,
                           .height = 1,
                           .text = "",
                           .back_color = Colour::BrightWhite,
                           .fore_color = Colour::Black,
                           .border_style = 1,
                           .tab_index = 0}};
    // Outer columns 2-23 and rows 4-11; text in columns 3-21 (19 wide) and
    // rows 5-10 (6 rows); the scroll bar in column 22.
    runtime::TextBox Page{*this,
                          {.left = 2,
                           .top = 4,
                           .width = 22,
                           .height = 8,
                           .text = "",
                           .back_color = Colour::LightGrey,
                           .fore_color = Colour::Black,
                           .border_style = 1,
                           .tab_index = 1,
                           .multi_line = true,
                           .scroll_bars = 2}};
    // A one-line box three rows high: framed, text in columns 31-40 of row 2.
    runtime::TextBox Framed{*this,
                            {.left = 30,
                             .top = 1,
                             .width = 12,
                             .height = 3,
                             .text = "framed",
                             .back_color = Colour::BrightWhite,
                             .fore_color = Colour::Black,
                             .border_style = 1,
                             .tab_index = 2}};
    // Assigns assign_text to Page, as an event procedure would. The Cancel
    // button, so that Esc presses it without taking the focus from a box.
    runtime::CommandButton Assign{*this,
                                  {.left = 30,
                                   .top = 14,
                                   .width = 10,
                                   .height = 1,
                                   .caption = "Assign",
                                   .tab_index = 3,
                                   .is_cancel = true}};

    std::string assign_text;
    int line_changes = 0;
    int page_changes = 0;
    int framed_changes = 0;
};

// Cells of the Boxes form.
inline constexpr int kLineLeft = 2;
inline constexpr int kLineRow = 1;
inline constexpr int kPageLeft = 3;  // first text column
inline constexpr int kPageTop = 5;   // first text row
inline constexpr int kPageRows = 6;
inline constexpr int kPageWidth = 19;
inline constexpr int kPageBar = 22;  // scroll bar column

// The welcome screen's pattern: Load builds the fixed text and assigns it;
// Change calls Load again.
class Fixed : public runtime::Form {
  public:
    explicit Fixed(runtime::Application& app)
        : Form(app, "FIXED", {.caption = "Fixed", .back_color = Colour::Blue}) {
        Text1.on_change = [this] {
            ++change_runs;
            Form_Load();
        };
    }

    void Form_Load() override {
        ++loads;
        Text1.set_text(fixed_text());
    }

    // 30 lines "Line 01" .. "Line 30", a paragraph break after line 10.
    static std::string fixed_text() {
        std::string text;
        for (int i = 1; i <= 30; ++i) {
            text += "Line " + std::string(i < 10 ? "0" : "") + std::to_string(i);
            if (i == 10) {
                text += "\r\n\r";
            } else if (i < 30) {
                text += "\r\n";
            }
        }
        return text;
    }

    // Text in columns 3-75 and rows 2-18 (17 rows); the scroll bar in column 76.
    runtime::TextBox Text1{*this,
                           {.left = 2,
                            .top = 1,
                            .width = 76,
                            .height = 19,
                            .text = "",
                            .back_color = Colour::BrightWhite,
                            .fore_color = Colour::Black,
                            .border_style = 1,
                            .tab_index = 0,
                            .multi_line = true,
                            .scroll_bars = 2}};
    runtime::CommandButton OK{
        *this, {.left = 23, .top = 21, .width = 10, .height = 3, .caption = "OK", .tab_index = 1}};

    int loads = 0;
    int change_runs = 0;
};

}  // namespace text_box_demo
