#include <gtest/gtest.h>

#include <deque>
#include <new>
#include <string>
#include <vector>

#include "headless/headless_session.h"
#include "screen/backend.h"
#include "tests/forms/forms_demo.h"

namespace {

using forms_demo::FakeDos;
using forms_demo::Main;
using runtime::Colour;
using runtime::Key;
using runtime::headless::HeadlessSession;
using Log = std::vector<std::string>;

// A start-up form whose Load fails.
class BadLoad : public runtime::Form {
  public:
    explicit BadLoad(runtime::Application& app)
        : Form(app, "BADLOAD", {.caption = "Bad", .back_color = Colour::Green}) {}
    void Form_Load() override { throw dos::RunError(dos::err::kFileNotFound); }
};

// A start-up form whose Load runs out of memory.
class StarvedLoad : public runtime::Form {
  public:
    explicit StarvedLoad(runtime::Application& app)
        : Form(app, "STARVED", {.caption = "Starved", .back_color = Colour::Green}) {}
    void Form_Load() override { throw std::bad_alloc(); }
};

// The demonstration whose OK fails.
class FailingOk : public Main {
  public:
    explicit FailingOk(runtime::Application& app) : Main(app) {
        on["OK"] = [] { throw dos::RunError(dos::err::kDeviceIoError); };
    }
};

// A start-up form whose Load loads BadLoad under a trap.
class TrapsInLoad : public runtime::Form {
  public:
    explicit TrapsInLoad(runtime::Application& app)
        : Form(app, "TRAPS", {.caption = "Traps", .back_color = Colour::Cyan}) {}
    void Form_Load() override {
        try {
            app().load<BadLoad>();
        } catch (const dos::RunError& error) {
            trapped = error.number();
        }
    }
    int trapped = 0;
};

class FormsErrors : public ::testing::Test {
  protected:
    void SetUp() override { session.start<Main>(); }
    Main& main_form() { return *session.app().find<Main>(); }
    void click(runtime::Point p) { session.click(p.x, p.y); }

