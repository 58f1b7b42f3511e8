// AIFF songs: SDL_mixer's reader hands their format words to SDL's
// converter unchecked, and some crash it.
#include <gtest/gtest.h>

#include <string>

#include "sound/aiff_limits.h"
#include "sound/mixer.h"
#include "sound/songs.h"
#include "sound/sound.h"
#include "sound/sound_tables.h"

namespace {

// Appends the low `bytes` bytes of v, most significant first: be(s, 0x0102, 2) adds 0x01 then
// 0x02.
void be(std::string& s, uint64_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; i--) s += char(v >> (8 * i));
}

// The rate as an 80-bit extended float.
std::string extended(uint32_t rate) {
    std::string s;
    // Zero has no set bit for the shifting loop to find, so it gets ten zero bytes instead.
    if (rate == 0) return std::string(10, '\0');
    int shift = 0;
    uint64_t m = rate;
    while (!(m >> 63)) m <<= 1, shift++;
    // The shift count moves the top set bit to bit 63 and the exponent is biased by 16383: 22050
    // lies between 2^14 and 2^15, so it takes 49 shifts and gets exponent 16383 + 14.
    be(s, uint64_t(16383 + 63 - shift), 2);
    be(s, m, 8);
    return s;
}

// The defaults make a stereo 16-bit file at 22050 that passes; each case changes one field, and
// comm_length 18 is the whole record of 2 + 4 + 2 + 10 bytes.
struct Aiff {
    uint16_t channels = 2;
    uint32_t rate = 22050;
    uint32_t comm_length = 18;
    bool with_data = true;
    int64_t ssnd_length = -1;  // -1: the real one
};

std::string aiff_file(const Aiff& a) {
    std::string comm;
    be(comm, a.channels, 2);
    be(comm, 100, 4);  // frames
    be(comm, 16, 2);   // bits
    comm += extended(a.rate);
    std::string body = "AIFF";
    // A comment chunk comes first, so a reader must skip an unrelated chunk to reach COMM.
    body += "COMT";
    be(body, 4, 4);
    body += "note";
    body += "COMM";
    be(body, a.comm_length, 4);
    body += comm.substr(0, a.comm_length);
    if (a.with_data) {
        // Eight zero bytes of offset and block size, then 400 bytes of sound.
        std::string ssnd(8, '\0');
        ssnd += std::string(400, '\x11');
        body += "SSND";
        be(body, a.ssnd_length < 0 ? ssnd.size() : uint64_t(a.ssnd_length), 4);
        body += ssnd;
    }
    std::string f = "FORM";
    be(f, body.size(), 4);
    return f + body;
}

TEST(AiffLimits, FormatsTheConverterWouldCrashOnAreRefused) {
    struct Case {
        const char* what;
        Aiff aiff;
        bool refused;
    };
    const Case cases[] = {
        {"stereo at 22050", {}, false},
        {"mono at 1000", {.channels = 1, .rate = 1000}, false},
        {"eight channels at 384000", {.channels = 8, .rate = 384000}, false},
        {"data chunk longer than the file (streamed)", {.ssnd_length = 1 << 30}, false},
        {"no channels", {.channels = 0}, true},
        {"256 channels", {.channels = 256}, true},
        {"rate 0", {.rate = 0}, true},
        {"rate 100", {.channels = 1, .rate = 100}, true},
        {"rate 10 MHz", {.rate = 10000000}, true},
        {"format chunk too short", {.comm_length = 10}, true},
        {"no data chunk", {.with_data = false}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string f = aiff_file(c.aiff);
        const uint8_t* d = reinterpret_cast<const uint8_t*>(f.data());
        ASSERT_TRUE(qor::is_aiff(d, f.size()));
        const char* why = qor::aiff_unsafe_reason(d, f.size());
        EXPECT_EQ(why != nullptr, c.refused) << (why ? why : "");
    }
    // The form header and comment chunk end at 24 bytes and COMM's length word at 32, so 30 bytes
    // cuts inside that word.
    const std::string cut = aiff_file({}).substr(0, 30);
    EXPECT_NE(qor::aiff_unsafe_reason(reinterpret_cast<const uint8_t*>(cut.data()), cut.size()), nullptr);
}

TEST(AiffLimits, SongsLoadOrAreRefusedWithoutCrashing) {
    // The dummy driver lets audio open without a device; the last argument 0 keeps a value already
    // set.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    qor::InitSound();
    ASSERT_TRUE(qor::audio_open);
    for (const Aiff& a : {Aiff{}, Aiff{.channels = 0}, Aiff{.rate = 0}, Aiff{.channels = 1, .rate = 100}}) {
        std::string f = aiff_file(a);
        int32_t code = qor::LoadSong(reinterpret_cast<const uint8_t*>(f.data()), f.size(), 0);
        // Only the default file loads; a loaded song must play and is unloaded again.
        EXPECT_EQ(code >= 0, a.channels == 2 && a.rate == 22050) << a.channels << " " << a.rate;
        if (code >= 0) {
            EXPECT_EQ(qor::PlaySong(code), 1);
            qor::UnloadSong(code);
        }
    }
}

}  // namespace
