// Built-ins whose subsystems are not part of this build yet. Each takes
// its arguments like the real one, leaves 0 and says once, on standard
// error, that it did nothing, so a game author is never misled.
#include <cstdio>

#include "library/builtin_names.h"
#include "library/builtins.h"
#include "runtime/errors.h"

namespace qor {

namespace {

void not_available(int n) {
    static bool told[QOR_BUILTIN_COUNT];
    if (!told[n]) {
        told[n] = true;
        std::fprintf(stderr, "qorvane: built-in %s is not available in this build; it returns 0\n",
                     builtin_info(n).name);
    }
    result(0);
}

}  // namespace

void bi_key() { not_available(v_function); }
void bi_load_pal() { not_available(v_function); }
void bi_load_fpg() { not_available(v_function); }
void bi_start_scroll() { not_available(v_function); }
void bi_stop_scroll() { not_available(v_function); }
void bi_out_region() { not_available(v_function); }
void bi_graphic_info() { not_available(v_function); }
void bi_collision() { not_available(v_function); }
void bi_get_distx() { not_available(v_function); }
void bi_get_disty() { not_available(v_function); }
void bi_get_angle() { not_available(v_function); }
void bi_get_dist() { not_available(v_function); }
void bi_fade() { not_available(v_function); }
void bi_load_fnt() { not_available(v_function); }
void bi_write() { not_available(v_function); }
void bi_write_int() { not_available(v_function); }
void bi_delete_text() { not_available(v_function); }
void bi_move_text() { not_available(v_function); }
void bi_unload_fpg() { not_available(v_function); }
void bi_rand() { not_available(v_function); }
void bi_define_region() { not_available(v_function); }
void bi_xput() { not_available(v_function); }
void bi_put() { not_available(v_function); }
void bi_put_screen() { not_available(v_function); }
void bi_map_xput() { not_available(v_function); }
void bi_map_put() { not_available(v_function); }
void bi_put_pixel() { not_available(v_function); }
void bi_get_pixel() { not_available(v_function); }
void bi_map_put_pixel() { not_available(v_function); }
void bi_map_get_pixel() { not_available(v_function); }
void bi_get_point() { not_available(v_function); }
void bi_clear_screen() { not_available(v_function); }
void bi_save() { not_available(v_function); }
void bi_load() { not_available(v_function); }
void bi_set_mode() { not_available(v_function); }
void bi_load_pcm() { not_available(v_function); }
void bi_unload_pcm() { not_available(v_function); }
void bi_sound() { not_available(v_function); }
void bi_stop_sound() { not_available(v_function); }
void bi_change_sound() { not_available(v_function); }
void bi_refresh_scroll() { not_available(v_function); }
void bi_fget_dist() { not_available(v_function); }
void bi_fget_angle() { not_available(v_function); }
void bi_play_cd() { not_available(v_function); }
void bi_start_mode7() { not_available(v_function); }
void bi_stop_mode7() { not_available(v_function); }
void bi_advance() { not_available(v_function); }
void bi_fade_on() { not_available(v_function); }
void bi_fade_off() { not_available(v_function); }
void bi_rand_seed() { not_available(v_function); }
void bi_sqrt() { not_available(v_function); }
void bi_pow() { not_available(v_function); }
void bi_map_block_copy() { not_available(v_function); }
void bi_move_scroll() { not_available(v_function); }
void bi_near_angle() { not_available(v_function); }
void bi_roll_palette() { not_available(v_function); }
void bi_get_real_point() { not_available(v_function); }
void bi_get_joy_button() { not_available(v_function); }
void bi_get_joy_position() { not_available(v_function); }
void bi_convert_palette() { not_available(v_function); }
void bi_load_map() { not_available(v_function); }
void bi_reset_sound() { not_available(v_function); }
void bi_unload_map() { not_available(v_function); }
void bi_unload_fnt() { not_available(v_function); }
void bi_set_volume() { not_available(v_function); }
void bi_set_color() { not_available(v_function); }
void bi_x_advance() { not_available(v_function); }
void bi_char() { not_available(v_function); }
void bi_path_find() { not_available(v_function); }
void bi_path_line() { not_available(v_function); }
void bi_path_free() { not_available(v_function); }
void bi_new_map() { not_available(v_function); }
void bi_strcpy() { not_available(v_function); }
void bi_strcat() { not_available(v_function); }
void bi_strlen() { not_available(v_function); }
void bi_strcmp() { not_available(v_function); }
void bi_strchr() { not_available(v_function); }
void bi_strstr() { not_available(v_function); }
void bi_strset() { not_available(v_function); }
void bi_strupr() { not_available(v_function); }
void bi_strlwr() { not_available(v_function); }
void bi_strdel() { not_available(v_function); }
void bi_screen_copy() { not_available(v_function); }
void bi_sort() { not_available(v_function); }
void bi_load_song() { not_available(v_function); }
void bi_unload_song() { not_available(v_function); }
void bi_song() { not_available(v_function); }
void bi_stop_song() { not_available(v_function); }
void bi_set_song_pos() { not_available(v_function); }
void bi_get_song_pos() { not_available(v_function); }
void bi_get_song_line() { not_available(v_function); }
void bi_is_playing_sound() { not_available(v_function); }
void bi_is_playing_song() { not_available(v_function); }
void bi_fopen() { not_available(v_function); }
void bi_fclose() { not_available(v_function); }
void bi_fread() { not_available(v_function); }
void bi_fwrite() { not_available(v_function); }
void bi_fseek() { not_available(v_function); }
void bi_ftell() { not_available(v_function); }
void bi_filelength() { not_available(v_function); }
void bi_get_dirinfo() { not_available(v_function); }
void bi_get_fileinfo() { not_available(v_function); }
void bi_chdir() { not_available(v_function); }
void bi_mkdir() { not_available(v_function); }
void bi_remove() { not_available(v_function); }
void bi_save_pcx() { not_available(v_function); }
void bi_sin() { not_available(v_function); }
void bi_cos() { not_available(v_function); }
void bi_tan() { not_available(v_function); }
void bi_asin() { not_available(v_function); }
void bi_acos() { not_available(v_function); }
void bi_atan() { not_available(v_function); }
void bi_atan2() { not_available(v_function); }
void bi_draw() { not_available(v_function); }
void bi_delete_draw() { not_available(v_function); }
void bi_move_draw() { not_available(v_function); }
void bi_save_map() { not_available(v_function); }
void bi_write_in_map() { not_available(v_function); }
void bi_calculate() { not_available(v_function); }
void bi_itoa() { not_available(v_function); }
void bi_change_channel() { not_available(v_function); }
void bi_encode() { not_available(v_function); }
void bi_encode_file() { not_available(v_function); }
void bi_decode_file() { not_available(v_function); }
void bi_compress_file() { not_available(v_function); }
void bi_uncompress_file() { not_available(v_function); }
void bi_find_color() { not_available(v_function); }
void bi_load_screen() { not_available(v_function); }
void bi_force_pal() { not_available(v_function); }

}  // namespace qor
