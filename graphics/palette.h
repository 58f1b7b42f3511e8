// The game's palette, the faded palette shown, the fade state, and the
// rules by which a loaded file's palette becomes the game's palette.
#pragma once

#include <cstdint>

namespace qor {

extern uint8_t paleta[768];   // the game's palette, 6 bits per component
extern uint8_t dac[768];      // the palette shown, after the fade offset
extern int32_t dacout_r, dacout_g, dacout_b;              // fade target
extern int32_t now_dacout_r, now_dacout_g, now_dacout_b;  // fade now
extern int32_t dacout_speed;
extern int32_t palcrc;          // checksum of `paleta` as last installed
extern int32_t paleta_cargada;  // 1 once a file's palette was adopted
extern int32_t activar_paleta;  // uploads asked for by set_color/roll_palette
extern int32_t adaptar_paleta;  // 1 while a palette is forced
extern int32_t hacer_fade;      // a palette change is wrapped in a fade

// The default palette.
extern const uint8_t system_dac[768];

// Checksum of a 768-byte palette: s = (s + b) * 2 over the bytes, wrapping.
int32_t palette_crc(const uint8_t* pal);

// Copies the built-in system palette into `paleta`.
void load_system_palette();
// Installs the current contents of `paleta`: checksum, colour tables,
// system-font colours, one fade step; starts the fade-in a palette change
// asked for.
void nueva_paleta();
// One fade step and the recomputation of `dac`.
void set_paleta();
// True while the current fade offsets differ from the target.
bool fade_pending();

// Fade starts shared by the built-ins and the palette change.
void start_fade_on();
void start_fade_off();

// Offers a file's 768-byte palette to the game. The graph loaders call it
// only while `paleta_cargada` is 0; load_pal always. A palette equal to
// `paleta` changes nothing; another one is installed with a dip to black
// unless the screen is held dark. Sets `paleta_cargada`.
void adopt_file_palette(const uint8_t* pal);

// Remaps `count` pixel bytes in place while a palette is forced: through
// `table` (256 bytes) when given, otherwise through a table built from
// `pal` (the colours the pixels came with) against the current palette,
// unless `pal` has the current palette's checksum. Does nothing when no
// palette is forced.
void adaptar(uint8_t* pixels, int64_t count, const uint8_t* pal, const uint8_t* table);

// Builds the 256-entry table that takes colours of `pal` to their nearest
// colours in the current palette by find_color's rule (entry 0 stays 0).
void build_remap_table(const uint8_t* pal, uint8_t table[256]);

// The palette of a resource file's first bytes, by its magic ("pal",
// "fpg", "fnt", "map") as 6-bit components. Returns false for files of
// other kinds; PCX files carry theirs at the end (see load_pal).
bool palette_of_header(const uint8_t* data, int64_t length, uint8_t out[768]);

}  // namespace qor
