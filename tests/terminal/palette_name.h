#pragma once

#include "terminal/terminal_capabilities.h"

namespace runtime::terminal {

// How a test names a palette in its failure messages.
inline const char* name_of(Palette palette) {
    switch (palette) {
        case Palette::Theme:
            return "theme";
        case Palette::Fixed256:
            return "fixed 256";
        case Palette::Direct:
            return "direct";
    }
    return "?";
}

}  // namespace runtime::terminal
