// docs/reference.md against the tables it describes: every instruction,
// built-in, global word, record field and process word has its entry, with
// the operand and argument counts of the tables; every error number has its
// message text; the key-code table is the one the runtime uses.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "input/input.h"
#include "input/key_names.h"
#include "tests/docs/reference_entries.h"

namespace {

std::vector<std::string> lines_of(const char* path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

const std::vector<std::string>& reference() {
    static const std::vector<std::string> lines = lines_of(QOR_REFERENCE);
    return lines;
}

// Index of the line that starts with `lead` and ends there or goes on with
// a space (so `PUSH` never matches `PUSH2`); -1 when there is none.
int find_lead(const std::string& lead) {
    const auto& doc = reference();
    for (size_t i = 0; i < doc.size(); i++)
        if (doc[i].compare(0, lead.size(), lead) == 0 && (doc[i].size() == lead.size() || doc[i][lead.size()] == ' '))
            return int(i);
    return -1;
}

// The lines of the section that starts at `heading` (up to the next heading
// of the same or a higher level).
std::vector<std::string> section(const std::string& heading) {
    const auto& doc = reference();
    std::vector<std::string> out;
    int at = find_lead(heading);
    if (at < 0) return out;
    size_t level = heading.find(' ');
    for (size_t i = size_t(at) + 1; i < doc.size(); i++) {
        const std::string& l = doc[i];
        size_t hashes = l.find_first_not_of('#');
        if (hashes > 0 && hashes != std::string::npos && hashes <= level && l[hashes] == ' ') break;
        out.push_back(l);
    }
    return out;
}

std::vector<std::string> split_cells(const std::string& row) {
    std::vector<std::string> cells;
    std::stringstream ss(row);
    for (std::string cell; std::getline(ss, cell, '|');) {
        size_t a = cell.find_first_not_of(' '), b = cell.find_last_not_of(' ');
        cells.push_back(a == std::string::npos ? "" : cell.substr(a, b - a + 1));
    }
    if (!cells.empty()) cells.erase(cells.begin());  // before the first bar
    return cells;
}

// Message numbers and texts of the runtime's message block.
std::map<int, std::string> messages() {
    std::map<int, std::string> out;
    int number = 0;
    for (const std::string& line : lines_of(QOR_MESSAGES)) {
        size_t i = line.find_first_not_of(' ');
        if (i == std::string::npos || line[i] == '#') continue;
        if (std::isdigit(static_cast<unsigned char>(line[i]))) number = std::stoi(line.substr(i));
        size_t q = line.find('"');
        if (q == std::string::npos) continue;
        size_t end = line.rfind('"');
        out[number++] = line.substr(q + 1, end - q - 1);
    }
    return out;
}

TEST(Reference, EveryTableEntryIsDescribed) {
    ASSERT_FALSE(reference().empty()) << "cannot read " << QOR_REFERENCE;
    std::string missing;
    for (const refdoc::Entry& e : refdoc::expected_entries())
        if (find_lead(e.lead) < 0) missing += refdoc::skeleton(e) + "\n";
    EXPECT_EQ(missing, "") << "entries to add to docs/reference.md (from reference_skeleton):\n" << missing;
}

TEST(Reference, InstructionsShowTheirOperands) {
    for (const refdoc::Entry& e : refdoc::expected_entries()) {
        if (e.kind != refdoc::Kind::instruction) continue;
        int at = find_lead(e.lead);
        if (at < 0) continue;  // reported above
        std::string rest = reference()[size_t(at)].substr(e.lead.size());
        std::string operands = rest.substr(0, rest.find('|'));
        std::stringstream ss(operands);
        int n = 0;
        for (std::string w; ss >> w;) n++;
        EXPECT_EQ(n, e.count) << e.name << " takes " << e.count << " operand words: " << reference()[size_t(at)];
    }
}

// The call line under each built-in's heading: its arguments as the table
// counts them, the subsystem it belongs to, and the errors it raises.
TEST(Reference, BuiltinsShowArgumentsSubsystemAndErrors) {
    const auto known = messages();
    ASSERT_GT(known.size(), 50u);
    // An error number starts the list or an item of it ("Errors: 164 the
    // target ..., 140 ..."); "1 to 127" inside an item is no error number.
    const std::regex number(R"((?:Errors: |, )(1\d\d|200)\b)");
    for (const refdoc::Entry& e : refdoc::expected_entries()) {
        if (e.kind != refdoc::Kind::builtin) continue;
        std::vector<std::string> body = section(e.lead);
        if (find_lead(e.lead) < 0) continue;
        std::string call;
        for (const std::string& l : body)
            if (!l.empty()) {
                call = l;
                break;
            }
        SCOPED_TRACE(e.lead + "\n" + call);
        if (e.count < 0) {
            EXPECT_EQ(call.rfind("`" + e.name + "` — no effect on the stack", 0), 0u);
        } else {
            ASSERT_EQ(call.rfind("`" + e.name + "(", 0), 0u);
            std::string args = call.substr(e.name.size() + 2, call.find(')') - e.name.size() - 2);
            int n = args.empty() ? 0 : 1 + int(std::count(args.begin(), args.end(), ','));
            EXPECT_EQ(n, e.count) << "arguments";
            EXPECT_NE(call.find(" → "), std::string::npos) << "the result";
        }
        EXPECT_NE(call.find("Subsystem: "), std::string::npos);
        std::string text;
        for (const std::string& l : body) text += l + " ";  // wrapped lines are one paragraph
        size_t errors = text.find("Errors: ");
        ASSERT_NE(errors, std::string::npos) << "every built-in says which errors it raises, or none";
        std::string list = text.substr(errors, text.find('.', errors) - errors);
        for (std::sregex_iterator it(list.begin(), list.end(), number), end; it != end; ++it)
            EXPECT_EQ(known.count(std::stoi((*it)[1])), 1u) << "error " << (*it)[1] << " has no message text";
    }
}

TEST(Reference, EveryErrorNumberHasItsMessageText) {
    std::map<int, std::string> documented;
    for (const std::string& row : section("## Run-time errors")) {
        std::vector<std::string> cells = split_cells(row);
        if (cells.size() >= 2 && !cells[0].empty() && std::isdigit(static_cast<unsigned char>(cells[0][0])))
            documented[std::stoi(cells[0])] = cells[1];
    }
    for (const auto& [n, text] : messages()) {
        ASSERT_EQ(documented.count(n), 1u) << "error " << n << " is not in the table";
        EXPECT_EQ(documented[n], "\"" + text + "\"") << "error " << n;
    }
    for (const auto& [n, text] : documented) EXPECT_EQ(messages().count(n), 1u) << "error " << n << " does not exist";
}

// Each row names a game key code and the SDL keys that give it.
TEST(Reference, KeyCodesAreTheOnesTheRuntimeUses) {
    qor::kbdInit();
    std::map<std::string, int> runtime_code;  // lower-case SDL name -> game code
#define REFDOC_KEY(n)                                                                      \
    if (qor::sdl2key[SDLK_##n]) {                                                          \
        std::string name = #n;                                                             \
        for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));       \
        runtime_code[name] = qor::sdl2key[SDLK_##n];                                       \
    }
    QOR_SDL_KEYS(REFDOC_KEY)
#undef REFDOC_KEY
    ASSERT_GT(runtime_code.size(), 80u);

    std::map<std::string, int> documented;
    const std::regex sym("`([a-z0-9_]+)`");
    for (const std::string& row : section("## Key codes")) {
        std::vector<std::string> cells = split_cells(row);
        if (cells.size() < 3 || cells[0].empty() || !std::isdigit(static_cast<unsigned char>(cells[0][0]))) continue;
        for (std::sregex_iterator it(cells[2].begin(), cells[2].end(), sym), end; it != end; ++it)
            documented[(*it)[1]] = std::stoi(cells[0]);
    }
    EXPECT_EQ(documented, runtime_code);
}

// The runtime's own variables are read by name from string literals in its
// sources: each has its row in the table, and each row is one it reads.
TEST(Reference, EnvironmentTableListsTheVariablesTheRuntimeReads) {
    namespace fs = std::filesystem;
    fs::path root = fs::path(QOR_REFERENCE).parent_path().parent_path();
    const std::regex literal(R"re("(QORVANE_[A-Z0-9_]+)")re");
    std::set<std::string> read;
    for (const char* dir : {"runtime", "library", "graphics", "render", "video", "collision", "pathfind", "sound",
                            "files", "input"}) {
        std::error_code ec;
        for (fs::directory_iterator it(root / dir, ec), end; !ec && it != end; it.increment(ec)) {
            std::string ext = it->path().extension().string();
            if (!it->is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
            std::ifstream in(it->path());
            std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            for (std::sregex_iterator m(text.begin(), text.end(), literal), none; m != none; ++m) read.insert((*m)[1]);
        }
    }
    ASSERT_GT(read.size(), 5u);
    std::set<std::string> documented;
    const std::regex name("^`(QORVANE_[A-Z0-9_]+)");
    for (const std::string& row : section("## Environment variables")) {
        std::vector<std::string> cells = split_cells(row);
        std::smatch m;
        if (!cells.empty() && std::regex_search(cells[0], m, name)) documented.insert(m[1]);
    }
    EXPECT_EQ(documented, read);
}

}  // namespace
