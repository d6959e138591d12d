/*
 * Puts a fixed introduction into a text box and connects the form's events to their procedures.
 * The wording lives in constant arrays of lines; kBlocks sets their order and the separator after
 * each, and welcome_text joins them into one string. Form_Load and Text1_Change both take their
 * text from there, so what is first shown and what is restored after an edit cannot differ.
 */
#include "welcome/welcome.h"

#include <array>
#include <string_view>

#include "common/fixed_text.h"
#include "common/hand_over.h"

namespace welcome {

namespace {

using common::kLineBreak;
using common::kParagraphBreak;

// The title is centred by its leading blanks alone. The other lines start at
// three spaces; inside a paragraph they fill 72 columns by widened gaps and
// end in one blank.
constexpr std::array<std::string_view, 1> kTitleProduct = {
    "                                Sentrivox"};
// Centred on the same 72 columns as the paragraphs: 30 blanks + 12 letters leave 30 columns on the
// right.
constexpr std::array<std::string_view, 1> kTitleInstallation = {
    "                              Installation"};

// A change of wording means spacing the line again: the first is 3 blanks + 68 characters of text
// + 1 blank = 72. The array size must follow the number of lines too, since a size too large
// compiles and leaves empty lines at the end.
constexpr std::array<std::string_view, 6> kProduct = {
    "   Welcome to the installation of Sentrivox.  Sentrivox  is  a  network ",
    "   monitoring tool for network administrators: it notifies you by pager ",
    "   when a Novell file server or any device  with  an  IP  address  goes ",
    "   down. Sentrivox is simple to install and simple to use.  If  you  do ",
    "   not have a mouse, you can move through the screens with the Tab  key ",
    "   and the cursor keys.",
};

constexpr std::array<std::string_view, 4> kScrolling = {
    "   This screen and the help screens have vertical scroll bars  with  up ",
    "   and down arrows. If you have  a  mouse,  clicking  on  the  vertical ",
    "   scroll bar scrolls the screen up and down. The  up  and  down  arrow ",
    "   keys on your keyboard do the same.",
};

constexpr std::array<std::string_view, 5> kScreens = {
    "   Configuring Sentrivox takes three screens of data entry.  The  first ",
    "   screen  asks  for  directory  information,  the   second   for   the ",
    "   configuration of your modem, and the third for  the  names  of  your ",
    "   Novell file servers or the IP addresses of  your  devices,  together ",
    "   with the pager information.",
};

constexpr std::array<std::string_view, 3> kMovingOn = {
    "   When the information on a screen is complete, click the OK button to ",
    "   go on to the next screen. Clicking the  Previous  button  takes  you ",
    "   back to a previous screen.",
};

constexpr std::array<std::string_view, 3> kOnlineHelp = {
    "   On-line help is available by clicking the  Help  button.  While  the ",
    "   help window is displayed, you can click on its title  bar  and  drag ",
    "   the window around to see the data input fields better.",
};

constexpr std::array<std::string_view, 4> kReadme = {
    "   The file README.DOC contains instructions on how to install and  run ",
    "   Sentrivox. You may want to read  it  before  you  install,  although ",
    "   following the instructions on the help screens should be  enough  to ",
    "   complete the installation.",
};

constexpr std::array<std::string_view, 4> kQuitting = {
    "   Clicking the  Quit  button  at  any  time  during  the  installation ",
    "   terminates the installation program and returns you to  DOS.  Please ",
    "   note that Sentrivox cannot work  until  the  installation  has  been ",
    "   completed, so you will need to run the installation again later.",
};

constexpr std::array<std::string_view, 3> kSupport = {
    "   If you have problems with the installation,  please  call  Sentrivox ",
    "   Technical Support, Monday to  Friday  from  8:00 a.m.  to  6:00 p.m. ",
    "   Eastern Time, at (555) 555-0147, or write to support@example.com.",
};

constexpr std::array<common::TextBlock, 10> kBlocks = {{
    {kTitleProduct, kLineBreak},
    {kTitleInstallation, kParagraphBreak},
    {kProduct, kParagraphBreak},
    {kScrolling, kParagraphBreak},
    {kScreens, kParagraphBreak},
    {kMovingOn, kParagraphBreak},
    {kOnlineHelp, kParagraphBreak},
    {kReadme, kParagraphBreak},
    {kQuitting, kParagraphBreak},
    {kSupport, ""},
}};

}  // namespace

// The controls are members with initialisers, so they exist before this body runs and their
// handlers can be set here. Each handler captures this, so the form must stay at its address while
// they can be called.
Welcome::Welcome(runtime::Application& app) : Form(app, std::string(kModule), design()) {
    Text1.on_change = [this] { Text1_Change(); };
    OK.on_click = [this] { OK_Click(); };
    Command1.on_click = [this] { Command1_Click(); };
}

std::string Welcome::welcome_text() {
    return common::join_blocks(kBlocks);
}

void Welcome::Form_Load() {
    Text1.set_text(welcome_text());
}

// Hands over the whole text each time, because after an edit the box no longer holds what was
// deleted or overwritten.
void Welcome::Text1_Change() {
    common::restore_fixed_text(Text1, welcome_text());
}

// A failing chain (no PLACIFY.EXE, or one that cannot be read) is not trapped:
// it ends the program with the unhandled-error report over the backdrop.
void Welcome::OK_Click() {
    // The unattended path in main.cpp makes the same call, so the program name must change in both
    // places. Its lambda returns no value afterwards, which relies on hand_over not returning
    // normally.
    common::hand_over(app(), "PLACIFY");
}

// Asks no question first, as the form keeps no input that could be lost.
void Welcome::Command1_Click() {
    app().end(0);
}

}  // namespace welcome
