/*
 * Takes a command line apart without running or looking up anything. parse_command_line goes over
 * the line twice: the first pass lifts out the redirections and gathers the remainder in rest, the
 * second splits rest into command word, raw text and arguments. When error is set, parsing stopped
 * early and the name and arguments are still empty.
 */
#include "dos/command_line.h"

#include "base/codepage.h"

namespace dos {
namespace {

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

bool is_delimiter(char c) {
    return is_blank(c) || c == ',' || c == ';' || c == '=';
}

// Commas, semicolons and equals signs do not end a target, though they do separate words: ">A,B"
// names "A,B".
bool ends_target(char c) {
    return is_blank(c) || c == '<' || c == '>' || c == '|';
}

}  // namespace

bool fits_command_tail(std::string_view line) {
    return line.size() <= kMaxCommandLine && line.find('\0') == std::string_view::npos;
}

std::optional<std::string> command_after_switch(std::string_view tail) {
    while (!tail.empty() && is_blank(tail.front())) {
        tail.remove_prefix(1);
    }
    // No blank is needed after the switch: "/CDIR" gives "DIR".
    if (tail.size() < 2 || tail[0] != '/' || (tail[1] != 'C' && tail[1] != 'c')) {
        return std::nullopt;
    }
    tail.remove_prefix(2);
    while (!tail.empty() && is_blank(tail.front())) {
        tail.remove_prefix(1);
    }
    return std::string(tail);
}

CommandLine parse_command_line(std::string_view line) {
    CommandLine parsed;
    line = line.substr(0, line.find_first_of("\r\n"));

    // Redirections first: they may stand anywhere in the line.
    std::string rest;
    for (std::size_t i = 0; i < line.size();) {
        char c = line[i];
        if (c == '|') {
            parsed.error = "Bad command or file name";
            return parsed;
        }
        if (c != '>' && c != '<') {
            rest += c;
            ++i;
            continue;
        }
        // "DIR>>A.TXT /W" sets output to "A.TXT" with append true and leaves "DIR", two blanks and
        // "/W" in rest.
        bool append = c == '>' && i + 1 < line.size() && line[i + 1] == '>';
        i += append ? 2 : 1;
        while (i < line.size() && is_blank(line[i])) {
            ++i;
        }
        std::size_t begin = i;
        while (i < line.size() && !ends_target(line[i])) {
            ++i;
        }
        // No target was found, as in "DIR >" or "DIR > >A".
        if (i == begin) {
            parsed.error = "Syntax error";
            return parsed;
        }
        std::string target(line.substr(begin, i - begin));
        if (c == '<') {
            parsed.input = std::move(target);
        } else {
            parsed.output = Redirection{std::move(target), append};
        }
        // What stood on either side of the redirection stays apart.
        rest += ' ';
    }

    std::size_t i = 0;
    while (i < rest.size() && is_delimiter(rest[i])) {
        ++i;
    }
    std::size_t word_begin = i;
    // A slash ends the command word unless it is its first character, so "DIR/W" gives "DIR" and
    // the switch "/W".
    while (i < rest.size() && !is_delimiter(rest[i]) && (i == word_begin || rest[i] != '/')) {
        ++i;
    }
    parsed.name = base::to_upper(std::string_view(rest).substr(word_begin, i - word_begin));
    // Just one delimiter is dropped, so further blanks in front of an ECHO text survive; a slash
    // is not a delimiter and stays in the text.
    if (i < rest.size() && is_delimiter(rest[i])) {
        parsed.text = rest.substr(i + 1);
    } else {
        parsed.text = rest.substr(i);
    }
    // This also removes the blank that a redirection left behind: "ECHO HI>F" has the text "HI".
    while (!parsed.text.empty() && is_blank(parsed.text.back())) {
        parsed.text.pop_back();
    }

    std::string word;
    auto finish_word = [&] {
        // Runs of delimiters therefore produce no empty arguments.
        if (!word.empty()) {
            parsed.arguments.push_back(std::move(word));
            word.clear();
        }
    };
    for (; i < rest.size(); ++i) {
        char c = rest[i];
        if (is_delimiter(c)) {
            finish_word();
        } else {
            // A slash closes the word before it and begins the next: "A/W/P" gives "A", "/W" and
            // "/P".
            if (c == '/') {
                finish_word();
            }
            word += c;
        }
    }
    finish_word();
    return parsed;
}

}  // namespace dos
