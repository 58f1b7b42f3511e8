/*
 * Turns a text script of timed input lines into SDL events and pushes them into SDL's own queue as
 * frames go by. Loading parses every line into `script`, sorted by frame, and resets the cursor
 * `next_event`; the delivery functions push events from the cursor onward and move it. A load must
 * come before any delivery. Mouse positions are stored in game pixels and are converted to window
 * pixels only when pushed.
 */
#include "input/scripted_events.h"

#include <SDL.h>
#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include "input/key_names.h"
#include "video/video.h"

namespace qor {

namespace {

// One parsed line: the event and the frame at which it is pushed.
struct Scripted {
    int64_t frame;
    SDL_Event event;
};

// Sorted by frame once loading ends; `next_event` indexes the first entry not pushed yet.
std::vector<Scripted> script;
size_t next_event = 0;

// The whole string must be decimal: "12x" fails because `end` stops at 'x', and "" fails outright.
bool parse_number(const std::string& s, int64_t& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    long long v = std::strtoll(s.c_str(), &end, 10);
    if (*end != '\0') return false;
    out = v;
    return true;
}

// Names come from the shared key table and match in any case; failing that, a decimal below
// 0x10000 such as "97" is taken as the symbol itself.
bool key_by_name(const std::string& name, int64_t& sym) {
    struct Named {
        const char* name;
        int value;
    };
    static const Named keys[] = {
#define QOR_KEY_ENTRY(n) {#n, SDLK_##n},
        QOR_SDL_KEYS(QOR_KEY_ENTRY)
#undef QOR_KEY_ENTRY
    };
    for (const Named& k : keys)
        if (strcasecmp(k.name, name.c_str()) == 0) {
            sym = k.value;
            return true;
        }
    return parse_number(name, sym) && sym >= 0 && sym < 0x10000;
}

// ORs into `mod`, so each part of "lshift+lctrl" adds its bit to the bits before it.
bool mod_by_name(const std::string& name, uint32_t& mod) {
    struct Named {
        const char* name;
        uint32_t value;
    };
    static const Named mods[] = {
#define QOR_MOD_ENTRY(n) {#n, uint32_t(KMOD_##n)},
        QOR_SDL_MODS(QOR_MOD_ENTRY)
#undef QOR_MOD_ENTRY
    };
    for (const Named& m : mods)
        if (strcasecmp(m.name, name.c_str()) == 0) {
            mod |= m.value;
            return true;
        }
    return false;
}

// Parses one line into `out`; returns an empty string or what is wrong.
std::string parse_line(const std::string& line, Scripted& out, bool& is_event) {
    is_event = false;
    std::istringstream in(line);
    std::vector<std::string> w;
    for (std::string t; in >> t;) w.push_back(t);
    // Blank lines and lines whose first word starts with '#' give no event, and the caller skips
    // them.
    if (w.empty() || w[0][0] == '#') return "";
    is_event = true;
    if (!parse_number(w[0], out.frame) || out.frame < 1) return "the frame must be a number of 1 or more";
    if (w.size() < 2) return "an event kind must follow the frame";
    SDL_Event& ev = out.event;
    // Zeroed first, so a field this kind does not set, such as the modifiers or the unicode value,
    // stays 0.
    ev = SDL_Event{};
    const std::string& kind = w[1];
    // Kinds with fixed arguments need an exact word count, so extra words are an error.
    auto count = [&](size_t n) { return w.size() == n; };
    if (kind == "keydown" || kind == "keyup") {
        bool down = kind == "keydown";
        if (w.size() < 3) return "a key must follow " + kind;
        int64_t sym;
        if (!key_by_name(w[2], sym)) return "unknown key '" + w[2] + "'";
        ev.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        ev.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        ev.key.keysym.sym = SDLKey(sym);
        for (size_t i = 3; i < w.size(); i++) {
            const std::string& opt = w[i];
            size_t eq = opt.find('=');
            // Split at the first '=': "mod=lshift+lctrl" gives key "mod" and value "lshift+lctrl".
            // A word without '=' gets an empty value and ends in the bad-option branch.
            std::string key = opt.substr(0, eq), value = eq == std::string::npos ? "" : opt.substr(eq + 1);
            int64_t n;
            if (key == "mod" && !value.empty()) {
                uint32_t mod = 0;
                std::stringstream parts(value);
                for (std::string m; std::getline(parts, m, '+');)
                    if (!mod_by_name(m, mod)) return "unknown modifier '" + m + "'";
                ev.key.keysym.mod = SDLMod(mod);
            } else if (down && key == "char" && parse_number(value, n) && n >= 0 && n <= 0xFFFF) {
                ev.key.keysym.unicode = Uint16(n);
            } else if (down && key == "scancode" && parse_number(value, n) && n >= 0 && n <= 255) {
                ev.key.keysym.scancode = Uint8(n);
            } else {
                return "bad option '" + opt + "' for " + kind;
            }
        }
    } else if (kind == "mousemove") {
        int64_t x, y;
        if (!count(4) || !parse_number(w[2], x) || !parse_number(w[3], y) || x < 0 || y < 0 || x > 0xFFFF ||
            y > 0xFFFF)
            return "mousemove takes two coordinates from 0 to 65535";
        ev.type = SDL_MOUSEMOTION;
        ev.motion.x = Uint16(x);
        ev.motion.y = Uint16(y);
    } else if (kind == "mousedown" || kind == "mouseup") {
        int64_t b;
        if (!count(3) || !parse_number(w[2], b) || b < 1 || b > 255) return kind + " takes a button number from 1 to 255";
        bool down = kind == "mousedown";
        ev.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        ev.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        ev.button.button = Uint8(b);
    } else if (kind == "quit") {
        if (!count(2)) return "quit takes nothing after it";
        ev.type = SDL_QUIT;
    } else {
        return "unknown event '" + kind + "'";
    }
    return "";
}

// Clamps into the 16-bit motion fields: -5 becomes 0 and 70000 becomes 65535.
Uint16 window_coordinate(int32_t v) { return Uint16(std::clamp<int32_t>(v, 0, 0xFFFF)); }

void push_until(int64_t frame) {
    // Stops at the first later event, which relies on the sort done at load time.
    while (next_event < script.size() && script[next_event].frame <= frame) {
        SDL_Event ev = script[next_event].event;
        // Scripts give the game's own pixels; a person's pointer moves in
        // the window's, which the pump maps back through the scale.
        if (ev.type == SDL_MOUSEMOTION) {
            int32_t x, y;
            game_to_window_pixels(ev.motion.x, ev.motion.y, x, y);
            ev.motion.x = window_coordinate(x);
            ev.motion.y = window_coordinate(y);
        }
        SDL_PushEvent(&ev);
        next_event++;
    }
}

}  // namespace

bool load_scripted_events_text(const std::string& text, const char* name, std::string& error) {
    // Reset before parsing, and cleared again on error, so a failed load leaves no script behind.
    script.clear();
    next_event = 0;
    std::istringstream in(text);
    int line_no = 0;
    for (std::string line; std::getline(in, line);) {
        line_no++;
        Scripted s{};
        bool is_event;
        std::string problem = parse_line(line, s, is_event);
        if (!problem.empty()) {
            error = std::string(name) + ":" + std::to_string(line_no) + ": " + problem;
            script.clear();
            return false;
        }
        if (is_event) script.push_back(s);
    }
    // Stable, so events sharing a frame keep file order: a keydown written before a keyup at frame
    // 5 is still pushed first.
    std::stable_sort(script.begin(), script.end(), [](const Scripted& a, const Scripted& b) { return a.frame < b.frame; });
    return true;
}

bool load_scripted_events(const char* path, std::string& error) {
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        error = std::string(path) + ": cannot be read";
        return false;
    }
    std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    return load_scripted_events_text(text, path, error);
}

void deliver_scripted_events(int64_t frame) { push_until(frame); }

// False with no events loaded, so a run without a script, or with only comments, is never treated
// as finished.
bool scripted_events_exhausted() { return !script.empty() && next_event >= script.size(); }

void deliver_next_scripted_frame() {
    // Pushes only the events of the earliest pending frame, because `push_until` stops at the
    // first later frame; does nothing once all are delivered.
    if (next_event < script.size()) push_until(script[next_event].frame);
}

}  // namespace qor
