/*
 * Runs the real binaries for end-to-end tests and prepares their inputs. run forks a child that
 * sends stdout and stderr into pipes, sets dummy SDL drivers and the extra environment, changes
 * directory and execs; the parent drains both pipes with poll until both close or the deadline
 * passes, then reaps the child for its exit status or signal. run_game and assemble build on run,
 * adding the runtime's settings or the assembler's arguments, while fresh_dir, read_file,
 * write_file and list_dir handle the files tests stage and inspect.
 */
#include "tests/e2e/run_util.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>

namespace e2e {

RunResult run(const std::vector<std::string>& argv, const std::vector<std::pair<std::string, std::string>>& env,
              const std::string& cwd, int timeout_s) {
    RunResult r;
    int out[2], err[2];
    // Close-on-exec: a program started meanwhile from another thread (a
    // game running while the test grabs its window) must not keep these
    // pipes open, or this run would wait for that program to end.
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) return r;
    pid_t pid = fork();
    if (pid == 0) {
        // dup2 gives the new descriptors 1 and 2 no close-on-exec flag, so they survive execv
        // while the original pipe ends close.
        dup2(out[1], 1);
        dup2(err[1], 2);
        close(out[0]);
        close(err[0]);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        for (const auto& [k, v] : env) setenv(k.c_str(), v.c_str(), 1);
        // A failed chdir or execv both end the child with 127, which the caller sees as the
        // status.
        if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(127);
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        // execv does no PATH search, so argv[0] must be a path, as in "/bin/mkdir".
        execv(args[0], args.data());
        _exit(127);
    }
    close(out[1]);
    close(err[1]);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_s);
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    int open_fds = 2;
    char buf[4096];
    while (open_fds > 0) {
        int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count());
        // On timeout the child is killed and the loop left; waitpid below then reaps it, leaving
        // status -1 and signal 9.
        if (left <= 0) {
            kill(pid, SIGKILL);
            break;
        }
        // A timeout or a failed poll just recomputes the time left.
        if (poll(fds, 2, left) <= 0) continue;
        for (int i = 0; i < 2; i++) {
            // POLLHUP is taken too, so that a closed pipe is read to its end of file; a descriptor
            // set to -1 is ignored by poll.
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
            ssize_t n = read(fds[i].fd, buf, sizeof buf);
            if (n <= 0) {
                close(fds[i].fd);
                fds[i].fd = -1;
                open_fds--;
            } else {
                (i == 0 ? r.out : r.err).append(buf, size_t(n));
            }
        }
    }
    for (auto& f : fds)
        if (f.fd >= 0) close(f.fd);
    int st = 0;
    waitpid(pid, &st, 0);
    if (WIFEXITED(st)) r.status = WEXITSTATUS(st);
    if (WIFSIGNALED(st)) r.signal = WTERMSIG(st);
    return r;
}

std::string fresh_dir(const std::string& name) {
    // The process id keeps runs of parallel test binaries apart; the old directory is removed
    // through the shell, and "" is returned if that fails.
    std::string dir = testing::TempDir() + "qorvane_e2e_" + name + "_" + std::to_string(getpid());
    std::string cmd = "rm -rf '" + dir + "'";
    if (system(cmd.c_str()) != 0) return "";
    mkdir(dir.c_str(), 0755);
    return dir;
}

bool write_file(const std::string& path, const std::string& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), std::streamsize(bytes.size()));
    return bool(f);
}

std::string read_file(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    // A missing file leaves the stream failed and gives an empty string.
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

std::string assemble(const std::string& dir, const std::string& name, const std::string& source) {
    std::string src = dir + "/" + name + ".qasm", qor = dir + "/" + name + ".qor";
    write_file(src, source);
    // Assembled where it lies, so that its line map names "name.qasm".
    RunResult r = run({QORASM_BIN, name + ".qasm", "-o", name + ".qor"}, {}, dir);
    if (r.status != 0) {
        ADD_FAILURE() << "qorasm failed on " << name << ":\n" << r.err << r.out;
        return "";
    }
    return qor;
}

RunResult run_game(const std::string& qor, const std::vector<std::string>& args,
                   std::vector<std::pair<std::string, std::string>> env, const std::string& cwd) {
    // These go first, and setenv overwrites, so a caller's own entry wins: QORVANE_CLOCK=real
    // replaces virtual.
    env.insert(env.begin(), {{"QORVANE_SPLASH_MS", "0"}, {"QORVANE_CLOCK", "virtual"}});
    std::vector<std::string> argv = {QORVANE_BIN, qor};
    argv.insert(argv.end(), args.begin(), args.end());
    return run(argv, env, cwd);
}

std::vector<std::string> list_dir(const std::string& dir) {
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.') names.push_back(e->d_name);
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string picture_game(int fps) {
    std::string rate = fps > 0 ? "    PUSH2 " + std::to_string(fps) + ", 0\n    CALLBD set_fps\n" : "";
    return "global i\nprogram main\n" + rate + R"(    PUSH restore_mode
    PUSH 1
    ASSIGNPOP
.draw:
    PUSH i
    INCPRE
    PUSHG i
    PUSHG i
    CALLBD put_pixel
    PUSHG i
    PUSH 100
    GE
    JF .draw
.loop:
    FRAME
    JMP .loop
end
)";
}

}  // namespace e2e
