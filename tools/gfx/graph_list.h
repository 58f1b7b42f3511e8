// Which graphs go into an FPG: codes, source files and control points,
// from the command line (CODE=FILE@X,Y@X,Y) or from a list file whose
// lines read "CODE FILE [X,Y ...]" ('#' starts a comment).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/gfx/image.h"

namespace qorgfx {

struct GraphSpec {
    int32_t code = 0;
    std::string file;
    std::vector<Point> points;  // replace the file's own points when given
    bool has_points = false;
    std::string origin;         // where it was given, for messages
};

// "X,Y" with both in 0..65535.
bool parse_point(const std::string& text, Point& out);

// One command-line entry. False with `err` set when it is malformed.
bool parse_graph_argument(const std::string& arg, GraphSpec& out, std::string& err);

// A list file's text; file names are taken relative to `base_dir` unless
// they are absolute. Appends to `out`; false with `err` naming the line.
bool parse_graph_list(const std::string& text, const std::string& list_name, const std::string& base_dir,
                      std::vector<GraphSpec>& out, std::string& err);

}  // namespace qorgfx
