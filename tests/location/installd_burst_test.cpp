#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tests/location/placify_fixture.h"

namespace location::testing {
namespace {

using runtime::Event;
using runtime::Key;
using runtime::KeyEvent;

Event key(Key k) {
    return KeyEvent{.key = k};
}

Event character(char c) {
    return KeyEvent{.key = Key::Character, .ch = static_cast<std::uint8_t>(c)};
}

std::vector<Event> operator+(std::vector<Event> a, const std::vector<Event>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<Event> times(int n, const Event& event) {
    std::vector<Event> events;
    events.assign(static_cast<std::size_t>(n), event);
    return events;
}

std::vector<Event> text(std::string_view typed) {
    std::vector<Event> events;
    for (const char c : typed) {
        events.push_back(character(c));
    }
    return events;
}

// Keys typed ahead, taken by the program before it shows a frame: one frame
// for the lot (and one more for a message box that opens among them), on the
// screen that the same keys give one at a time.
class InstalldBurstTest : public PlacifyTest {
  protected:
    InstalldBurstTest() {
        for (int i = 0; i < 12; ++i) {
            std::filesystem::create_directories(host("c/DIR" + std::to_string(10 + i)));
        }
        write_record("C:\\\r\nC:\\SENTRIVO\r\nF:\r\n");
    }

    struct Run {
        runtime::ScreenBuffer screen;
        int frames = 0;
    };

    Run run(const std::vector<Event>& events, bool as_burst) {
        start();
        const int before = session().frames();
        if (as_burst) {
            session().send(events);
        } else {
            for (const Event& event : events) {
                session().send(event);
            }
        }
        return Run{session().screen(), session().frames() - before};
    }
};

TEST_F(InstalldBurstTest, KeysTypedAheadGiveOneFrameAndTheSameScreen) {
    struct Scene {
        const char* name;
        std::vector<Event> keys;
        int frames;  // presented for the burst
    };
    const std::vector<Scene> scenes = {
        {"Downs in the directory list",
         std::vector<Event>{key(Key::Tab), key(Key::Tab)} + times(9, key(Key::Down)), 1},
        {"typed text",
         std::vector<Event>{key(Key::Tab), key(Key::End)} + times(3, key(Key::Backspace)) +
             text("tools\\new"),
         1},
        {"Tab across fields", times(7, key(Key::Tab)), 1},
        // The box is on the screen before it takes its first key.
        {"a message box opens among them",
         std::vector<Event>{character('a'), key(Key::Enter), character('d'), key(Key::Tab),
                            key(Key::Tab), key(Key::Down)},
         2},
    };
    for (const Scene& scene : scenes) {
        const Run one_by_one = run(scene.keys, false);
        const Run burst = run(scene.keys, true);
        EXPECT_EQ(burst.frames, scene.frames) << scene.name;
        EXPECT_GT(one_by_one.frames, burst.frames) << scene.name;
        EXPECT_TRUE(burst.screen == one_by_one.screen) << scene.name;
        EXPECT_EQ(burst.screen.cursor, one_by_one.screen.cursor) << scene.name;
    }
}

TEST_F(InstalldBurstTest, AMessageBoxAmongTheKeysTakesTheKeysAfterIt) {
    start();
    // The box opens on 'a' and the Enter after it closes it; the 'd' goes to
    // the drive list again.
    session().send({character('a'), key(Key::Enter), character('d')});
    EXPECT_FALSE(session().find("Drive Not Ready."));
    EXPECT_EQ(form().Drive1.drive(), "D: [DATA]");
    EXPECT_EQ(form().DirPath.text(), "D:\\");
}

TEST_F(InstalldBurstTest, AnEndlessStreamStillShowsFrames) {
    start();
    const int before = session().frames();
    session().send(times(200, key(Key::Tab)));
    EXPECT_GE(session().frames() - before, 3);
    EXPECT_LT(session().frames() - before, 200);
}

}  // namespace
}  // namespace location::testing