    FakeDos dos;
    HeadlessSession session{dos};
};

TEST_F(FormsErrors, UnhandledErrorReportScrollsTheScreenAndEndsWith255AfterAKey) {
    main_form().on["B"] = [] { throw dos::RunError(dos::err::kPathNotFound); };
    const std::string row2_before = session.row(2);
    const std::string row24_before = session.row(24);
    testing::internal::CaptureStderr();
    click(forms_demo::kB);

    // Two new lines: everything moved up two rows.
    EXPECT_EQ(session.row(0), row2_before);
    EXPECT_EQ(session.row(22), row24_before);
    const std::string message = "Path not found in module MAIN";
    EXPECT_EQ(session.row(23), message + std::string(80 - message.size(), ' '));
    const std::string prompt = "Press any key to return to system";
    EXPECT_EQ(session.row(24), prompt + std::string(80 - prompt.size(), ' '));
    for (const int x : {0, 40, 79}) {
        EXPECT_EQ(session.cell(x, 23),
                  (runtime::Cell{session.cell(x, 23).ch, Colour::LightGrey, Colour::Black}));
        EXPECT_EQ(session.cell(x, 24).back, Colour::Black);
    }
    EXPECT_EQ(session.releases(), 0);

    // The mouse does not end the wait; a key does.
    click({5, 5});
    EXPECT_FALSE(session.ended());
    session.press(Key::Character);
    EXPECT_TRUE(session.ended());
    EXPECT_EQ(session.exit_code(), 255);
    EXPECT_EQ(session.releases(), 1);
    // Repeated after the terminal is back: the error line, without the prompt
    // for a key nobody waits for any more.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), message + "\n");
}

TEST_F(FormsErrors, MemoryExhaustionInAProcedureIsReportedAsOutOfMemory) {
    main_form().on["B"] = [] { throw std::bad_alloc(); };
    testing::internal::CaptureStderr();
    click(forms_demo::kB);
    EXPECT_EQ(session.row(23).substr(0, 29), "Out of memory in module MAIN ");
    session.press(Key::Enter);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(session.exit_code(), 255);
}

TEST_F(FormsErrors, TrapCatchesAnErrorRaisedInsideANestedEventProcedure) {
    // B's Click "assigns" to A, whose Click (like a Change) fails; B's trap takes it.
    main_form().on["A"] = [] { throw dos::RunError(dos::err::kPathNotFound); };
    main_form().on["B"] = [this] {
        try {
            main_form().A.click();
            main_form().log.emplace_back("not reached");
        } catch (const dos::RunError& error) {
            main_form().log.push_back("trapped " + std::to_string(error.number()));
        }
    };
    click(forms_demo::kB);
    EXPECT_EQ(main_form().log, (Log{"Load", "OK.LostFocus", "B.Click", "A.Click", "trapped 76"}));
    EXPECT_FALSE(session.ended());
    // The program goes on taking input.
    session.press(Key::Escape);
    EXPECT_EQ(main_form().log.back(), "Cancel.Click");
}

TEST_F(FormsErrors, NoTrapCatchesTheReportOnItsWayOut) {
    // An error escaping a modal dialog's procedure ends the program even though
    // the procedure that opened the dialog has a trap.
    main_form().on["B"] = [this] {
        try {
            session.app().show_modal<forms_demo::Dialog>();
        } catch (const dos::RunError&) {
            main_form().log.emplace_back("trapped");
        }
    };
    testing::internal::CaptureStderr();
    click(forms_demo::kB);
    click(forms_demo::kDialogFail);
    EXPECT_TRUE(session.find("Disk not ready in module DIALOG").has_value());
    session.press(Key::Enter);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(session.exit_code(), 255);
    EXPECT_EQ(main_form().log.back(), "B.Click");
}

TEST_F(FormsErrors, UntrappedErrorOfANestedProcedureNamesTheDispatchedForm) {
    main_form().on["A"] = [] { throw dos::RunError(dos::err::kDiskFull); };
    main_form().on["B"] = [this] { main_form().A.click(); };
    testing::internal::CaptureStderr();
    click(forms_demo::kB);
    session.press(Key::Enter);
    EXPECT_EQ(session.exit_code(), 255);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Disk full in module MAIN\n");
}

// Starts the program on a start-up form whose Load fails; returns the error
// line of the report after checking that a key ends the program with 255.
template <class StartForm>
std::string start_up_report() {
    FakeDos dos;
    HeadlessSession session(dos);
    testing::internal::CaptureStderr();
    session.start<StartForm>();
    std::string row = session.row(23);
    session.press(Key::Escape);
    EXPECT_EQ(session.exit_code(), 255);
    const std::string stderr_text = testing::internal::GetCapturedStderr();
    EXPECT_NE(stderr_text.find(row.substr(0, row.find_last_not_of(' ') + 1)), std::string::npos);
    return row;
}

TEST(FormsStartUpErrors, ErrorInTheStartUpLoadIsReportedAsInAProcedure) {
    EXPECT_EQ(start_up_report<BadLoad>().substr(0, 33), "File not found in module BADLOAD ");
    EXPECT_EQ(start_up_report<StarvedLoad>().substr(0, 33), "Out of memory in module STARVED  ");
}

TEST(FormsStartUpErrors, TrapInTheStartUpLoadTakesTheErrorOfAFormItLoads) {
    FakeDos dos;
    HeadlessSession session(dos);
    session.start<TrapsInLoad>();
    EXPECT_FALSE(session.ended());
    ASSERT_NE(session.app().find<TrapsInLoad>(), nullptr);
    EXPECT_EQ(session.app().find<TrapsInLoad>()->trapped, dos::err::kFileNotFound);
    EXPECT_EQ(session.cell(40, 12).back, Colour::Cyan);
}

// A backend whose input is a fixed list of events, then ends: runs the
// program on the test's own thread.
class ScriptedBackend : public runtime::Backend {
  public:
    explicit ScriptedBackend(std::vector<runtime::Event> events)
        : events_(events.begin(), events.end()) {}
    void present(const runtime::ScreenBuffer& screen) override { last = screen; }
    std::optional<runtime::Event> wait_event() override {
        if (events_.empty()) {
            return std::nullopt;
        }
        runtime::Event event = events_.front();
        events_.pop_front();
        return event;
    }
    void suspend() override {}
    void resume() override {}
    void release() override { ++releases; }

    runtime::ScreenBuffer last;
    int releases = 0;

  private:
    std::deque<runtime::Event> events_;
};

TEST(FormsInputEnd, EndOfInputEndsTheProgramWithOneOrAnswersTheReport) {
    struct Case {
        const char* name;
        std::vector<runtime::Event> events;
        int exit_code;
    };
    const runtime::MouseEvent press{.action = runtime::MouseAction::Press, .x = 7, .y = 21};
    const runtime::MouseEvent release{.action = runtime::MouseAction::Release, .x = 7, .y = 21};
    const Case cases[] = {
        {"no input at all", {}, 1},
        {"input ends while the program waits", {runtime::KeyEvent{.key = Key::Tab}}, 1},
        {"input ends in a modal loop",
         {runtime::KeyEvent{.key = Key::Tab}, runtime::KeyEvent{.key = Key::Tab},
          runtime::KeyEvent{.key = Key::Character, .ch = ' '}},
         1},
        // OK clicked: the error report then waits for a key that never comes.
        {"input ends during the report", {press, release}, 255},
    };
    for (const Case& c : cases) {
        FakeDos dos;
        ScriptedBackend backend(c.events);
        runtime::Application app(backend, dos);
        testing::internal::CaptureStderr();
        const int code = app.run<FailingOk>();
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(code, c.exit_code) << c.name;
        EXPECT_EQ(backend.releases, 1) << c.name;
    }
}

}  // namespace
