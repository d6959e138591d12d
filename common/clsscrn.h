#pragma once

#include "forms/application.h"
#include "forms/form.h"

namespace common {

// The blank blue backdrop both programs show just before they chain: no
// border, no title, no controls, no event procedures.
class Clsscrn : public runtime::Form {
  public:
    explicit Clsscrn(runtime::Application& app);
};

}  // namespace common
