#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A small model of a VT-style terminal, for checking what the terminal
// writer's bytes leave on a screen: it knows exactly the sequences the writer
// may send, and records anything else as an error. Auto-wrap is off, as the
// terminal session sets it. Erases take the pen's colours (background-colour
// erase); the line-drawing set is G0 or G1 designated as the VT100 graphics
// (ESC ( 0, ESC ) 0) and invoked by SI and SO. A cell keeps the colours it
// shows: one printed in reverse video (SGR 7) has its pen's colours swapped.
// Reverse video with bold, with a bright colour code or with the terminal's
// own colours, and an erase in reverse video, show differently on different
// terminals: each is an error. SU scrolls the whole screen (the writer sets
// no scrolling margins): the rows that leave its top go into the
// scrollback, as a terminal that keeps them does.
class TerminalModel {
  public:
    struct Cell {
        std::string glyph = " ";
        int fore = 39;  // 39 and 49: the terminal's default colours
        int back = 49;
        // How fore and back are named: 0, an SGR code as above; 5, a
        // 256-colour index (38;5;n, 48;5;n); 2, 0xRRGGBB (38;2;r;g;b).
        int fore_form = 0;
        int back_form = 0;
        bool bold = false;
        bool line_drawing = false;  // the glyph is shown in the line-drawing set
        bool reversed = false;      // printed in reverse video, the colours as shown
        bool operator==(const Cell&) const = default;
    };

    TerminalModel(int columns, int rows)
        : columns_(columns), rows_(rows), cells_(static_cast<std::size_t>(columns * rows)) {}

    // A sequence must lie whole within one call, since a cut one is recorded as an error and not
    // kept for the next. Each branch moves i forward, which is what ends the loop.
    void feed(std::string_view bytes) {
        std::size_t i = 0;
        while (i < bytes.size()) {
            // Plain char may be signed; without the cast a UTF-8 lead byte such as 0xE2 could be
            // negative and pass for a control byte.
            auto b = static_cast<unsigned char>(bytes[i]);
            if (b == 0x1B) {
                i = sequence(bytes, i);
            } else if (b == 0x08) {
                cursor_x = std::max(0, cursor_x - 1);
                ++i;
            } else if (b == '\r') {
                cursor_x = 0;
                ++i;
            } else if (b == '\n') {
                // Within the screen only: the writer never scrolls it.
                if (cursor_y + 1 >= rows_) {
                    errors.emplace_back("line feed on the last row");
                } else {
                    // The column is kept, so text can be written down a column with line feeds
                    // alone.
                    ++cursor_y;
                }
                ++i;
            } else if (b == 0x0E || b == 0x0F) {
                // SO (0x0E) invokes G1 and SI (0x0F) G0; what either is designated as does not
                // change.
                shifted_ = b == 0x0E;
                ++i;
            } else if (b < 0x20 || b == 0x7F) {
                errors.push_back("control byte " + std::to_string(b));
                ++i;
            } else {
                // The lead byte gives the length: U+2500 is E2 94 80, so three bytes form one
                // glyph. The text must be well-formed UTF-8, and every character takes one column.
                std::size_t length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
                print(std::string(bytes.substr(i, length)));
                i += length;
            }
        }
    }

    // Bytes of another program (a child, a scribble over the screen), whose
    // reverse video is no business of the writer's: not checked as above.
    void feed_foreign(std::string_view bytes) {
        checked_ = false;
        feed(bytes);
        checked_ = true;
    }

    const Cell& cell(int x, int y) const { return cells_[index(x, y)]; }
    int cursor_x = 0;
    int cursor_y = 0;
    bool cursor_visible = true;
    std::vector<std::string> errors;
    // The rows scrolled off the top, the oldest first.
    std::vector<std::vector<Cell>> scrollback;

  private:
    std::size_t index(int x, int y) const {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(columns_) +
               static_cast<std::size_t>(x);
    }
    Cell pen_;
    bool reverse_ = false;
    bool checked_ = true;

    void check(bool fine, const char* error) {
        if (checked_ && !fine) {
            errors.emplace_back(error);
        }
    }
    // The designations of G0 and G1 (true: the line-drawing set) and which
    // of them is invoked.
    bool g0_line_drawing_ = false;
    bool g1_line_drawing_ = false;
    bool shifted_ = false;
    std::optional<Cell> last_printed_;

