// Tests that need a host surface use SDL's dummy video driver (unless the
// environment chose another) and put the screen state back afterwards, so
// other tests in the same binary still find a 320x200 screen.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "runtime/scheduler.h"
#include "video/video.h"

namespace videotest {

class VideoTest : public ::testing::Test {
   protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        saved_w_ = qor::vga_an;
        saved_h_ = qor::vga_al;
    }
    void TearDown() override {
        qor::vga_an = saved_w_;
        qor::vga_al = saved_h_;
        qor::fsmode = 0;
        qor::splashtime = 0;
        qor::alloc_screen_buffers();
        qor::init_volcado();
        qor::svmode();
    }
    // A fresh surface for the current size, with the start-up image over.
    void open_screen() {
        ASSERT_TRUE(qor::alloc_screen_buffers());
        qor::svmode();
        qor::splashtime = 0;
        ASSERT_NE(qor::vga, nullptr);
    }
    static SDL_Color surface_colour(int i) { return qor::vga->format->palette->colors[i]; }

   private:
    int32_t saved_w_ = 0, saved_h_ = 0;
};

}  // namespace videotest
