// A plain model of the path search, written the slow, obvious way to check
// the runtime's fast one against: node numbers x + 254 y, the waiting list
// as a singly linked list threaded through `next` with a forward scan on
// every insertion, the line test walking every pixel to the end, the way
// points read back exactly as described in pathfind/way_points.cpp.
//
// `Cost` is the width of the cost table: with uint16_t it is the classic
// 16-bit table, which agrees with the runtime's 32-bit costs whenever no
// cost passes 65535 (and goes wrong beyond, which is why the runtime
// widened them).
#pragma once

#include <cstdint>
#include <cstdlib>
#include <algorithm>
#include <vector>

namespace pathref {

// The model keeps every cost, link and flag of one search as fields, so after path_find a test can
// read any cell's cost from dist at x + W * y, as the fast search's costs are compared cell by
// cell.
template <typename Cost>
struct Model {
    // Node numbers are x + W * y whatever the map's width, so each cell with x and y below 254
    // gets its own number and every search table holds W * W entries.
    static constexpr int W = 254;
    // The largest node number is 253 + 254 * 253 = 64515, so 65535 can mark the end of the waiting
    // list without clashing with a node.
    static constexpr uint16_t END = 65535;

    std::vector<uint8_t> map;  // an x al cells, row stride an
    // an and al are the map's width and height in cells; tile is the side of a cell in pixels.
    int an, al, tile;
    // A cost of 0 means the cell was never reached; the start gets 1, so every reached cell has a
    // nonzero cost.
    std::vector<Cost> dist, dist2;  // sized by the first search
    std::vector<uint16_t> next;
    // b is the goal's node number bx + W * by, c the node being expanded, and fin is set as soon
    // as the goal is added, then reused as the stop flag of the way point walk.
    int modo = 0, bx = 0, by = 0, b = 0, fin = 0, c = 0;
    // Cleared by puede_ir and set to 1 by test_pixel on the first pixel that lies in a blocked
    // cell.
    int choque_linea = 0;
    bool searched = false;  // the last path_find ran a search

    Model(std::vector<uint8_t> cells, int width, int height, int size)
        : map(std::move(cells)), an(width), al(height), tile(size) {}

    // No bounds check: callers pass cells inside the map, as free_cell and the argument checks
    // ensure.
    int at(int x, int y) const { return map[y * an + x]; }

    // ---- line test ----
    void test_pixel(int x, int y) {
        // Pixels map to cells by integer division by tile; with tile 10, pixel 19 lies in cell 1
        // and pixel 20 in cell 2.
        if (at(x / tile, y / tile) != 0) choque_linea = 1;
    }
    // Bresenham walk that always steps along the increasing major axis; the far point is tested,
    // the near point (x0, y0) never is.
    void puede_ir(int x0, int y0, int x1, int y1) {
        choque_linea = 0;
        // Equal points test no pixel, so the line counts as clear.
        if (x0 == x1 && y0 == y1) return;
        int h = std::abs(x1 - x0), l = std::abs(y1 - y0);
        if (h >= l) {  // shallow: walk along x
            int x, y, xend, yto;
            // Reversed lines start at (x1, y1), test it explicitly, and stop at x0 - 1 so that
            // x0's column is left out.
            if (x0 > x1) {
                test_pixel(x1, y1);
                x = x1, y = y1, xend = x0 - 1, yto = y0;
            } else {
                x = x0, y = y0, xend = x1, yto = y1;
            }
            // Worked case (0, 0) to (4, 2): h 4, l 2, e starts at 0; the tested pixels are (1, 0),
            // (2, 1), (3, 1), (4, 2), with e going 4, 0, 4, 0.
            int e = 2 * l - h;
            while (x < xend) {
                x++;
                if (e > 0) {
                    y += yto > y ? 1 : -1;
                    e += 2 * (l - h);
                } else {
                    e += 2 * l;
                }
                test_pixel(x, y);
            }
        } else {  // steep: walk along y
            // Same walk with the roles of x and y swapped, for lines steeper than 45 degrees.
            int x, y, yend, xto;
            if (y0 > y1) {
                test_pixel(x1, y1);
                x = x1, y = y1, yend = y0 - 1, xto = x0;
            } else {
                x = x0, y = y0, yend = y1, xto = x1;
            }
            int e = 2 * h - l;
            while (y < yend) {
                y++;
                if (e > 0) {
                    x += xto > x ? 1 : -1;
                    e += 2 * (h - l);
                } else {
                    e += 2 * h;
                }
                test_pixel(x, y);
            }
        }
    }

