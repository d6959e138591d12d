#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "forms/application.h"
#include "forms/command_button.h"
#include "forms/form.h"

namespace runtime {

// The message box: a modal form with the title in its top border, the message
// lines and the single button OK, which Enter and Esc choose as well.
class MessageBoxForm : public Form {
  public:
    MessageBoxForm(Application& app, std::string_view message, std::string_view title);
    ~MessageBoxForm() override;

    // The message's lines: CR, LF and CR LF each end one.
    static std::vector<std::string> split_lines(std::string_view message);
    // Where the box of such a message stands.
    static Rect box_bounds(const std::vector<std::string>& lines, std::string_view title);

  private:
    class MessageLine;
    MessageBoxForm(Application& app, const std::vector<std::string>& lines, std::string_view title);

    std::vector<std::unique_ptr<MessageLine>> line_controls_;

  public:
    CommandButton OK;
};

}  // namespace runtime
