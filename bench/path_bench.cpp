// Path finding: one path_find across a 253 x 253-cell maze and across an
// open 254 x 254-cell map (254 is the largest side a map may have), timed
// against Boost.Graph's astar_search on the same grid with the same step
// costs (10 straight, 14 diagonal, no corner cutting), stopping when the
// goal is taken from its queue. Also timed: the search list walked as a
// plain linked list with a forward scan per insertion (the test model),
// the cost the constant-time list removes.
//
// Boost's way out of a search at the goal is an exception thrown by the
// visitor; this file alone is built with exceptions for it.
#include <benchmark/benchmark.h>

#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/astar_search.hpp>
#include <random>
#include <vector>

#include "pathfind/pathfind.h"
#include "tests/pathfind/path_maps.h"
#include "tests/pathfind/path_reference.h"

namespace {

using pathtest::TextMap;

// Cell side in path_find's coordinate units; centre() turns a cell index into the point in its
// middle.
constexpr int32_t TILE = 8;

// One search problem, shared by the three searchers so that each solves the same map between the
// same two cells.
struct Scene {
    TextMap map;
    int32_t ax, ay, bx, by;  // start and goal cells
};

const Scene& maze() {
    // Built once, on the first call, with a fixed seed, so every benchmark and every run searches
    // the same maze from cell (1, 1) to cell (251, 251).
    static const Scene s = [] {
        std::mt19937 rng(1);
        return Scene{pathtest::random_maze(rng, 253, 253), 1, 1, 251, 251};
    }();
    return s;
}

const Scene& open_map() {
    static const Scene s{TextMap(254, 254), 0, 10, 253, 240};
    return s;
}

// For example, cell 251 becomes 8 * 251 + 4 = 2012.
int32_t centre(int32_t c) { return TILE * c + TILE / 2; }

// ---- ours ----

void run_ours(benchmark::State& state, const Scene& scene, int32_t mode) {
    TextMap map = scene.map;
    // The buffer is twice the point limit passed to path_find_route.
    std::vector<int32_t> buffer(65536);
    int32_t points = 0;
    for (auto _ : state) {
        points = qor::path_find_route(map.view(TILE), mode, centre(scene.ax), centre(scene.ay), centre(scene.bx),
                                      centre(scene.by), buffer.data(), 32768);
        benchmark::DoNotOptimize(buffer.data());
    }
    // Only the last iteration's result is checked: a count of zero or less marks the whole
    // benchmark as failed, and the count is reported as a counter.
    if (points <= 0) state.SkipWithError("no route");
    state.counters["way_points"] = points;
}

// Mode 1 is the by-cost search and mode 0 the greedy one, as the names pair them.
void BM_Ours_Maze_ByCost(benchmark::State& s) { run_ours(s, maze(), 1); }
void BM_Ours_Maze_Greedy(benchmark::State& s) { run_ours(s, maze(), 0); }
void BM_Ours_Open_ByCost(benchmark::State& s) { run_ours(s, open_map(), 1); }
void BM_Ours_Open_Greedy(benchmark::State& s) { run_ours(s, open_map(), 0); }

// ---- the plain linked list ----

void run_list(benchmark::State& state, const Scene& scene, int32_t mode) {
    // The reference model is built once, outside the timed loop; its result is kept only from
    // being optimised away and is never checked.
    pathref::Model<uint32_t> model(scene.map.cells, scene.map.width, scene.map.height, TILE);
    std::vector<int32_t> buffer(65536);
    for (auto _ : state) {
        benchmark::DoNotOptimize(model.path_find(mode, centre(scene.ax), centre(scene.ay), centre(scene.bx),
                                                 centre(scene.by), buffer.data(), 32768));
    }
}

void BM_List_Maze_ByCost(benchmark::State& s) { run_list(s, maze(), 1); }
void BM_List_Open_ByCost(benchmark::State& s) { run_list(s, open_map(), 1); }
void BM_List_Open_Greedy(benchmark::State& s) { run_list(s, open_map(), 0); }

// ---- Boost.Graph ----

using Graph = boost::adjacency_list<boost::vecS, boost::vecS, boost::directedS, boost::no_property,
                                    boost::property<boost::edge_weight_t, int32_t>>;
using Vertex = boost::graph_traits<Graph>::vertex_descriptor;

// One vertex per cell, numbered y * width + x, so blocked cells are vertices with no edges. A cell
// is free when it lies inside the map and holds 0.
Graph grid_graph(const TextMap& m) {
    Graph g(size_t(m.width) * m.height);
    auto free_at = [&](int32_t x, int32_t y) {
        return x >= 0 && y >= 0 && x < m.width && y < m.height && m.cells[size_t(y) * m.width + x] == 0;
    };
    for (int32_t y = 0; y < m.height; y++)
        for (int32_t x = 0; x < m.width; x++) {
            if (!free_at(x, y)) continue;
            const Vertex v = Vertex(y * m.width + x);
            // The first four offsets are the straight steps and the last four the diagonals; the k
            // < 4 and k >= 4 tests below depend on that order.
            const int dx[8] = {-1, 1, 0, 0, -1, -1, 1, 1}, dy[8] = {0, 0, -1, 1, -1, 1, -1, 1};
            for (int k = 0; k < 8; k++) {
                const int32_t nx = x + dx[k], ny = y + dy[k];
                if (!free_at(nx, ny)) continue;
                // No corner cutting: the step from (3, 3) to (4, 4) needs both (4, 3) and (3, 4)
                // free.
                if (k >= 4 && (!free_at(nx, y) || !free_at(x, ny))) continue;
                boost::add_edge(v, Vertex(ny * m.width + nx), k < 4 ? 10 : 14, g);
            }
        }
    return g;
}

struct Found {};

struct StopAtGoal : boost::default_astar_visitor {
    Vertex goal;
    explicit StopAtGoal(Vertex v) : goal(v) {}
    // Called as a vertex leaves the queue, so throwing here ends astar_search once the goal's cost
    // is final.
    void examine_vertex(Vertex u, const Graph&) {
        if (u == goal) throw Found{};
    }
};

// Octile distance in step costs: admissible, so A* finds a cheapest route.
struct Octile : boost::astar_heuristic<Graph, int32_t> {
    int32_t width, gx, gy, weight;
    Octile(int32_t w, int32_t x, int32_t y, int32_t on) : width(w), gx(x), gy(y), weight(on) {}
    // 10 * larger + 4 * smaller equals 14 per diagonal plus 10 per remaining straight step: dx =
    // 5, dy = 2 gives 50 + 8 = 58 = 2 * 14 + 3 * 10. With weight 0 the estimate is always 0 and
    // the search orders by cost alone.
    int32_t operator()(Vertex v) const {
        const int32_t dx = std::abs(int32_t(v) % width - gx), dy = std::abs(int32_t(v) / width - gy);
        return weight * (dx > dy ? 10 * dx + 4 * dy : 10 * dy + 4 * dx);
    }
};

void run_boost(benchmark::State& state, const Scene& scene, bool heuristic) {
    // The graph and the property maps are built once, outside the timed loop; astar_search
    // initialises the maps itself on each call.
    const Graph g = grid_graph(scene.map);
    const size_t n = boost::num_vertices(g);
    std::vector<Vertex> pred(n);
    std::vector<int32_t> dist(n), rank(n);
    std::vector<boost::default_color_type> color(n);
    const Vertex start = Vertex(scene.ay * scene.map.width + scene.ax);
    const Vertex goal = Vertex(scene.by * scene.map.width + scene.bx);
    const auto index = boost::get(boost::vertex_index, g);
    // Stays true only if every iteration reached the goal.
    bool reached = true;
    for (auto _ : state) {
        bool found = false;
        try {
            boost::astar_search(g, start, Octile(scene.map.width, scene.bx, scene.by, heuristic ? 1 : 0),
                                boost::visitor(StopAtGoal(goal))
                                    .predecessor_map(boost::make_iterator_property_map(pred.begin(), index))
                                    .distance_map(boost::make_iterator_property_map(dist.begin(), index))
                                    .rank_map(boost::make_iterator_property_map(rank.begin(), index))
                                    .color_map(boost::make_iterator_property_map(color.begin(), index)));
        } catch (const Found&) {
            found = true;
        }
        reached = reached && found;
        benchmark::DoNotOptimize(dist.data());
    }
    if (!reached) state.SkipWithError("no route");
    // Cost of the cheapest route from the last run, in the same 10 and 14 step costs.
    state.counters["cost"] = dist[goal];
}

void BM_Boost_Maze_Uniform(benchmark::State& s) { run_boost(s, maze(), false); }
void BM_Boost_Maze_Octile(benchmark::State& s) { run_boost(s, maze(), true); }
void BM_Boost_Open_Uniform(benchmark::State& s) { run_boost(s, open_map(), false); }
void BM_Boost_Open_Octile(benchmark::State& s) { run_boost(s, open_map(), true); }

}  // namespace

// Registered by scene, so each map's timings for the three searchers print together.
BENCHMARK(BM_Ours_Maze_ByCost)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Ours_Maze_Greedy)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Boost_Maze_Uniform)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Boost_Maze_Octile)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_List_Maze_ByCost)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Ours_Open_ByCost)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Ours_Open_Greedy)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Boost_Open_Uniform)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Boost_Open_Octile)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_List_Open_ByCost)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_List_Open_Greedy)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