    // ---- search ----
    Cost key(int n) const { return modo == 0 ? dist2[n] : dist[n]; }
    // The list starts at c, so nodes already expanded are never scanned again. The scan passes
    // only strictly smaller keys, so a node goes after every waiting node of equal key and ties
    // leave in insertion order. key orders mode 0 by the estimate alone and other modes by the
    // cost from the start.
    void insert(int n) {
        int p = c;
        while (next[p] != END && key(next[p]) < key(n)) p = next[p];
        next[n] = next[p];
        next[p] = uint16_t(n);
    }
    void add(int x, int y, int n, int step) {  // mode 0
        // Cost(...) keeps only the low bits when the sum passes the type's range, as with uint16_t
        // past 65535.
        dist[n] = Cost(dist[c] + step);
        int dx = std::abs(x - bx), dy = std::abs(y - by);
        // Estimate in cells, not tenths: the longer offset plus a quarter of the shorter, so
        // offsets 8 and 4 give 9 and offsets 5 and 2 give 5.
        dist2[n] = Cost(dx > dy ? dx + dy / 4 : dy + dx / 4);
        insert(n);
        // The goal ends the search when it is added, not when it is expanded.
        if (n == b) fin = 1;
    }
    void add2(int n, int step) {  // other modes
        dist[n] = Cost(dist[c] + step);
        insert(n);
        if (n == b) fin = 1;
    }
    bool free_cell(int x, int y) const { return x >= 0 && y >= 0 && x < an && y < al && at(x, y) == 0; }
    // A reached cell keeps its first cost: nothing is relaxed later, and the start's cost of 1
    // keeps it from being added again.
    void visit(int x, int y, int step) {
        int n = x + W * y;
        if (dist[n] != 0) return;
        if (modo == 0)
            add(x, y, n, step);
        else
            add2(n, step);
    }
    // Straight steps cost 10 and diagonals 14. A diagonal needs both straight neighbours on that
    // side free, so it never cuts a wall's corner, and those neighbours being free also puts the
    // diagonal inside the map. The visiting order decides ties.
    void expand() {
        int cx = c % W, cy = c / W;
        bool l = free_cell(cx - 1, cy), r = free_cell(cx + 1, cy);
        bool u = free_cell(cx, cy - 1), d = free_cell(cx, cy + 1);
        if (l) visit(cx - 1, cy, 10);
        if (r) visit(cx + 1, cy, 10);
        if (u) visit(cx, cy - 1, 10);
        if (d) visit(cx, cy + 1, 10);
        if (l && u && at(cx - 1, cy - 1) == 0) visit(cx - 1, cy - 1, 14);
        if (l && d && at(cx - 1, cy + 1) == 0) visit(cx - 1, cy + 1, 14);
        if (r && u && at(cx + 1, cy - 1) == 0) visit(cx + 1, cy - 1, 14);
        if (r && d && at(cx + 1, cy + 1) == 0) visit(cx + 1, cy + 1, 14);
    }

    // ---- way points ----
    Cost cost_of(int x, int y) const { return x >= 0 && y >= 0 && x < an && y < al ? dist[x + W * y] : 0; }
    // Moves to the neighbour with the lowest nonzero cost not above p's own; on equal costs the
    // later direction wins because of <=. Diagonals need both straight neighbours reached. The
    // start, at cost 1, returns itself.
    int descend(int p) const {
        int px = p % W, py = p / W;
        Cost best = dist[p];
        int to = p;
        const int ox[8] = {-1, 1, 0, 0, -1, -1, 1, 1}, oy[8] = {0, 0, -1, 1, -1, 1, -1, 1};
        for (int k = 0; k < 8; k++) {
            int x = px + ox[k], y = py + oy[k];
            // Out-of-map cells and walls read as cost 0, so they block diagonals and are never
            // chosen.
            if (k >= 4 && (cost_of(px + ox[k], py) == 0 || cost_of(px, py + oy[k]) == 0)) continue;
            Cost cc = cost_of(x, y);
            if (cc != 0 && cc <= best) {
                best = cc;
                to = x + W * y;
            }
        }
        return to;
    }
    // Pixel centre of a cell: with tile 10, node 3 gives x 35.
    int cx_of(int n) const { return tile * (n % W) + tile / 2; }
    int cy_of(int n) const { return tile * (n / W) + tile / 2; }

