#include <array>
#include <type_traits>

#include "forms/command_button.h"
#include "forms/dir_list.h"
#include "forms/drive_list.h"
#include "forms/frame.h"
#include "forms/text_box.h"

// Each kind of control is built from settings of its own: a setting the kind
// does not have does not compile. Checked here at compile time, one row per
// setting; the columns are the kinds in the order of kinds_having.

namespace {

using runtime::Colour;

template <typename S>
    struct HasPlace : std::bool_constant < requires {
    S{.left = 1, .top = 1, .width = 1, .height = 1, .back_color = Colour::Blue, .tab_index = 1};
} > {};
template <typename S>
    struct HasCaption : std::bool_constant < requires {
    S{.caption = "OK"};
} > {};
template <typename S>
    struct HasText : std::bool_constant < requires {
    S{.text = "A:"};
} > {};
template <typename S>
    struct HasForeColor : std::bool_constant < requires {
    S{.fore_color = Colour::Black};
} > {};
template <typename S>
    struct HasBorderStyle : std::bool_constant < requires {
    S{.border_style = 1};
} > {};
template <typename S>
    struct HasTabStop : std::bool_constant < requires {
    S{.tab_stop = false};
} > {};
template <typename S>
    struct HasMultiLine : std::bool_constant < requires {
    S{.multi_line = true};
} > {};
template <typename S>
    struct HasScrollBars : std::bool_constant < requires {
    S{.scroll_bars = 2};
} > {};
template <typename S>
    struct HasDefault : std::bool_constant < requires {
    S{.is_default = true};
} > {};
template <typename S>
    struct HasCancel : std::bool_constant < requires {
    S{.is_cancel = true};
} > {};

// Command button, text box, frame, drive list, directory list.
template <template <typename> typename Has>
constexpr std::array<bool, 5> kinds_having{
    Has<runtime::CommandButtonSettings>::value, Has<runtime::TextBoxSettings>::value,
    Has<runtime::FrameSettings>::value, Has<runtime::DriveListSettings>::value,
    Has<runtime::DirListSettings>::value};

constexpr bool yes = true;
constexpr bool no = false;

static_assert(kinds_having<HasPlace> == std::array{yes, yes, yes, yes, yes});
static_assert(kinds_having<HasCaption> == std::array{yes, no, yes, no, no});
static_assert(kinds_having<HasText> == std::array{no, yes, no, no, no});
static_assert(kinds_having<HasForeColor> == std::array{no, yes, yes, yes, yes});
static_assert(kinds_having<HasBorderStyle> == std::array{no, yes, no, no, no});
static_assert(kinds_having<HasTabStop> == std::array{yes, yes, no, yes, yes});
static_assert(kinds_having<HasMultiLine> == std::array{no, yes, no, no, no});
static_assert(kinds_having<HasScrollBars> == std::array{no, yes, no, no, no});
static_assert(kinds_having<HasDefault> == std::array{yes, no, no, no, no});
static_assert(kinds_having<HasCancel> == std::array{yes, no, no, no, no});

// The settings of one kind are not those of another, even where they hold
// the same names.
static_assert(!std::is_convertible_v<runtime::DriveListSettings, runtime::DirListSettings>);
static_assert(!std::is_convertible_v<runtime::DirListSettings, runtime::DriveListSettings>);

}  // namespace