    void print(std::string glyph) {
        if (cursor_x >= columns_ || cursor_y >= rows_) {
            errors.emplace_back("print outside the screen");
            return;
        }
        Cell& c = cells_[index(cursor_x, cursor_y)];
        c = shown_pen();
        c.glyph = std::move(glyph);
        c.line_drawing = shifted_ ? g1_line_drawing_ : g0_line_drawing_;
        last_printed_ = c;
        if (cursor_x + 1 < columns_) {
            ++cursor_x;
        }
    }

    // The colours a character printed now shows.
    Cell shown_pen() {
        if (!reverse_) {
            return pen_;
        }
        Cell shown = pen_;
        check(!pen_.bold, "reverse video with bold");
        check(pen_.fore != 39 && pen_.back != 49, "reverse video with the terminal's own colours");
        // A colour code for the foreground and its background code lie ten
        // apart; no bright code is reversed.
        check(pen_.fore_form != 0 || pen_.fore <= 37, "reverse video with a bright colour code");
        check(pen_.back_form != 0 || pen_.back <= 47, "reverse video with a bright colour code");
        std::swap(shown.fore, shown.back);
        std::swap(shown.fore_form, shown.back_form);
        shown.reversed = true;
        if (pen_.fore_form == 0) {
            shown.back = pen_.fore + 10;
        }
        if (pen_.back_form == 0) {
            shown.fore = pen_.back - 10;
        }
        return shown;
    }

    void erase_check() { check(!reverse_, "erase in reverse video"); }

    // REP: the last character printed, again, in the colours it had.
    void repeat(int count) {
        if (!last_printed_) {
            errors.emplace_back("repeat without a character");
            return;
        }
        // One printed blank at column 0 and then a count of 79 fill columns 1 to 79, a full row of
        // 80. A larger count just rewrites the last column.
        for (int k = 0; k < count; ++k) {
            Cell& c = cells_[index(cursor_x, cursor_y)];
            c = *last_printed_;
            if (cursor_x + 1 < columns_) {
                ++cursor_x;
            }
        }
    }

    // SU: the screen `count` rows up, its top rows into the scrollback, and
    // the rows that come in at the bottom erased in the pen's colours. A
    // scroll of more rows than the screen has is an error: what comes of the
    // rows beyond it differs from terminal to terminal.
    void scroll_up(int count) {
        erase_check();
        if (count > rows_) {
            errors.emplace_back("scroll beyond the screen");
            count = rows_;
        }
        const auto row_cells = static_cast<std::ptrdiff_t>(columns_);
        for (int y = 0; y < count; ++y) {
            scrollback.emplace_back(cells_.begin() + y * row_cells,
                                    cells_.begin() + (y + 1) * row_cells);
        }
        std::move(cells_.begin() + count * row_cells, cells_.end(), cells_.begin());
        Cell blank = pen_;
        blank.glyph = " ";
        std::fill(cells_.end() - count * row_cells, cells_.end(), blank);
    }

    // Takes the index of the ESC and returns that of the first byte after the sequence.
    std::size_t sequence(std::string_view bytes, std::size_t i) {
        if (i + 2 < bytes.size() && (bytes[i + 1] == '(' || bytes[i + 1] == ')')) {
            bool& designated = bytes[i + 1] == '(' ? g0_line_drawing_ : g1_line_drawing_;
            if (bytes[i + 2] == '0' || bytes[i + 2] == 'B') {
                designated = bytes[i + 2] == '0';
            } else {
                errors.emplace_back("unknown character set");
            }
            return i + 3;
        }
        if (i + 1 >= bytes.size() || bytes[i + 1] != '[') {
            errors.emplace_back("unknown escape");
            // Only the ESC is skipped, so the bytes after it are read as ordinary input.
            return i + 1;
        }
        std::size_t j = i + 2;
        std::string params;
        // Parameter and intermediate bytes lie in 0x20 to 0x3F, and the first byte outside is the
        // final one: ESC [ 4;6H gives "4;6" and 'H'.
        while (j < bytes.size() && static_cast<unsigned char>(bytes[j]) >= 0x20 &&
               static_cast<unsigned char>(bytes[j]) <= 0x3F) {
            params += bytes[j++];
        }
        if (j >= bytes.size()) {
            errors.emplace_back("unfinished sequence");
            return j;
        }
        apply(params, bytes[j]);
        return j + 1;
    }

    static std::vector<int> numbers(const std::string& params) {
        // -1 marks an omitted number and keeps it apart from a written 0: "" gives {-1} and ";5"
        // gives {-1, 5}.
        std::vector<int> out(1, -1);
        for (char c : params) {
            if (c == ';') {
                out.push_back(-1);
            } else {
                // The first digit replaces the -1: for "25" the value goes from -1 to 2 and then
                // to 25.
                out.back() = (out.back() < 0 ? 0 : out.back() * 10) + (c - '0');
            }
        }
        return out;
    }

