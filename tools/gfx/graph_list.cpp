/*
 * Turns graph specifications into GraphSpec values: a code, a source file and optional control
 * points. They come either from one command-line argument ("CODE=FILE@X,Y...") or from a list
 * file's text, one graph per line. Both paths check the code with parse_code and the points with
 * parse_point, and both of those rest on parse_int. Each spec records in `origin` where it came
 * from, and failures put the reason in `err`.
 */
#include "tools/gfx/graph_list.h"

#include <cctype>
#include <cstdlib>
#include <sstream>

namespace qorgfx {

namespace {

// A whole decimal number within [lo, hi].
bool parse_int(const std::string& s, long lo, long hi, long& out) {
    // Only plain digits are accepted, so "+5", " 5" and "-1" fail. The limit of 9 digits keeps
    // strtol well inside a long, so it never overflows.
    if (s.empty() || s.size() > 9) return false;
    for (char c : s)
        if (!std::isdigit(uint8_t(c))) return false;
    out = std::strtol(s.c_str(), nullptr, 10);
    // Leading zeros are allowed: "007" reads as 7. For codes, "0" fails the lower bound.
    return out >= lo && out <= hi;
}

bool parse_code(const std::string& s, int32_t& code, std::string& err) {
    long v;
    if (!parse_int(s, 1, 999, v)) {
        err = "graph code '" + s + "' is not a number from 1 to 999";
        return false;
    }
    code = int32_t(v);
    return true;
}

}  // namespace

bool parse_point(const std::string& text, Point& out) {
    // The text is split at the first comma only, so in "1,2,3" the y part is "2,3" and the digit
    // check rejects it.
    size_t comma = text.find(',');
    if (comma == std::string::npos) return false;
    long x, y;
    if (!parse_int(text.substr(0, comma), 0, 65535, x) || !parse_int(text.substr(comma + 1), 0, 65535, y))
        return false;
    out = Point{uint16_t(x), uint16_t(y)};
    return true;
}

bool parse_graph_argument(const std::string& arg, GraphSpec& out, std::string& err) {
    // Reset first, so a GraphSpec reused from an earlier call carries no old points or file.
    out = GraphSpec{};
    out.origin = "'" + arg + "'";
    size_t eq = arg.find('=');
    if (eq == std::string::npos) {
        err = "expected CODE=FILE, got '" + arg + "'";
        return false;
    }
    if (!parse_code(arg.substr(0, eq), out.code, err)) return false;
    std::string rest = arg.substr(eq + 1);
    size_t at = rest.find('@');
    // When there is no '@', `at` is npos and the whole rest is the file name; the loop below then
    // does not run.
    out.file = rest.substr(0, at);
    if (out.file.empty()) {
        err = "no file named in '" + arg + "'";
        return false;
    }
    while (at != std::string::npos) {
        size_t next = rest.find('@', at + 1);
        // For "7=ship.pcx@3,4@10,0" the file is "ship.pcx" and the points are "3,4" then "10,0". A
        // trailing or doubled '@' gives an empty point text, which parse_point rejects.
        std::string p = rest.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1);
        Point pt;
        if (!parse_point(p, pt)) {
            err = "control point '" + p + "' is not X,Y (0 to 65535)";
            return false;
        }
        out.points.push_back(pt);
        out.has_points = true;
        at = next;
    }
    return true;
}

bool parse_graph_list(const std::string& text, const std::string& list_name, const std::string& base_dir,
                      std::vector<GraphSpec>& out, std::string& err) {
    std::istringstream lines(text);
    std::string line;
    // `number` counts every line, including blank and comment lines, so messages point at the
    // file's real line numbers.
    for (int number = 1; std::getline(lines, line); number++) {
        size_t hash = line.find('#');
        // A '#' anywhere cuts the rest of the line, so a file name containing '#' cannot be
        // listed.
        if (hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::string code_text;
        if (!(words >> code_text)) continue;  // blank or comment
        const std::string where = list_name + ":" + std::to_string(number);
        GraphSpec g;
        g.origin = where;
        if (!parse_code(code_text, g.code, err) || !(words >> g.file)) {
            // If the code parsed but no file word followed, parse_code has set no message, so one
            // is supplied here.
            if (g.file.empty() && err.empty()) err = "no file named";
            err = where + ": " + err;
            return false;
        }
        // Only names that begin with '/' are treated as absolute; an empty base_dir leaves
        // relative names unchanged.
        if (g.file[0] != '/' && !base_dir.empty()) g.file = base_dir + "/" + g.file;
        std::string p;
        while (words >> p) {
            Point pt;
            if (!parse_point(p, pt)) {
                err = where + ": control point '" + p + "' is not X,Y (0 to 65535)";
                return false;
            }
            g.points.push_back(pt);
            g.has_points = true;
        }
        // Specs are appended as each line succeeds, so on a later failure the earlier lines' specs
        // stay in `out`.
        out.push_back(g);
    }
    return true;
}

}  // namespace qorgfx