    // Walks back from the goal to the start, writing way points from the end of buf towards its
    // front; buf holds n pairs and the last is the destination. It returns the number of points,
    // or 0 when they do not fit, leaving the destination in the last pair.
    int calcula_vertices(int32_t* buf, int n, int fx, int fy, int X, int Y, int start) {
        if (n < 1) return 0;
        buf[2 * (n - 1)] = X;
        buf[2 * (n - 1) + 1] = Y;
        int r = n - 1, vx = X, vy = Y;
        fin = 0;
        int p = b;
        while (true) {
            int px = cx_of(p), py = cy_of(p);
            // Low costs step one cell at a time; higher ones try 8, 4, 2, then 1 descents ahead
            // and take the first with a clear line.
            if (dist[p] < 113) {
                p = descend(p);
                puede_ir(vx, vy, cx_of(p), cy_of(p));
            } else {
                int s[9];
                s[0] = p;
                for (int k = 1; k <= 8; k++) s[k] = descend(s[k - 1]);
                puede_ir(vx, vy, cx_of(s[8]), cy_of(s[8]));
                if (!choque_linea) {
                    p = s[8];
                } else {
                    puede_ir(vx, vy, cx_of(s[4]), cy_of(s[4]));
                    if (!choque_linea) {
                        p = s[4];
                    } else {
                        puede_ir(vx, vy, cx_of(s[2]), cy_of(s[2]));
                        if (!choque_linea) {
                            p = s[2];
                        } else {
                            p = s[1];
                            puede_ir(vx, vy, cx_of(p), cy_of(p));
                        }
                    }
                }
            }
            if (p == start) fin = 1;
            // A blocked line keeps the centre of the cell before this step (px, py) as a way
            // point, and later lines are tested from it.
            if (choque_linea) {
                if (r == 0) return 0;
                r--;
                buf[2 * r] = px;
                buf[2 * r + 1] = py;
                vx = px, vy = py;
            }
            if (fin) break;
        }
        // If the process stands off its cell's centre, the last leg to (fx, fy) is tested, and the
        // start cell's centre is kept when it is blocked.
        if (cx_of(start) != fx || cy_of(start) != fy) {
            puede_ir(vx, vy, fx, fy);
            if (choque_linea) {
                if (r == 0) return 0;
                r--;
                buf[2 * r] = cx_of(start);
                buf[2 * r + 1] = cy_of(start);
            }
        }
        int m = n - r;
        // With n 4 and r 2, m is 2 and words 4..7 move to 0..3; words past 2 m keep what they
        // held.
        for (int k = 0; k < 2 * m && r > 0; k++) buf[k] = buf[2 * r + k];
        return m;
    }

    // ---- path_find after the argument checks (points inside the area) ----
    int path_find(int mode, int fx, int fy, int X, int Y, int32_t* buf, int n) {
        // Expects both points inside the map. It returns the number of way points written to buf,
        // which has room for n pairs, or 0 when there is no route or no room.
        modo = mode;
        searched = false;
        int ax = fx / tile, ay = fy / tile;
        bx = X / tile, by = Y / tile;
        // A blocked goal is moved to a free straight neighbour, tried in an order set by where the
        // start lies. The destination goes onto that neighbour's edge pixel next to the goal: with
        // tile 10, goal (2, 2) and the left neighbour free, X becomes 19.
        if (at(bx, by) != 0) {
            // 0 left, 1 right, 2 up, 3 down
            static const int order[4][4] = {{0, 2, 1, 3}, {0, 3, 2, 1}, {1, 2, 3, 0}, {1, 3, 0, 2}};
            int row = ax < bx ? (ay < by ? 0 : 1) : (ay < by ? 2 : 3);
            bool moved = false;
            for (int k = 0; k < 4 && !moved; k++) {
                int s = order[row][k];
                int nx = bx + (s == 0 ? -1 : s == 1 ? 1 : 0), ny = by + (s == 2 ? -1 : s == 3 ? 1 : 0);
                if (!free_cell(nx, ny)) continue;
                if (s == 0) X = tile * bx - 1, Y = tile * by + tile / 2;
                if (s == 1) X = tile * (bx + 1), Y = tile * by + tile / 2;
                if (s == 2) X = tile * bx + tile / 2, Y = tile * by - 1;
                if (s == 3) X = tile * bx + tile / 2, Y = tile * (by + 1);
                bx = nx, by = ny;
                moved = true;
            }
            // No free neighbour: 0 is returned and searched stays false.
            if (!moved) return 0;
        }
        if (ax == bx && ay == by) {
            if (n < 1) return 0;
            buf[0] = X;
            buf[1] = Y;
            return 1;
        }
        b = bx + W * by;
        int start = ax + W * ay;
        // The start cell is forced free for the search and restored afterwards, so a process
        // standing in a wall can still find a route.
        int saved = map[ay * an + ax];
        map[ay * an + ax] = 0;
        // Only dist must start at zero, since 0 marks unreached cells; dist2 and next are written
        // before they are read.
        dist.assign(W * W, Cost(0));
        dist2.resize(W * W);
        next.resize(W * W);
        searched = true;
        next[start] = END;
        dist[start] = 1;
        fin = 0;
        c = start;
        int result = 0;
        while (true) {
            expand();
            if (fin) break;
            c = next[c];
            // An exhausted list means the goal cannot be reached, so fin stays 0 and the result is
            // 0.
            if (c == END) break;
        }
        if (fin) result = calcula_vertices(buf, n, fx, fy, X, Y, start);
        map[ay * an + ax] = uint8_t(saved);
        return result;
    }
};

}  // namespace pathref