    void apply(const std::string& params, char final_byte) {
        if (params == "?25" && (final_byte == 'h' || final_byte == 'l')) {
            cursor_visible = final_byte == 'h';
            return;
        }
        std::vector<int> n = numbers(params);
        auto at = [&n](std::size_t k, int fallback) {
            return k < n.size() && n[k] >= 0 ? n[k] : fallback;
        };
        switch (final_byte) {
            case 'H':
                cursor_y = at(0, 1) - 1;
                cursor_x = at(1, 1) - 1;
                break;
            case 'G':
                cursor_x = std::min(columns_ - 1, at(0, 1) - 1);
                break;
            case 'd':
                cursor_y = std::min(rows_ - 1, at(0, 1) - 1);
                break;
            case 'C':
                cursor_x = std::min(columns_ - 1, cursor_x + at(0, 1));
                break;
            case 'D':
                cursor_x = std::max(0, cursor_x - at(0, 1));
                break;
            case 'A':
                cursor_y = std::max(0, cursor_y - at(0, 1));
                break;
            case 'B':
                cursor_y = std::min(rows_ - 1, cursor_y + at(0, 1));
                break;
            case 'X':
                erase_check();
                for (int x = cursor_x; x < std::min(columns_, cursor_x + at(0, 1)); ++x) {
                    Cell& c = cells_[index(x, cursor_y)];
                    c = pen_;
                    c.glyph = " ";
                }
                break;
            case 'b':
                repeat(at(0, 1));
                break;
            case 'S':
                scroll_up(at(0, 1));
                break;
            case 'J': {
                // ED 2, the whole screen, or ED 0, from the cursor on.
                erase_check();
                const int mode = at(0, 0);
                if (mode != 2 && mode != 0) {
                    errors.emplace_back("erase above");
                }
                const std::size_t from = mode == 2 ? 0 : index(cursor_x, cursor_y);
                for (std::size_t k = from; k < cells_.size(); ++k) {
                    cells_[k] = pen_;
                    cells_[k].glyph = " ";
                }
                break;
            }
            case 'm':
                for (std::size_t k = 0; k < n.size(); ++k) {
                    const int code = n[k] < 0 ? 0 : n[k];
                    if (code == 38 || code == 48) {
                        k = extended_colour(n, k, code == 38 ? pen_.fore : pen_.back,
                                            code == 38 ? pen_.fore_form : pen_.back_form);
                    } else {
                        sgr(code);
                    }
                }
                break;
            default:
                errors.push_back(std::string("unknown sequence ") + params + final_byte);
        }
    }

    // The colour of 38 or 48 at n[k] and its sub-parameters; the index of the
    // last one taken.
    std::size_t extended_colour(const std::vector<int>& n, std::size_t k, int& colour, int& form) {
        const int kind = k + 1 < n.size() ? n[k + 1] : -1;
        const std::size_t count = kind == 5 ? 1 : kind == 2 ? 3 : 0;
        // Returning the size ends the caller's loop, so the rest of the sequence is dropped and
        // the colour stays as it was.
        if (count == 0 || k + 1 + count >= n.size()) {
            errors.emplace_back("malformed extended colour");
            return n.size();
        }
        int value = 0;
        for (std::size_t j = 0; j < count; ++j) {
            const int part = n[k + 2 + j];
            if (part < 0 || part > 255) {
                errors.emplace_back("extended colour out of range");
            }
            // Parts are joined in base 256: 255, 255, 85 become 0xFFFF55, while the single part of
            // form 5 stays the index itself.
            value = value * 256 + part;
        }
        // Both references point into the pen, so these assignments change the colour of what is
        // printed next.
        colour = value;
        form = kind;
        return k + 1 + count;
    }

    void sgr(int code) {
        if (code == 0) {
            pen_ = Cell{};
            reverse_ = false;
        } else if (code == 7 || code == 27) {
            reverse_ = code == 7;
        } else if (code == 1) {
            pen_.bold = true;
        } else if (code == 22) {
            pen_.bold = false;
        } else if ((code >= 30 && code <= 37) || (code >= 90 && code <= 97)) {
            pen_.fore = code;
            pen_.fore_form = 0;
        } else if ((code >= 40 && code <= 47) || (code >= 100 && code <= 107)) {
            pen_.back = code;
            pen_.back_form = 0;
        } else {
            errors.push_back("unknown SGR " + std::to_string(code));
        }
    }

    int columns_;
    int rows_;
    std::vector<Cell> cells_;
};
