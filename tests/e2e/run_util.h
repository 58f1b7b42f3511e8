// Running the real binaries from tests.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace e2e {

struct RunResult {
    int status = -1;  // exit status, or -1 when killed by a signal
    int signal = 0;
    std::string out, err;
};

// Runs `argv` in `cwd` with the extra environment variables, headless,
// for at most `timeout_s` seconds.
RunResult run(const std::vector<std::string>& argv, const std::vector<std::pair<std::string, std::string>>& env = {},
              const std::string& cwd = "", int timeout_s = 60);

// A fresh empty directory under the test temp dir.
std::string fresh_dir(const std::string& name);
bool write_file(const std::string& path, const std::string& bytes);
std::string read_file(const std::string& path);
// The names in `dir`, dot-files left out, sorted.
std::vector<std::string> list_dir(const std::string& dir);

// Assembles `source` into `dir`/`name`.qor (and its line map
// `name`.qor.map, whose source is "name.qasm"); returns the path, or ""
// and fails the current test with the assembler's output.
std::string assemble(const std::string& dir, const std::string& name, const std::string& source);

// A game that draws a diagonal of colours 1..100 on the background, shown
// whole every frame (complete restore), then yields for ever;
// QORVANE_MAX_FRAMES ends it. With `fps` > 0 it first sets that frame rate.
std::string picture_game(int fps = 0);

// Runs the runtime on a program headless, splash off, virtual clock.
RunResult run_game(const std::string& qor, const std::vector<std::string>& args = {},
                   std::vector<std::pair<std::string, std::string>> env = {}, const std::string& cwd = "");

// Frame 1 ends normally; in frame 2 the process never yields again. Before
// spinning it leaves the file "spinning" behind, so a test knows when the
// endless loop runs (the jump back is on source line 7).
inline constexpr const char* kRunawayProgram = R"(program main
    FRAME
    PUSH "spinning"
    PUSH "w"
    CALLBD fopen
.spin:
    JMP .spin
end
)";

}  // namespace e2e
