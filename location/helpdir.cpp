/*
 * Holds the text of the installation help window as constant lines and shows it in Text1. The
 * lines stand in groups, one per heading or paragraph, and kBlocks sets their order and the break
 * after each. help_text() joins the blocks into one string, which Form_Load loads and Text1_Change
 * passes on again after an edit. The OK button unloads the form.
 */
#include "location/helpdir.h"

#include <array>
#include <string>
#include <string_view>

#include "common/fixed_text.h"

namespace location {

namespace {

using common::kLineBreak;
using common::kParagraphBreak;

// Headings start at five spaces, every other line at two. The lines inside a
// paragraph fill the 56 columns by widened gaps and end in a non-blank.
constexpr std::array<std::string_view, 1> kHeadingFrom = {"     Installing From:  "};
constexpr std::array<std::string_view, 1> kHeadingTo = {"     Installing To:"};
constexpr std::array<std::string_view, 1> kHeadingNetwork = {"     Network Drive:"};

// The array size must match the lines below: one line too many does not compile, but one too few
// leaves an empty last entry without an error. A reworded line needs its gaps set again by hand:
// the one from "mouse," to "pick" takes 55 columns with single gaps, so one gap is doubled to
// reach 56.
constexpr std::array<std::string_view, 8> kSourceDrive = {
    "  To install Sentrivox you must tell the install program",
    "  which drive you are installing it from. If you have  a",
    "  mouse, click the down arrow of the drive box and  pick",
    "  the drive from the list. With the  cursor  keys,  move",
    "  through the drives with the up or down arrow. You  can",
    "  also simply press the  letter  of  the  drive  on  the",
    "  keyboard. For example, to install from drive C,  press",
    "  the letter C, or click the down arrow and highlight C.",
};

constexpr std::array<std::string_view, 5> kSourceDirectory = {
    "  You must also identify  the  directory  that  you  are",
    "  installing Sentrivox from. With a mouse,  double-click",
    "  the directory in the list, which puts  its  name  into",
    "  the input field.  Or  simply  type  the  name  of  the",
    "  directory into the input field.",
};

// SENTRIVO is the product name cut to the eight characters of a DOS directory name. The doubled
// backslash counts as one column in the text.
constexpr std::array<std::string_view, 2> kTargetDirectory = {
    "  Enter the drive and directory where Sentrivox is to be",
    "  installed (i.e. 'C:\\SENTRIVO').",
};

constexpr std::array<std::string_view, 7> kNetworkDrive = {
    "  If  Sentrivox  is  to  monitor  Novell  file  servers,",
    "  identify the first network drive letter you use to log",
    "  in to your Novell file servers (for example F  or  K).",
    "  This should  be  the  drive  letter  where  the  LOGIN",
    "  directory is. Sentrivox does not need your  PC  to  be",
    "  logged in to the network; the  PC  only  needs  to  be",
    "  attached to a file server.",
};

// This paragraph and the next two still belong under the Network Drive heading.
constexpr std::array<std::string_view, 3> kAttachment = {
    "  If your PC is not attached or logged in to the network",
    "  now, the network  drive  letters  will  not  show  up.",
    "  Please attach or log in first.",
};

constexpr std::array<std::string_view, 7> kLoginPrograms = {
    "  For Sentrivox to work properly, the LOGIN directory on",
    "  every  file  server  must  hold  the  Novell   program",
    "  SLIST.EXE for NetWare 3.X and  NLIST.EXE  for  NetWare",
    "  4.X. If the program is missing there, you can find  it",
    "  in the PUBLIC directory and  copy  it  to  LOGIN.  The",
    "  NetWare installation normally puts these programs into",
    "  LOGIN for you.",
};

constexpr std::array<std::string_view, 3> kIgnored = {
    "  This field is ignored if you only monitor IP  devices,",
    "  such as Windows NT servers and Unix  servers,  and  no",
    "  Novell file server.",
};

// A heading runs straight into its paragraph; the text ends with the last line.
constexpr std::array<common::TextBlock, 10> kBlocks = {{
    {kHeadingFrom, kLineBreak},
    {kSourceDrive, kParagraphBreak},
    {kSourceDirectory, kParagraphBreak},
    {kHeadingTo, kLineBreak},
    {kTargetDirectory, kParagraphBreak},
    {kHeadingNetwork, kLineBreak},
    {kNetworkDrive, kParagraphBreak},
    {kAttachment, kParagraphBreak},
    {kLoginPrograms, kParagraphBreak},
    {kIgnored, ""},
}};

}  // namespace

// design() is static, so the base can take its settings before the controls of this object exist.
// The handlers capture this and hold only while the form stays at its address.
Helpdir::Helpdir(runtime::Application& app) : Form(app, std::string(kModule), design()) {
    Text1.on_change = [this] { Text1_Change(); };
    Command1.on_click = [this] { Command1_Click(); };
}

// The one source of the text for both loading and restoring, so the two cannot differ.
std::string Helpdir::help_text() {
    return common::join_blocks(kBlocks);
}

void Helpdir::Form_Load() {
    Text1.set_text(help_text());
}

void Helpdir::Text1_Change() {
    common::restore_fixed_text(Text1, help_text());
}

// Unloading comes last, so nothing here touches the form afterwards.
void Helpdir::Command1_Click() {
    app().unload(*this);
}

}  // namespace location
