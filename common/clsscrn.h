#pragma once

#include <string_view>

#include "forms/application.h"
#include "forms/form.h"
#include "screen/colour.h"

namespace common {

// The blank blue backdrop both programs show just before they chain: no
// border, no title, no controls, no event procedures.
class Clsscrn : public runtime::Form {
  public:
    explicit Clsscrn(runtime::Application& app);

    // The design, the form alone. The module CLSSCRN. The whole screen with
    // no border, so that the caption is never shown, blue, and with blue ink,
    // so that nothing written on it shows: every setting but the caption and
    // the ink is a form's default.
    static constexpr std::string_view kModule = "CLSSCRN";
    static runtime::FormSettings design() {
        return {.caption = "Clsscrn", .fore_color = runtime::Colour::Blue};
    }
};

}  // namespace common
