#pragma once

#include <string>

#include "runtime/application.h"
#include "runtime/command_button.h"
#include "runtime/form.h"
#include "runtime/text_box.h"

namespace location {

// The installation help window, shown modally from the Help button.
class Helpdir : public runtime::Form {
  public:
    explicit Helpdir(runtime::Application& app);

    // The fixed help text, built afresh from its constant lines.
    static std::string help_text();

    void Form_Load() override;

    runtime::TextBox Text1;
    runtime::CommandButton Command1;

  private:
    void Text1_Change();
    void Command1_Click();
};

}  // namespace location
