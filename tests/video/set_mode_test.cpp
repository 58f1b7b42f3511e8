// Built-in set_mode: the size a code stands for, and what a change of mode
// leaves behind (fresh buffers, surface, region 0, mouse, palette, fade).
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "graphics/palette.h"
#include "library/builtins.h"
#include "render/render.h"
#include "runtime/image_layout.h"
#include "runtime/memory.h"
#include "runtime/opcodes.h"
#include "tests/runtime/machine.h"
#include "tests/video/video_fixture.h"

namespace {

using namespace qor;
using videotest::VideoTest;

// Each test starts with a loaded machine whose only entry, main, runs OP_FRAME then OP_RET. The
// tests call bi_set_mode directly rather than running code.
class SetMode : public VideoTest {
   protected:
    void SetUp() override {
        VideoTest::SetUp();
        qortest::Code c;
        c.entry("main", 1, 0).op(OP_FRAME).op(OP_RET);
        qortest::load_machine(c);
    }
    // Calls the built-in as the dispatcher would; returns its result.
    int32_t set_mode(int32_t code) {
        // The code goes into pila[1] with sp at 1. The result is read back from that same slot.
        sp = 1;
        pila[1] = code;
        bi_set_mode();
        return pila[1];
    }
    // Adds an entry to the video-mode list.
    void add_mode(int32_t w, int32_t h, int32_t code) {
        // Each list entry is three words: width, height and code. The count is read before it is
        // incremented, so n is the new entry's index. After the six start-up modes, the first
        // added entry starts at G_video_modes + 18.
        int32_t n = mem[G_video_mode_count]++;
        mem[G_video_modes + 3 * n] = w;
        mem[G_video_modes + 3 * n + 1] = h;
        mem[G_video_modes + 3 * n + 2] = code;
    }
};

TEST_F(SetMode, StartUpOffersSixModesInAscendingOrder) {
    const int32_t expected[][3] = {{320, 200, 320200}, {320, 240, 320240}, {320, 400, 320400},
                                   {360, 240, 360240}, {360, 360, 360360}, {376, 282, 376282}};
    ASSERT_EQ(mem[G_video_mode_count], 6);
    for (int i = 0; i < 6; i++)
        for (int k = 0; k < 3; k++) EXPECT_EQ(mem[G_video_modes + 3 * i + k], expected[i][k]) << i << "," << k;
    // Words 18 to 95 past the six entries must be zero, which means the list has room for 32
    // entries of three words.
    for (int i = 18; i < 96; i++) EXPECT_EQ(mem[G_video_modes + i], 0) << "unused word " << i;
}

TEST_F(SetMode, CodeGivesTheSizeUnlessTheListCarriesIt) {
    // A code that is not listed is read as width times 1000 plus height, so 800600 gives 800x600.
    // 123456 would give 123x456 by its digits, but its list entry makes it 400x300.
    add_mode(400, 300, 123456);  // a listed code wins over its digits
    struct Case {
        int32_t code, w, h;
    };
    for (Case c : {Case{640480, 640, 480}, Case{320200, 320, 200}, Case{800600, 800, 600}, Case{123456, 400, 300},
                   Case{360240, 360, 240}}) {
        EXPECT_EQ(set_mode(c.code), 0) << c.code;
        EXPECT_EQ(vga_an, c.w) << c.code;
        EXPECT_EQ(vga_al, c.h) << c.code;
        ASSERT_NE(vga, nullptr);
        EXPECT_EQ(vga->w, c.w) << c.code;
        EXPECT_EQ(vga->h, c.h) << c.code;
    }
}

TEST_F(SetMode, LeavesFreshBuffersRegionZeroTheMouseAndAFadeIn) {
    // Both buffers are filled and a span is recorded first. Zeros and an empty span table
    // afterwards then show that set_mode reset them.
    std::memset(copia, 5, size_t(vga_an) * size_t(vga_al));
    std::memset(copia2, 6, size_t(vga_an) * size_t(vga_al));
    volcado_parcial(0, 0, 10, 10);
    region[0] = {3, 4, 5, 6};
    mem[G_mouse] = 7;
    mem[G_mouse + 1] = 8;
    testing::internal::CaptureStdout();
    ASSERT_EQ(set_mode(640480), 0);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Set mode: 640,480\n"), std::string::npos) << out;

    for (size_t i = 0; i < 640u * 480u; i++) {
        ASSERT_EQ(copia[i], 0) << i;
        ASSERT_EQ(copia2[i], 0) << i;
    }
    for (int r = 0; r < SCAN_ROWS; r++) ASSERT_EQ(scan[r].a_len, 0) << "nothing left to restore, row " << r;
    EXPECT_EQ(region[0].x0, 0);
    EXPECT_EQ(region[0].y0, 0);
    EXPECT_EQ(region[0].x1, 640);
    EXPECT_EQ(region[0].y1, 480);
    // The mouse is placed at the centre of the new screen: 640/2 and 480/2.
    EXPECT_EQ(mem[G_mouse], 320);
    EXPECT_EQ(mem[G_mouse + 1], 240);
    // Faded to black at once, then a fade-in at speed 8 begins.
    EXPECT_EQ(now_dacout_r, 64);
    EXPECT_EQ(now_dacout_g, 64);
    EXPECT_EQ(now_dacout_b, 64);
    EXPECT_EQ(dacout_r, 0);
    EXPECT_EQ(dacout_g, 0);
    EXPECT_EQ(dacout_b, 0);
    EXPECT_EQ(dacout_speed, 8);
    // The surface palette is all black right after the change, because the fade-in starts from
    // black.
    for (int i = 0; i < 256; i++) {
        SDL_Color c = vga->format->palette->colors[i];
        ASSERT_TRUE(c.r == 0 && c.g == 0 && c.b == 0) << "entry " << i << " shows before the fade-in";
    }
}

TEST_F(SetMode, CodesWithoutAUsableScreenLeaveTheModeAlone) {
    ASSERT_EQ(set_mode(360240), 0);
    std::memset(copia, 9, 360u * 240u);
    add_mode(100, 3000, 999001);     // taller than the span table
    add_mode(40000, 100, 999002);    // wider than a span can say
    // Codes that give no usable screen include 0, 999 (width 0), a negative code, 320000 (height
    // 0), the two listed entries that are too tall or too wide, and 40000100 (40000 wide by its
    // digits). Each returns 0 but keeps 360x240 and leaves copia untouched.
    for (int32_t code : {0, 999, -320200, 320000, 999001, 999002, 40000100}) {
        EXPECT_EQ(set_mode(code), 0) << code;
        EXPECT_EQ(vga_an, 360) << code;
        EXPECT_EQ(vga_al, 240) << code;
        EXPECT_EQ(copia[360 * 240 - 1], 9) << code << ": the screen was not replaced";
    }
}

TEST_F(SetMode, CountBeyondTheListIsNotReadPastIt) {
    // Word 1529 follows the list; a code there must not be taken as an entry.
    mem[G_video_mode_count] = 1000;
    // Word 96 is the first word past the 32-entry list. The 100x100 entry planted there must be
    // ignored even though the count says 1000, so 640480 still gives 640x480 by its digits.
    mem[G_video_modes + 96] = 100;
    mem[G_video_modes + 97] = 100;
    mem[G_video_modes + 98] = 640480;
    ASSERT_EQ(set_mode(640480), 0);
    EXPECT_EQ(vga_an, 640);
    EXPECT_EQ(vga_al, 480);
}

#if !defined(__SANITIZE_ADDRESS__)
// Compiled out under AddressSanitizer, which reserves a large amount of address space of its own
// that an RLIMIT_AS limit would cut into.
TEST_F(SetMode, BuffersThatCannotBeHadEndTheGame) {
    add_mode(32000, 2000, 999003);  // 64 MB a buffer
    auto starved_set_mode = [this] {
        // EXPECT_EXIT matches its pattern against stderr. Sending stdout to stderr lets the
        // message match even if the program prints it to stdout.
        dup2(2, 1);
        // Leave about 16 MB of address space to grow into.
        long pages = 0;
        if (FILE* f = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(f, "%ld", &pages) != 1) pages = 0;
            std::fclose(f);
        }
        // The first field of /proc/self/statm is the total size of the process in pages. Times the
        // page size, plus 16 MB (16u << 20), this leaves less room than one 64 MB buffer needs.
        rlim_t limit = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (16u << 20);
        rlimit rl = {limit, limit};
        setrlimit(RLIMIT_AS, &rl);
        set_mode(999003);
    };
    EXPECT_EXIT(starved_set_mode(), ::testing::ExitedWithCode(26), "Error: Out of memory!");
}
#endif

}  // namespace
