#include "graphics/colour_tables.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "graphics/palette.h"

namespace qor {

uint8_t* ghost = nullptr;
int32_t* cuad = nullptr;
uint8_t find_col = 0;
int32_t find_min = 0;
int32_t last_c1 = 1;

namespace {

// ghost is the last 65536 bytes of this block.
uint8_t* ghost_inicial = nullptr;

// The colour grid: 8 x 8 x 8 cells of the 6-bit colour space. The palette
// entries are kept sorted by cell, and inside a cell from the highest
// colour index down (the order in which a search meets them, which
// decides ties); cell c holds tpuntos[vcubos[c] .. vcubos[c + 1]).
struct Node {
    uint8_t r, g, b;  // 6-bit components, clamped
    uint8_t colour;
};
int16_t vcubos[513];
Node tpuntos[256];
Node colours[256];  // the same entries by colour index

// The components again, as columns: the whole-palette search runs for
// about one mix in eight and vectorises over these.
int32_t col_r[256], col_g[256], col_b[256];

// A rebuild asks 32640 questions, but only about the mixes that occur,
// and the answer depends on the mix alone: palettes with many entries in
// one cell (where each question scans a long list) repeat mixes heavily.
// memo[target] = (generation << 8) | answer, valid for this rebuild only.
constexpr int TARGETS = 64 * 64 * 64;
uint32_t* memo = nullptr;
uint32_t generation = 0;

// A damaged file can bring components above 63. `paleta` keeps them (the
// game sees its colours as loaded), but every search treats them as 63:
// the tables are indexed by 6-bit values.
inline int32_t clamp6(int32_t c) { return c < 0 ? 0 : c > 63 ? 63 : c; }

inline int cell_of(int32_t r, int32_t g, int32_t b) { return (r >> 3) * 64 + (g >> 3) * 8 + (b >> 3); }

// The search state of one ghost entry.
struct GhostSearch {
    const int32_t *dr, *dg, *db;  // rows of cuad for the target's components
    int32_t looked;               // entries looked at over all cells scanned
    uint8_t best;

