#include "location/installd.h"

#include <string>

#include "dos/run_error.h"
#include "forms/trapped_statements.h"
#include "location/commit.h"
#include "location/helpdir.h"
#include "location/location_record.h"
#include "location/open_file.h"

namespace location {

Installd::Installd(runtime::Application& app) : Form(app, std::string(kModule), design()) {
    Drive1.on_change = [this] { Drive1_Change(); };
    Dir1.on_change = [this] { Dir1_Change(); };
    DirPath.on_lost_focus = [this] { DirPath_LostFocus(); };
    Command1.on_click = [this] { Command1_Click(); };
    Command3.on_click = [this] { Command3_Click(); };
    Quit.on_click = [this] { Quit_Click(); };
}

// Takes the previous answers from the record.
void Installd::Form_Load() {
    Answers answers;
    InputFile record;
    // Any failing statement replaces all three answers by the defaults,
    // silently, and the next statement goes on with them.
    const runtime::ErrorTrap fall_back_to_defaults = [&](const dos::RunError&) {
        answers = default_answers();
        return runtime::Resume::Next;
    };
    runtime::run_trapped({
                             [&] { record.open(app().dos(), kRecordFile); },
                             [&] { answers.source = record.read_line(); },
                             [&] { answers.target = record.read_line(); },
                             [&] { answers.network_drive = record.read_line(); },
                             [&] { record.close(); },
                             [&] { Drive1.set_drive(answers.source); },
                             [&] { Dir1.set_path(answers.source); },
                             // The source as recorded, so that its trailing
                             // backslash stays visible.
                             [&] { DirPath.set_text(answers.source); },
                             [&] { Text3.set_text(answers.target); },
                             [&] { Drive3.set_drive(answers.network_drive); },
                         },
                         fall_back_to_defaults);
}

void Installd::Drive1_Change() {
    try {
        Dir1.set_path(Drive1.drive());
    } catch (const dos::RunError&) {
        app().message_box("Drive Not Ready.");
    }
}

void Installd::Dir1_Change() {
    DirPath.set_text(Dir1.path());
}

void Installd::DirPath_LostFocus() {
    // A typing mistake must not end the installer: the refusal is reported and
    // the directory list keeps the directory it showed.
    try {
        Dir1.set_path(DirPath.text());
    } catch (const dos::RunError& error) {
        app().message_box(error.what());
    }
}

void Installd::Command1_Click() {
    confirm_answers(*this);
}

void Installd::Command3_Click() {
    app().show_modal<Helpdir>();
}

void Installd::Quit_Click() {
    app().end(0);
}

}  // namespace location
