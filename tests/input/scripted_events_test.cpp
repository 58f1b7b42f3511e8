// The scripted-input file: accepted lines become SDL events in frame
// order; bad lines are refused with their line number.
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input/scripted_events.h"

using namespace qor;

namespace {

// Pairs a script with the exact error it must produce. The loader is given the file name "x" and
// prefixes each error with "x:" and the line number.
struct BadLine {
    const char* text;
    const char* error;
};

const BadLine kBad[] = {
    {"0 keydown a", "x:1: the frame must be a number of 1 or more"},
    {"one keydown a", "x:1: the frame must be a number of 1 or more"},
    {"3", "x:1: an event kind must follow the frame"},
    {"3 keypress a", "x:1: unknown event 'keypress'"},
    {"3 keydown", "x:1: a key must follow keydown"},
    {"3 keydown nokey", "x:1: unknown key 'nokey'"},
    {"3 keydown a mod=lshift+hyper", "x:1: unknown modifier 'hyper'"},
    {"3 keyup a char=97", "x:1: bad option 'char=97' for keyup"},
    {"3 keydown a scancode=300", "x:1: bad option 'scancode=300' for keydown"},
    {"3 mousemove 10", "x:1: mousemove takes two coordinates from 0 to 65535"},
    {"3 mousemove -1 4", "x:1: mousemove takes two coordinates from 0 to 65535"},
    {"3 mousedown 0", "x:1: mousedown takes a button number from 1 to 255"},
    {"3 quit now", "x:1: quit takes nothing after it"},
    {"# fine\n\n2 quit\n2 kedown a", "x:4: unknown event 'kedown'"},
};

TEST(ScriptedEvents, BadLinesAreRefusedWithTheirNumber) {
    for (const BadLine& b : kBad) {
        std::string error;
        // A refused script makes the load return false and leaves the message in error.
        EXPECT_FALSE(load_scripted_events_text(b.text, "x", error)) << b.text;
        EXPECT_EQ(error, b.error) << b.text;
    }
}

class Delivery : public ::testing::Test {
   protected:
    void SetUp() override {
        // The dummy video driver gives SDL a working event queue without a display. SetUp then
        // drains whatever SDL_Init posted.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0);
        SDL_Event ev;
        while (SDL_PollEvent(&ev)) {
        }
    }
    void TearDown() override { SDL_Quit(); }
    std::vector<SDL_Event> drain() {
        std::vector<SDL_Event> out;
        SDL_Event ev;
        while (SDL_PollEvent(&ev))
            if (ev.type != SDL_ACTIVEEVENT && ev.type != SDL_VIDEOEXPOSE) out.push_back(ev);
        return out;
    }
};

TEST_F(Delivery, EventsArriveAtTheStartOfTheirFrameInOrder) {
    std::string error;
    // Lines are given out of frame order. Delivery groups them by frame and keeps file order
    // within a frame: keydown before keyup in frame 1, mouseup before mousemove in frame 3.
    ASSERT_TRUE(load_scripted_events_text("3 mouseup 2\n1 keydown LCTRL mod=lctrl+num char=65 scancode=29\n"
                                          "3 mousemove 7 9\n1 keyup 97 mod=caps\n",
                                          "x", error))
        << error;
    // Pushes onto SDL's queue only the events of the frame given.
    deliver_scripted_events(1);
    std::vector<SDL_Event> f1 = drain();
    ASSERT_EQ(f1.size(), 2u);
    EXPECT_EQ(f1[0].type, SDL_KEYDOWN);
    EXPECT_EQ(f1[0].key.keysym.sym, SDLK_LCTRL) << "names are case-insensitive";
    EXPECT_EQ(f1[0].key.keysym.mod, KMOD_LCTRL | KMOD_NUM);
    EXPECT_EQ(f1[0].key.keysym.unicode, 65);
    EXPECT_EQ(f1[0].key.keysym.scancode, 29);
    EXPECT_EQ(f1[1].type, SDL_KEYUP);
    EXPECT_EQ(f1[1].key.keysym.sym, SDLK_a) << "a decimal SDLK_ value";
    EXPECT_EQ(f1[1].key.keysym.mod, KMOD_CAPS);
    deliver_scripted_events(2);
    // Frame 2 has no lines, so its delivery queues nothing.
    EXPECT_TRUE(drain().empty());
    deliver_next_scripted_frame();  // a wait inside frame 2 delivers frame 3
    std::vector<SDL_Event> f3 = drain();
    ASSERT_EQ(f3.size(), 2u);
    EXPECT_EQ(f3[0].type, SDL_MOUSEBUTTONUP);
    EXPECT_EQ(f3[0].button.button, 2);
    EXPECT_EQ(f3[1].type, SDL_MOUSEMOTION);
    EXPECT_EQ(f3[1].motion.x, 7);
    EXPECT_EQ(f3[1].motion.y, 9);
    deliver_scripted_events(3);
    EXPECT_TRUE(drain().empty()) << "nothing is delivered twice";
}

}  // namespace