    void scan(int cell) {
        const int end = vcubos[cell + 1];
        looked += end - vcubos[cell];
        for (int k = vcubos[cell]; k < end; k++) {
            const Node& n = tpuntos[k];
            int32_t d = dr[n.r] + dg[n.g] + db[n.b];
            if (d < find_min) {
                find_min = d;
                best = n.colour;
            }
        }
    }
    void scan(int cr, int cg, int cb) {
        if (cr < 0 || cr > 7 || cg < 0 || cg > 7 || cb < 0 || cb > 7) return;
        scan(cr * 64 + cg * 8 + cb);
    }
};

// Nothing near the mix: the nearest of all 256 colours, lowest index first
// (the key distance * 256 + index orders both at once).
uint8_t whole_palette_nearest(int32_t r, int32_t g, int32_t b) {
    int32_t least = INT32_MAX;
    for (int i = 0; i < 256; i++) {
        int32_t x = col_r[i] - r, y = col_g[i] - g, z = col_b[i] - b;
        int32_t key = (x * x + y * y + z * z) << 8 | i;
        least = key < least ? key : least;
    }
    find_min = least >> 8;
    return uint8_t(least & 255);
}

uint8_t search_ghost_colour(int32_t r, int32_t g, int32_t b) {
    GhostSearch s{cuad + 64 * r, cuad + 64 * g, cuad + 64 * b, 0, 0};
    find_min = 65536;
    const int cr = r >> 3, cg = g >> 3, cb = b >> 3;
    s.scan(cr * 64 + cg * 8 + cb);
    if (s.looked >= 2) return s.best;
    s.scan(cr - 1, cg, cb);
    s.scan(cr + 1, cg, cb);
    s.scan(cr, cg - 1, cb);
    s.scan(cr, cg + 1, cb);
    s.scan(cr, cg, cb - 1);
    s.scan(cr, cg, cb + 1);
    if (s.looked >= 3) return s.best;
    // One edge neighbour per pair of axes, stepping inward from the border.
    const int dr = cr == 0 ? 1 : -1, dg = cg == 0 ? 1 : -1, db = cb == 0 ? 1 : -1;
    s.scan(cr + dr, cg + dg, cb);
    s.scan(cr + dr, cg, cb + db);
    s.scan(cr, cg + dg, cb + db);
    if (s.looked > 0) return s.best;
    return whole_palette_nearest(r, g, b);
}

inline uint8_t ghost_colour(int32_t r, int32_t g, int32_t b) {
    uint32_t& m = memo[(r << 12) | (g << 6) | b];
    if ((m >> 8) == generation) return uint8_t(m);
    uint8_t c = search_ghost_colour(r, g, b);
    m = (generation << 8) | c;
    return c;
}

}  // namespace

bool alloc_colour_tables() {
    // The system font starts lit in colour 1, until a palette is installed.
    last_c1 = 1;
    if (ghost_inicial && cuad && memo) return true;  // start-up runs more than once in tests
    ghost_inicial = static_cast<uint8_t*>(std::calloc(66048, 1));
    cuad = static_cast<int32_t*>(std::calloc(4096, sizeof(int32_t)));
    memo = static_cast<uint32_t*>(std::calloc(TARGETS, sizeof(uint32_t)));
    if (!ghost_inicial || !cuad || !memo) return false;
    ghost = ghost_inicial + (66048 - 65536);
    for (int a = 0; a < 64; a++)
        for (int b = 0; b < 64; b++) cuad[64 * a + b] = (a - b) * (a - b);
    return true;
}

uint8_t find_color(int32_t r, int32_t g, int32_t b) {
    r = clamp6(r);
    g = clamp6(g);
    b = clamp6(b);
    int32_t best = 65536;
    uint8_t found = 0;
    for (int i = 1; i < 256; i++) {
        if (i == last_c1) continue;
        const uint8_t* c = paleta + 3 * i;
        int32_t dr = r - clamp6(c[0]), dg = g - clamp6(c[1]), db = b - clamp6(c[2]);
        int32_t d = dr * dr + dg * dg + db * db;
        if (d < best) {
            best = d;
            found = uint8_t(i);
        }
    }
    find_col = found;
    return found;
}

void init_ghost() {
    Node* node = colours;
    int count[512] = {};
    for (int i = 0; i < 256; i++) {
        node[i] = Node{uint8_t(clamp6(paleta[3 * i])), uint8_t(clamp6(paleta[3 * i + 1])),
                       uint8_t(clamp6(paleta[3 * i + 2])), uint8_t(i)};
        count[cell_of(node[i].r, node[i].g, node[i].b)]++;
        col_r[i] = node[i].r;
        col_g[i] = node[i].g;
        col_b[i] = node[i].b;
    }
    vcubos[0] = 0;
    for (int c = 0; c < 512; c++) vcubos[c + 1] = int16_t(vcubos[c] + count[c]);
    int16_t fill[512];
    for (int c = 0; c < 512; c++) fill[c] = vcubos[c];
    for (int i = 255; i >= 0; i--) tpuntos[fill[cell_of(node[i].r, node[i].g, node[i].b)]++] = node[i];
}

void crear_ghost() {
    // Answers of earlier rebuilds become stale with a new generation; the
    // memo is cleared only when the 24-bit counter wraps.
    generation = (generation + 1) & 0xFFFFFF;
    if (generation == 0) {
        std::memset(memo, 0, TARGETS * sizeof(uint32_t));
        generation = 1;
    }
    for (int a = 255; a >= 1; a--) {
        const Node& na = colours[a];
        for (int b = 0; b < a; b++) {
            const Node& nb = colours[b];
            uint8_t c = ghost_colour((na.r + nb.r) >> 1, (na.g + nb.g) >> 1, (na.b + nb.b) >> 1);
            ghost[a * 256 + b] = c;
            ghost[b * 256 + a] = c;
        }
    }
    for (int i = 0; i < 256; i++) ghost[i * 257] = uint8_t(i);
    // Drawing colour 0 see-through leaves the screen as it is.
    for (int d = 0; d < 256; d++) ghost[d] = uint8_t(d);
}

}  // namespace qor
