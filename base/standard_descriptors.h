#pragma once

namespace base {

// Opens each of the standard descriptors 0, 1 and 2 that is closed on
// /dev/null, so that the first file the program opens cannot take its place
// and receive what is meant for standard output or error. Called first in
// every program's main.
void open_closed_standard_descriptors();

}  // namespace base
