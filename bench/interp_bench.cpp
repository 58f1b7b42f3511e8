// Interpreter benchmark: assembled programs run by the real runtime.
//
// For each program the harness runs a small and a large size and works
// with the differences, so start-up costs drop out:
//   - bytecode instructions per second (wall time, best of three runs),
//   - host instructions per bytecode instruction under callgrind (Ir),
// for the shipped computed-goto dispatch and for a central switch. The
// same algorithms run in Lua 5.4 as a peer, when it is installed.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

namespace {

std::string tmpdir;

std::string read_file(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// Runs a shell command; returns its exit status and captures stderr.
int run(const std::string& cmd, std::string* err = nullptr) {
    std::string errfile = tmpdir + "/stderr.txt";
    int st = std::system((cmd + " >/dev/null 2>" + errfile).c_str());
    if (err) *err = read_file(errfile);
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

std::string assemble(const std::string& program, long n, long p = 0) {
    std::string src = read_file(std::string(BENCH_PROGRAMS) + "/" + program + ".qasm");
    src = std::regex_replace(src, std::regex("@N@"), std::to_string(n));
    src = std::regex_replace(src, std::regex("@P@"), std::to_string(p));
    std::string base = tmpdir + "/" + program + "_" + std::to_string(n) + "_" + std::to_string(p);
    std::ofstream(base + ".qasm") << src;
    if (run(std::string(QORASM_BIN) + " " + base + ".qasm -o " + base + ".qor") != 0) {
        std::fprintf(stderr, "cannot assemble %s\n", program.c_str());
        std::exit(1);
    }
    return base + ".qor";
}

const char* kEnv = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy QORVANE_SPLASH_MS=0 QORVANE_CLOCK=virtual ";

std::string runtime(const std::string& variant) { return std::string(RUNTIME_DIR) + "/qorvane_" + variant; }

double wall_seconds(const std::string& variant, const std::string& qor) {
    double best = 1e30;
    for (int i = 0; i < 3; i++) {
        auto t0 = std::chrono::steady_clock::now();
        run(std::string(kEnv) + runtime(variant) + " " + qor);
        double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (t < best) best = t;
    }
    return best;
}

double instructions_executed(const std::string& qor) {
    std::string err;
    run(std::string(kEnv) + runtime("threaded_count") + " " + qor, &err);
    std::smatch m;
    if (!std::regex_search(err, m, std::regex("instructions executed: (\\d+)"))) return 0;
    return std::stod(m[1]);
}

bool have(const char* tool) { return run(std::string("command -v ") + tool) == 0; }

// Total Ir of a command under callgrind, or 0 when valgrind is missing.
double callgrind_ir(const std::string& cmd) {
    std::string out = tmpdir + "/callgrind.out";
    run(std::string(kEnv) + "valgrind --tool=callgrind --callgrind-out-file=" + out + " " + cmd);
    std::smatch m;
    std::string data = read_file(out);
    if (!std::regex_search(data, m, std::regex("\\n(summary|totals): (\\d+)"))) return 0;
    return std::stod(m[2]);
}

struct Sizes {
    const char* program;
    long wall_small, wall_large, cg_small, cg_large;
};

long fib_calls(long n) {
    long a = 0, b = 1;  // F(n+1)
    for (long i = 0; i < n + 1; i++) {
        long t = a + b;
        a = b;
        b = t;
    }
    return 2 * a - 1;
}

struct Result {
    double rate_threaded = 0, rate_switch = 0, ir_threaded = 0, ir_switch = 0, ir_per_unit = 0;
};

Result measure(const Sizes& s, bool use_valgrind, double (*units)(long)) {
    Result r;
    std::string small = assemble(s.program, s.wall_small), large = assemble(s.program, s.wall_large);
    double count = instructions_executed(large) - instructions_executed(small);
    for (const char* v : {"threaded", "switch"}) {
        double t = wall_seconds(v, large) - wall_seconds(v, small);
        (std::string(v) == "threaded" ? r.rate_threaded : r.rate_switch) = t > 0 ? count / t : 0;
    }
    if (use_valgrind) {
        std::string a = assemble(s.program, s.cg_small), b = assemble(s.program, s.cg_large);
        double dcount = instructions_executed(b) - instructions_executed(a);
        for (const char* v : {"threaded", "switch"}) {
            double dir = callgrind_ir(runtime(v) + " " + b) - callgrind_ir(runtime(v) + " " + a);
            (std::string(v) == "threaded" ? r.ir_threaded : r.ir_switch) = dir / dcount;
            if (std::string(v) == "threaded" && units) r.ir_per_unit = dir / (units(s.cg_large) - units(s.cg_small));
        }
    }
    return r;
}

double lua_ir_per_unit(const std::string& script, long small, long large, double units_small, double units_large) {
    std::string path = tmpdir + "/bench.lua";
    std::ofstream(path) << script;
    double a = callgrind_ir("lua5.4 " + path + " " + std::to_string(small));
    double b = callgrind_ir("lua5.4 " + path + " " + std::to_string(large));
    return (b - a) / (units_large - units_small);
}

}  // namespace

int main() {
    char templ[] = "/tmp/qorbenchXXXXXX";
    tmpdir = mkdtemp(templ);
    bool vg = have("valgrind");
    bool lua = have("lua5.4");
    std::printf("Qorvane interpreter benchmark (valgrind %s, lua5.4 %s)\n\n", vg ? "yes" : "no", lua ? "yes" : "no");
    std::printf("%-12s %16s %16s %14s %14s\n", "program", "threaded ins/s", "switch ins/s", "threaded Ir/ins",
                "switch Ir/ins");

    const Sizes count{"count_loop", 100000, 30000000, 200000, 400000};
    const Sizes fib{"fib", 15, 30, 16, 18};
    const Sizes strings{"strings", 1000, 100000, 500, 1000};
    const Sizes procs{"processes", 10, 200, 20, 40};

    Result rc = measure(count, vg, [](long n) { return double(n); });
    Result rf = measure(fib, vg, [](long n) { return double(fib_calls(n)); });
    Result rs = measure(strings, vg, nullptr);
    Result rp = measure(procs, vg, [](long n) { return double(n); });
    // A rate of 0: the large run did not take longer than the small one on
    // the wall clock (a loaded machine); the Ir columns do not depend on it.
    auto rate = [](double v) {
        char text[32];
        if (v > 0)
            std::snprintf(text, sizeof text, "%.3e", v);
        else
            std::snprintf(text, sizeof text, "n/a");
        return std::string(text);
    };
    auto row = [&](const char* name, const Result& r) {
        std::printf("%-12s %16s %16s %14.2f %14.2f\n", name, rate(r.rate_threaded).c_str(),
                    rate(r.rate_switch).c_str(), r.ir_threaded, r.ir_switch);
    };
    row("count_loop", rc);
    row("fib", rf);
    row("strings", rs);
    row("processes", rp);
    if (vg) {
        std::printf("\nHost instructions (Ir): %.1f per counting-loop iteration, %.1f per fib call (CALLP..RETV),\n"
                    "%.0f per frame of 500 processes.\n",
                    rc.ir_per_unit, rf.ir_per_unit, rp.ir_per_unit);
    }
    if (vg && lua) {
        double lua_loop = lua_ir_per_unit("local n = tonumber(arg[1]) sum = 0 for i = 1, n do sum = sum + i end",
                                          200000, 400000, 200000, 400000);
        double lua_call = lua_ir_per_unit(
            "local function fib(n) if n < 2 then return n end return fib(n-1) + fib(n-2) end print(fib(tonumber(arg[1])))",
            16, 18, double(fib_calls(16)), double(fib_calls(18)));
        std::printf("\nLua 5.4 peer: %.1f Ir per global-sum loop iteration, %.1f Ir per fib call.\n", lua_loop, lua_call);
        std::printf("Ratios (Qorvane / Lua): loop iteration %.2f, call %.2f\n", rc.ir_per_unit / lua_loop,
                    rf.ir_per_unit / lua_call);
    }
    if (vg) {
        // The frame cycle's cost per process per frame with P processes
        // that each add 1 to a global and yield (frames 3 and 6 differ by
        // three frames; creating the processes drops out).
        // The second column leaves out the frame's own work (composition
        // and presentation, measured with one process), which a few
        // processes share and many hardly notice.
        auto frame_ir = [](long p) {
            std::string a = assemble("swarm", 3, p), b = assemble("swarm", 6, p);
            return (callgrind_ir(runtime("threaded") + " " + b) - callgrind_ir(runtime("threaded") + " " + a)) / 3.0;
        };
        double fixed = frame_ir(1);
        std::printf("\nFrame cycle, host instructions (Ir) per process per frame (the frame's own work: %.0f):\n"
                    "%8s %12s %22s\n",
                    fixed, "processes", "Ir/process", "without the frame's own");
        for (long p : {100L, 1000L, 2000L, 5000L, 10000L}) {
            double f = frame_ir(p);
            std::printf("%8ld %12.1f %22.1f\n", p, f / double(p), (f - fixed) / double(p - 1));
        }
        // The same with every process also calling a built-in (rand) that
        // cannot change who runs next.
        std::string a = assemble("swarm_builtin", 3, 2000), b = assemble("swarm_builtin", 6, 2000);
        double dir = callgrind_ir(runtime("threaded") + " " + b) - callgrind_ir(runtime("threaded") + " " + a);
        std::printf("%8ld %12.1f  (each process also calls rand)\n", 2000L, dir / (3.0 * 2000.0));
        // Long-lived processes plus 100 short-lived bullets a frame (each
        // with a private word, living one to four frames: about 250 alive),
        // whose records come and go in holes above the long-lived ones.
        std::printf("\nBullets: P long-lived processes and 100 new bullets a frame, Ir per frame and per live process:\n"
                    "%8s %14s %12s\n",
                    "P", "Ir/frame", "Ir/process");
        for (long p : {100L, 2000L, 10000L}) {
            std::string a = assemble("bullets", 3, p), b = assemble("bullets", 6, p);
            double f = (callgrind_ir(runtime("threaded") + " " + b) - callgrind_ir(runtime("threaded") + " " + a)) / 3.0;
            std::printf("%8ld %14.0f %12.1f\n", p, f, f / double(p + 1 + 250));
        }
    }
    std::string cleanup = "rm -rf " + tmpdir;
    return std::system(cleanup.c_str()) == 0 ? 0 : 1;
}
