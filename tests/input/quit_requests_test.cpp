// The watchdog's look for quit requests: it sees the close button,
// Control+Escape, Alt+X and the quit signals, ignores everything else, and
// takes nothing from the event queue.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "input/input.h"
#include "runtime/image_layout.h"
#include "runtime/memory.h"

using namespace qor;

namespace {

SDL_Event quit_event() {
    SDL_Event ev;
    std::memset(&ev, 0, sizeof ev);
    ev.type = SDL_QUIT;
    return ev;
}

SDL_Event key_down(SDLKey sym, int mod) {
    SDL_Event ev;
    std::memset(&ev, 0, sizeof ev);
    ev.type = SDL_KEYDOWN;
    ev.key.type = SDL_KEYDOWN;
    ev.key.state = SDL_PRESSED;
    ev.key.keysym.sym = sym;
    ev.key.keysym.mod = SDLMod(mod);
    return ev;
}

SDL_Event button_down() {
    SDL_Event ev;
    std::memset(&ev, 0, sizeof ev);
    ev.type = SDL_MOUSEBUTTONDOWN;
    ev.button.button = 1;
    return ev;
}

class QuitRequests : public ::testing::Test {
   protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0);
        ASSERT_TRUE(allocate_memory(65536));
        clear();
    }
    void TearDown() override {
        clear();
        SDL_Quit();
    }
    void clear() {
        SDL_Event ev;
        while (SDL_PollEvent(&ev)) {
        }
        alt_x = 0;
        quit_signalled = 0;
        std::memset(kbdFLAGS, 0, sizeof kbdFLAGS);
        mem[G_modifier_keys] = 0;
    }
};

TEST_F(QuitRequests, OnlyTheQuitEventsAndChordsCountAndTheQueueIsLeftAlone) {
    struct Case {
        const char* what;
        std::vector<SDL_Event> events;
        bool quit;
    } cases[] = {
        {"nothing queued", {}, false},
        {"the window's close button", {button_down(), quit_event()}, true},
        {"Alt+X", {key_down(SDLK_x, KMOD_LALT)}, true},
        {"Alt+X with the right Alt", {key_down(SDLK_x, KMOD_RALT)}, true},
        {"X alone", {key_down(SDLK_x, KMOD_NONE)}, false},
        {"Control+Escape", {key_down(SDLK_ESCAPE, KMOD_RCTRL)}, true},
        {"Escape alone", {key_down(SDLK_ESCAPE, KMOD_NONE)}, false},
        {"Shift+Escape", {key_down(SDLK_ESCAPE, KMOD_LSHIFT)}, false},
        {"other keys and buttons", {key_down(SDLK_a, KMOD_LALT), button_down(), key_down(SDLK_q, KMOD_LCTRL)}, false},
    };
    for (const Case& c : cases) {
        clear();
        for (SDL_Event ev : c.events) ASSERT_EQ(SDL_PushEvent(&ev), 0);
        EXPECT_EQ(quit_requested_now(), c.quit) << c.what;
        // Every event is still there for the next frame start.
        int keys = 0, quits = 0, buttons = 0;
        for (const SDL_Event& ev : c.events) {
            keys += ev.type == SDL_KEYDOWN;
            quits += ev.type == SDL_QUIT;
            buttons += ev.type == SDL_MOUSEBUTTONDOWN;
        }
        std::vector<SDL_Event> left;
        SDL_Event ev;
        while (SDL_PollEvent(&ev)) left.push_back(ev);
        int lk = 0, lq = 0, lb = 0;
        for (const SDL_Event& e : left) {
            lk += e.type == SDL_KEYDOWN;
            lq += e.type == SDL_QUIT;
            lb += e.type == SDL_MOUSEBUTTONDOWN;
        }
        EXPECT_EQ(lk, keys) << c.what;
        EXPECT_EQ(lq, quits) << c.what;
        EXPECT_EQ(lb, buttons) << c.what;
    }
}

// Requests read at an earlier frame start, chords held since then, and
// the quit signals count without any event queued.
TEST_F(QuitRequests, RequestsAlreadyReadOrSignalledCount) {
    EXPECT_FALSE(quit_requested_now());
    alt_x = 1;
    EXPECT_TRUE(quit_requested_now()) << "a request read at the frame start";
    clear();
    kbdFLAGS[29] = kbdFLAGS[1] = 1;
    EXPECT_TRUE(quit_requested_now()) << "Control and Escape held";
    clear();
    kbdFLAGS[29] = 1;  // Control held since an earlier frame, Escape now
    SDL_Event esc = key_down(SDLK_ESCAPE, KMOD_NONE);
    ASSERT_EQ(SDL_PushEvent(&esc), 0);
    EXPECT_TRUE(quit_requested_now());
    clear();
    mem[G_modifier_keys] = 8;  // Alt held since an earlier frame, X now
    SDL_Event x = key_down(SDLK_x, KMOD_NONE);
    ASSERT_EQ(SDL_PushEvent(&x), 0);
    EXPECT_TRUE(quit_requested_now());
    clear();
    quit_signalled = 1;
    EXPECT_TRUE(quit_requested_now()) << "SIGINT or SIGTERM";
}

// A quit signal becomes the quit request at the next frame start.
TEST_F(QuitRequests, ASignalBecomesTheQuitFlagAtTheFrameStart) {
    tecla();
    EXPECT_EQ(alt_x, 0);
    quit_signalled = 1;
    tecla();
    EXPECT_EQ(alt_x, 1);
}

}  // namespace
