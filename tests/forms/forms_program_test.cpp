/*
 * Drives the application object through the ways a program can end, hand over to another program
 * or lend out the terminal, and checks what the session recorded. Many of the tests put a
 * procedure on B and click it, so that the calls run inside an event. The fake DOS is set up
 * before that click and decides whether a program exists and how a command ends. Afterwards the
 * exit code, the counts of releases, suspends and resumes, and the form's log show what happened
 * and in what order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/clsscrn.h"
#include "headless/headless_session.h"
#include "tests/forms/forms_demo.h"

namespace {

using forms_demo::FakeDos;
using forms_demo::Main;
using runtime::Key;
using runtime::headless::HeadlessSession;
using Log = std::vector<std::string>;

class FormsProgram : public ::testing::Test {
  protected:
    void SetUp() override { session.start<Main>(); }
    // Dereferences the lookup, so Main must still be loaded: after an unload find() gives null.
    Main& main_form() { return *session.app().find<Main>(); }
    void click(runtime::Point p) { session.click(p.x, p.y); }
    // B's Click does what the test says; then B is clicked.
    void on_b(std::function<void()> procedure) {
        main_form().on["B"] = std::move(procedure);
        click(forms_demo::kB);
    }
    // B's Click chains to SETUP and logs the number of an error it traps.
    void chain_on_b_trapping_errors() {
        // The error is caught inside the procedure because one that escapes from an event
        // procedure ends the program.
        on_b([this] {
            try {
                session.app().chain("SETUP");
            } catch (const dos::RunError& error) {
                main_form().log.push_back("trapped " + std::to_string(error.number()));
            }
        });
    }

    FakeDos dos;
    HeadlessSession session{dos};
};

TEST_F(FormsProgram, EndStatementEndsWithItsCode) {
    click(forms_demo::kQuit);
    EXPECT_TRUE(session.ended());
    EXPECT_EQ(session.exit_code(), 3);
    EXPECT_EQ(session.releases(), 1);
    EXPECT_FALSE(session.chained_to().has_value());
}

TEST_F(FormsProgram, UnloadingTheLastFormEndsWithZero) {
    on_b([this] {
        // Taken before the unload, since main_form() would dereference null after it.
        Main& form = main_form();
        session.app().unload(form);
        EXPECT_EQ(session.app().find<Main>(), nullptr);
        // The form object lives until its procedure has returned.
        form.log.emplace_back("after unload");
    });
    EXPECT_TRUE(session.ended());
    EXPECT_EQ(session.exit_code(), 0);
}

TEST_F(FormsProgram, ProgramGoesOnWhileAHiddenFormIsLoaded) {
    on_b([this] {
        session.app().show<forms_demo::Dialog>();  // modeless
        // The dialog is already loaded here, so Main is not the last form and unloading it does
        // not end the program.
        session.app().unload(main_form());
    });
    EXPECT_FALSE(session.ended());
    ASSERT_NE(session.app().find<forms_demo::Dialog>(), nullptr);
    EXPECT_EQ(session.app().find<Main>(), nullptr);
    session.click(forms_demo::kDialogClose.x, forms_demo::kDialogClose.y);
    EXPECT_TRUE(session.ended());
    EXPECT_EQ(session.exit_code(), 0);
}

TEST_F(FormsProgram, ChainShowsTheBackdropReleasesTheTerminalAndHandsOver) {
    on_b([this] {
        session.app().show<common::Clsscrn>();
        session.app().chain("PLACIFY");
    });
    ASSERT_TRUE(session.ended());
    EXPECT_EQ(session.exit_code(), 0);
    ASSERT_TRUE(session.chained_to().has_value());
    // The bare name given to chain has become a full path with its extension.
    EXPECT_EQ(session.chained_to()->dos_path, "C:\\PLACIFY.EXE");
    EXPECT_EQ(session.releases(), 1);
    // The last frame was the blank blue backdrop.
    EXPECT_EQ(session.row(12), std::string(80, ' '));
    EXPECT_EQ(session.cell(40, 12).back, runtime::Colour::Blue);
    EXPECT_EQ(session.cell(0, 0).back, runtime::Colour::Blue);
}

TEST_F(FormsProgram, ChainToAMissingProgramFailsBeforeAnythingIsTornDown) {
    dos.program_exists = false;
    chain_on_b_trapping_errors();
    EXPECT_FALSE(session.ended());
    EXPECT_EQ(main_form().log.back(), "trapped 53");
    // No release means the missing file was noticed before the terminal was given up.
    EXPECT_EQ(session.releases(), 0);
}

TEST_F(FormsProgram, FailedExecTakesTheTerminalBackAndRaisesTheError) {
    // Here the program file is found and only starting it fails, so the error comes after the
    // terminal was released. That is why one release and one resume are expected below.
    session.app().set_launcher(
        [](const dos::ProgramFile&) { throw dos::RunError(dos::err::kBadFileMode); });
    chain_on_b_trapping_errors();
    EXPECT_FALSE(session.ended());
    EXPECT_EQ(main_form().log.back(), "trapped 54");
    EXPECT_EQ(session.releases(), 1);
    EXPECT_EQ(session.resumes(), 1);
    EXPECT_EQ(session.row(0).substr(37, 6), " Demo ");
    // At the real end the terminal is restored once more.
    click(forms_demo::kQuit);
    EXPECT_EQ(session.releases(), 2);
}

TEST_F(FormsProgram, RunCommandHandsTheTerminalOverAndRepaints) {
    dos.command_exit_code = 4;
    // Starts at a value the fake is not set to return, so the 4 can only come from run_command.
    int code = -1;
    const int frames_before = session.frames();
    on_b([&] { code = session.app().run_command("COPY DIR.DAT C:\\X\\DIR.DAT >>NUL:"); });
    EXPECT_EQ(code, 4);
    EXPECT_EQ(dos.commands, Log{"COPY DIR.DAT C:\\X\\DIR.DAT >>NUL:"});
    EXPECT_EQ(session.suspends(), 1);
    EXPECT_EQ(session.resumes(), 1);
    EXPECT_GT(session.frames(), frames_before + 1);  // repainted right after, and when idle
}

TEST_F(FormsProgram, RunCommandErrorComesAfterTheTerminalIsBack) {
    dos.command_error = dos::err::kIllegalFunctionCall;
    on_b([this] {
        try {
            session.app().run_command(std::string(125, 'x'));
        } catch (const dos::RunError& error) {
            // The count is read inside the trap because only there does it prove that the resume
            // came before the error. Read after the click, it could be 1 in either order.
            main_form().log.push_back("trapped " + std::to_string(error.number()) + " resumes " +
                                      std::to_string(session.resumes()));
        }
    });
    EXPECT_EQ(main_form().log.back(), "trapped 5 resumes 1");
    EXPECT_EQ(session.suspends(), 1);
}

TEST_F(FormsProgram, ModelessShowRaisesAndAClickActivatesAFormBelow) {
    on_b([this] { session.app().show<forms_demo::Dialog>(); });
    auto* dialog = session.app().find<forms_demo::Dialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(session.app().active_form(), dialog);
    // Keys go to the active dialog.
    session.press(Key::Escape);  // Close is its cancel button
    // The dialog pointer must not be used from here on; the next show makes a new form.
    EXPECT_EQ(session.app().find<forms_demo::Dialog>(), nullptr);

    on_b([this] { session.app().show<forms_demo::Dialog>(); });
    click(forms_demo::kQuit);  // outside the dialog: the main form comes to the top
    EXPECT_TRUE(session.ended());
    // Code 3 comes from Quit's own procedure, so a single click both raised the main form and
    // pressed the button.
    EXPECT_EQ(session.exit_code(), 3);
}

TEST_F(FormsProgram, PasteGoesToTheFocusedControlAsCharacters) {
    // The focused button takes the blank of the paste as a press; Enter inside
    // a paste is text, never the default button.
    session.press(Key::Tab);  // A
    main_form().log.clear();
    // The two blanks give the two clicks. A carriage return taken as Enter would have added
    // OK.Click.
    session.paste("x \r y");
    EXPECT_EQ(main_form().log, (Log{"A.Click", "A.Click"}));
}

}  // namespace
