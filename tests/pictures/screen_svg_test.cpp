#include "pictures/screen_svg.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <regex>
#include <string>
#include <vector>

#include "screen/glyphs.h"

namespace runtime::pictures {
namespace {

struct RectElement {
    int x, y, width, height;
    std::string fill;
};

// Returns the rectangles that start at the top of the row and are one full cell high. That leaves
// out half blocks and the cursor line, but a full block character looks the same as a background
// here, so rows under test should not contain one.
std::vector<RectElement> background_rects(const std::string& svg, int row) {
    static const std::regex rect(
        R"re(<rect x="(\d+)" y="(\d+)" width="(\d+)" height="(\d+)" fill="(#[0-9A-F]{6})"/>)re");
    std::vector<RectElement> found;
    // A default-constructed sregex_iterator marks the end of the matches.
    for (std::sregex_iterator it(svg.begin(), svg.end(), rect), end; it != end; ++it) {
        RectElement r{std::stoi((*it)[1]), std::stoi((*it)[2]), std::stoi((*it)[3]),
                      std::stoi((*it)[4]), (*it)[5]};
        if (r.y == row * kSvgCellHeight && r.height == kSvgCellHeight) {
            found.push_back(r);
        }
    }
    return found;
}

// The text elements of the picture as "x,y,fill,content".
std::vector<std::string> texts(const std::string& svg) {
    // The content is taken up to the next tag and is not unescaped, so callers compare entities as
    // they are written in the picture.
    static const std::regex text(R"re(<text x="(\d+)" y="(\d+)" fill="([^"]*)">([^<]*)</text>)re");
    std::vector<std::string> found;
    for (std::sregex_iterator it(svg.begin(), svg.end(), text), end; it != end; ++it) {
        found.push_back((*it)[1].str() + ',' + (*it)[2].str() + ',' + (*it)[3].str() + ',' +
                        (*it)[4].str());
    }
    return found;
}

std::vector<std::string> paths(const std::string& svg) {
    // Each result is the stroke colour, a space and the path data.
    static const std::regex path(R"re(<path stroke="([^"]*)" d="([^"]*)"/>)re");
    std::vector<std::string> found;
    for (std::sregex_iterator it(svg.begin(), svg.end(), path), end; it != end; ++it) {
        found.push_back((*it)[1].str() + ' ' + (*it)[2].str());
    }
    return found;
}

TEST(SvgColour, IsTheVgaPaletteInDosOrder) {
    const std::vector<std::string> expected{
        "#000000", "#0000AA", "#00AA00", "#00AAAA", "#AA0000", "#AA00AA", "#AA5500", "#AAAAAA",
        "#555555", "#5555FF", "#55FF55", "#55FFFF", "#FF5555", "#FF55FF", "#FFFF55", "#FFFFFF",
    };
    // The loop number is cast straight to Colour, so the order of the enumerators is tested along
    // with the values: 4 has to be #AA0000 and 14 #FFFF55.
    for (int c = 0; c < 16; ++c) {
        EXPECT_EQ(svg_colour(static_cast<Colour>(c)), expected[c]) << "colour " << c;
    }
}

TEST(ScreenToSvg, BlankScreenIsOneBlackRectPerRowAndNoText) {
    const std::string svg = screen_to_svg(ScreenBuffer{});
    // rfind with position 0 can match only at the very start, so a result of 0 means the picture
    // begins with this text.
    EXPECT_EQ(
        svg.rfind("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"800\" height=\"500\"", 0), 0u);
    EXPECT_TRUE(svg.ends_with("</svg>\n"));
    // These are the first, the middle and the last of the 25 rows.
    for (int y : {0, 12, 24}) {
        const auto rects = background_rects(svg, y);
        // ASSERT ends the test here, so rects[0] below is not read from an empty vector.
        ASSERT_EQ(rects.size(), 1u) << "row " << y;
        EXPECT_EQ(rects[0].x, 0);
        EXPECT_EQ(rects[0].width, 800);
        EXPECT_EQ(rects[0].fill, "#000000");
    }
    EXPECT_TRUE(texts(svg).empty());
    EXPECT_TRUE(paths(svg).empty());
}

TEST(ScreenToSvg, BackgroundRunsSplitExactlyWhereTheColourChanges) {
    ScreenBuffer screen;
    for (int x = 0; x < kScreenWidth; ++x) {
        screen.at(x, 3).back = Colour::Blue;
    }
    // Runs of one cell at both screen edges and in the middle, and a run of
    // equal colour that other attributes (character, foreground) must not split.
    screen.at(0, 3).back = Colour::Cyan;
    screen.at(40, 3).back = Colour::Red;
    screen.at(79, 3).back = Colour::BrightWhite;
    screen.at(10, 3).ch = 'A';
    screen.at(11, 3).fore = Colour::Yellow;

    const auto rects = background_rects(screen_to_svg(screen), 3);
    ASSERT_EQ(rects.size(), 5u);
    struct Expected {
        int x, width;
        std::string fill;
    };
    // Cells 1 to 39 make a run of 39 * 10 = 390 from x 10, and cells 41 to 78 one of 38 * 10 = 380
    // from x 410. The changed character in cell 10 and foreground in cell 11 lie inside the first
    // blue run and leave it whole.
    const std::vector<Expected> expected{
        {0, 10, "#00AAAA"},    {10, 390, "#0000AA"}, {400, 10, "#AA0000"},
        {410, 380, "#0000AA"}, {790, 10, "#FFFFFF"},
    };
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(rects[i].x, expected[i].x) << i;
        EXPECT_EQ(rects[i].width, expected[i].width) << i;
        EXPECT_EQ(rects[i].fill, expected[i].fill) << i;
        EXPECT_EQ(rects[i].y, 60) << i;
    }
}

TEST(ScreenToSvg, CharactersAreCentredInTheirCellsInTheirForegroundColour) {
    ScreenBuffer screen;
    screen.at(0, 0) = {'O', Colour::BrightWhite, Colour::Blue};
    screen.at(79, 24) = {'K', Colour::Yellow, Colour::Black};
    // The x is the middle of the cell and the y lies 15 below its top: cell (79, 24) gives 790 + 5
    // = 795 and 480 + 15 = 495.
    EXPECT_EQ(texts(screen_to_svg(screen)),
              (std::vector<std::string>{"5,15,#FFFFFF,O", "795,495,#FFFF55,K"}));
}

TEST(ScreenToSvg, TextIsXmlEscapedAndCodePageBytesBecomeUnicode) {
    struct Case {
        std::uint8_t byte;
        std::string shown;
    };
    // The expected strings are spelled as UTF-8 bytes, so one screen byte can become two or three
    // bytes in the picture.
    const std::vector<Case> cases{
        {'&', "&amp;"},
        {'<', "&lt;"},
        {'>', "&gt;"},
        {'"', "&quot;"},
        {'\'', "&apos;"},
        {0x81, "\xC3\xBC"},      // ü
        {0x9C, "\xC2\xA3"},      // £
        {0xD5, "\xC4\xB1"},      // ı, where code page 437 has a box corner
        {0xFE, "\xE2\x96\xA0"},  // ■
        // Control bytes show the PC's glyphs.
        {0x01, "\xE2\x98\xBA"},  // ☺
        {0x10, "\xE2\x96\xBA"},  // ►
        {0x18, "\xE2\x86\x91"},  // ↑
        {0x1F, "\xE2\x96\xBC"},  // ▼
        {0x7F, "\xE2\x8C\x82"},  // ⌂
    };
    for (const auto& c : cases) {
        ScreenBuffer screen;
        screen.at(2, 1).ch = c.byte;
        const auto found = texts(screen_to_svg(screen));
        // int{} makes a failure print the byte as a number; a std::uint8_t would be printed as a
        // character.
        ASSERT_EQ(found.size(), 1u) << int{c.byte};
        // Cell (2, 1) puts the text at 20 + 5 and 20 + 15. Only ch was set, so #AAAAAA is the
        // foreground of a fresh cell.
        EXPECT_EQ(found[0], "25,35,#AAAAAA," + c.shown) << int{c.byte};
    }
}

TEST(ScreenToSvg, BlanksEmitNoText) {
    ScreenBuffer screen;
    screen.at(0, 0).ch = ' ';
    screen.at(1, 0).ch = 0x00;
    screen.at(2, 0).ch = 0xFF;  // no-break space
    const std::string svg = screen_to_svg(screen);
    EXPECT_TRUE(texts(svg).empty());
    for (char c : svg) {
        // Where char is signed, UTF-8 bytes from 0x80 up would be negative and fail the comparison
        // with 0x20.
        const auto byte = static_cast<unsigned char>(c);
        EXPECT_TRUE(byte >= 0x20 || byte == '\n') << "raw control byte " << int{byte};
    }
}

TEST(ScreenToSvg, BoxDrawingBecomesJoinedLinesInsteadOfText) {
    struct Case {
        std::uint8_t byte;
        std::string path;  // in the cell at (1, 1): x 10..20, y 20..40, centre (15, 30)
    };
    // M starts a line and L continues it. Lines end on the cell's edges so that they meet those of
    // the neighbouring cells: the top left corner runs from the right edge (20, 30) through the
    // centre to the bottom edge (15, 40). Double lines lie at 30 - 3 and 30 + 3 across, and at 15
    // - 3 and 15 + 3 down.
    const std::vector<Case> cases{
        {glyph::kHorizontal, "M20 30L10 30"},
        {glyph::kVertical, "M15 20L15 40"},
        {glyph::kTopLeft, "M20 30L15 30L15 40"},
        {glyph::kBottomRight, "M15 20L15 30L10 30"},
        {0xC5, "M15 20L15 30L20 30M20 30L15 30L15 40M15 40L15 30L10 30M10 30L15 30L15 20"},  // ┼
        {0xCD, "M20 33L10 33M10 27L20 27"},  // ═: two lines three pixels off the centre
        {0xC9, "M20 33L18 33L18 40M12 40L12 27L20 27"},              // ╔: inner and outer corner
        {0xCB, "M20 33L18 33L18 40M12 40L12 33L10 33M10 27L20 27"},  // ╦
    };
    for (const auto& c : cases) {
        ScreenBuffer screen;
        // Foreground and background differ, so the #000000 expected below shows that the stroke
        // takes the foreground.
        screen.at(1, 1) = {c.byte, Colour::Black, Colour::LightCyan};
        const std::string svg = screen_to_svg(screen);
        EXPECT_TRUE(texts(svg).empty()) << int{c.byte};
        EXPECT_EQ(paths(svg), std::vector<std::string>{"#000000 " + c.path}) << int{c.byte};
    }
}

TEST(ScreenToSvg, BlockCharactersFillTheirPartOfTheCell) {
    struct Case {
        std::uint8_t byte;
        std::string rect;
    };
    // Cell (1, 1) covers y 20 to 40, so the lower half starts at 30. The shade covers the whole
    // cell in the foreground colour at half opacity, which lets the background show through.
    const std::vector<Case> cases{
        {glyph::kFullBlock, R"(<rect x="10" y="20" width="10" height="20" fill="#FFFF55"/>)"},
        {0xDC, R"(<rect x="10" y="30" width="10" height="10" fill="#FFFF55"/>)"},  // ▄
        {0xDF, R"(<rect x="10" y="20" width="10" height="10" fill="#FFFF55"/>)"},  // ▀
        {glyph::kMediumShade,
         R"(<rect x="10" y="20" width="10" height="20" fill="#FFFF55" fill-opacity="0.5"/>)"},
    };
    for (const auto& c : cases) {
        ScreenBuffer screen;
        screen.at(1, 1) = {c.byte, Colour::Yellow, Colour::Blue};
        const std::string svg = screen_to_svg(screen);
        EXPECT_NE(svg.find(c.rect), std::string::npos) << int{c.byte} << "\n" << svg;
        EXPECT_TRUE(texts(svg).empty()) << int{c.byte};
    }
}

TEST(ScreenToSvg, CursorIsAnUnderlineInTheCellsForeground) {
    ScreenBuffer screen;
    screen.at(4, 16) = {'C', Colour::Black, Colour::BrightWhite};
    screen.cursor = Point{4, 16};
    EXPECT_NE(screen_to_svg(screen).find(
                  R"(<rect x="40" y="338" width="10" height="2" fill="#000000"/>)"),
              std::string::npos);
    screen.cursor.reset();
    // The closing quote matters: without it the search would also find the height of 20 that the
    // backgrounds have.
    EXPECT_EQ(screen_to_svg(screen).find("height=\"2\""), std::string::npos);
}

}  // namespace
}  // namespace runtime::pictures
