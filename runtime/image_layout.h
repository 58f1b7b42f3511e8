// Fixed word indexes of the program image: header words, the global area
// and the process record. The runtime, the assembler and the disassembler
// all name these words through the lists below.
#pragma once

#include <cstdint>

namespace qor {

// Header words (global words 0..9).
enum HeaderWord : int32_t {
    H_PROGRAM_FLAGS = 0,
    H_START_IP = 1,
    H_LOCAL_TEMPLATE = 2,
    H_MAX_PROCESSES = 3,
    H_SIGNATURE_A = 4,
    H_PRIVATE_COUNT = 5,
    H_PUBLIC_COUNT = 6,
    H_SIGNATURE_B = 7,
    H_PROCESS_AREA = 8,
    H_IMAGE_BYTES = 9,
    HEADER_WORDS = 10,
};

constexpr uint32_t FLAG_TRACE = 0x80;
constexpr uint32_t FLAG_IGNORE_ERRORS = 0x200;

// First word after the fixed global area: where a program's own data starts.
constexpr int32_t FIRST_PROGRAM_WORD = 1597;

// Named words and records of the global area.
// X(name, first word, number of words)
#define QOR_GLOBAL_WORDS(X) \
    X(mouse, 9, 14) \
    X(scroll, 23, 100) \
    X(m7, 123, 70) \
    X(joy, 193, 8) \
    X(setup, 201, 11) \
    X(net, 212, 9) \
    X(m8, 221, 40) \
    X(dirinfo, 261, 1026) \
    X(fileinfo, 1287, 146) \
    X(video_modes, 1433, 96) \
    X(timer, 1529, 10) \
    X(text_depth, 1539, 1) \
    X(fading, 1540, 1) \
    X(modifier_keys, 1541, 1) \
    X(last_char, 1542, 1) \
    X(last_key, 1543, 1) \
    X(joystick_active, 1545, 1) \
    X(restore_mode, 1546, 1) \
    X(dump_mode, 1547, 1) \
    X(max_process_time, 1548, 1) \
    X(fps, 1549, 1) \
    X(arg_count, 1550, 1) \
    X(args, 1551, 10) \
    X(wait_retrace, 1593, 1) \
    X(drawing_depth, 1594, 1) \
    X(video_mode_count, 1595, 1) \
    X(file_unit_size, 1596, 1)

enum GlobalWord : int32_t {
#define QOR_GLOBAL_ENUM(name, word, count) G_##name = word,
    QOR_GLOBAL_WORDS(QOR_GLOBAL_ENUM)
#undef QOR_GLOBAL_ENUM
};

// Record fields, as offsets inside their record. X(record, field, offset)
#define QOR_RECORD_FIELDS(X) \
    X(mouse, pos_x, 0) \
    X(mouse, pos_y, 1) \
    X(mouse, depth, 2) \
    X(mouse, graphic_file, 3) \
    X(mouse, graphic, 4) \
    X(mouse, rotation, 5) \
    X(mouse, scale, 6) \
    X(mouse, draw_flags, 7) \
    X(mouse, clip_region, 8) \
    X(mouse, left_button, 9) \
    X(mouse, middle_button, 10) \
    X(mouse, right_button, 11) \
    X(scroll, depth, 0) \
    X(scroll, camera_id, 1) \
    X(scroll, parallax_ratio, 2) \
    X(scroll, camera_speed, 3) \
    X(scroll, inner_region, 4) \
    X(scroll, outer_region, 5) \
    X(scroll, front_x, 6) \
    X(scroll, front_y, 7) \
    X(scroll, back_x, 8) \
    X(scroll, back_y, 9) \
    X(m7, depth, 0) \
    X(m7, camera_id, 1) \
    X(m7, camera_height, 2) \
    X(m7, camera_distance, 3) \
    X(m7, horizon, 4) \
    X(m7, focus, 5) \
    X(m7, backdrop_color, 6) \
    X(setup, master_volume, 5) \
    X(setup, effects_volume, 6) \
    X(setup, cd_volume, 7) \
    X(m8, depth, 0)

constexpr int32_t SCROLL_RECORD_WORDS = 10;
constexpr int32_t M7_RECORD_WORDS = 7;
constexpr int32_t M8_RECORD_WORDS = 4;

// Process record words 0..38, the public locals every program has.
// X(name, offset)
#define QOR_LOCAL_WORDS(X) \
    X(self_id, 0) \
    X(search_cursor, 1) \
    X(type_code, 2) \
    X(search_type, 3) \
    X(status, 4) \
    X(param_count, 5) \
    X(param_cursor, 6) \
    X(resume_ip, 7) \
    X(saved_stack, 8) \
    X(done_flag, 9) \
    X(plane_drawn, 10) \
    X(view_depth, 11) \
    X(view_side, 12) \
    X(frame_percent, 13) \
    X(box_x0, 14) \
    X(box_y0, 15) \
    X(box_x1, 16) \
    X(box_y1, 17) \
    X(function_depth, 18) \
    X(caller_id, 19) \
    X(parent_id, 20) \
    X(child_id, 21) \
    X(younger_sibling, 22) \
    X(older_sibling, 23) \
    X(priority, 24) \
    X(coord_space, 25) \
    X(pos_x, 26) \
    X(pos_y, 27) \
    X(depth, 28) \
    X(graphic, 29) \
    X(draw_flags, 30) \
    X(scale, 31) \
    X(rotation, 32) \
    X(clip_region, 33) \
    X(graphic_file, 34) \
    X(angle_table, 35) \
    X(elevation, 36) \
    X(plane_mask, 37) \
    X(coord_denominator, 38)

enum LocalWord : int32_t {
#define QOR_LOCAL_ENUM(name, offset) L_##name = offset,
    QOR_LOCAL_WORDS(QOR_LOCAL_ENUM)
#undef QOR_LOCAL_ENUM
    FIXED_LOCAL_WORDS = 39,
};

// Process status values.
enum ProcessStatus : int32_t {
    ST_FREE = 0,
    ST_KILLED = 1,
    ST_ALIVE = 2,
    ST_ASLEEP = 3,
    ST_FROZEN = 4,
};

// Areas the loader appends after the image (offsets from imem_max).
constexpr int32_t STRING_SLOT_WORDS = 258;  // marker word + 257 words
constexpr int32_t ARGS_AREA_OFFSET = 1032;  // argument texts
constexpr int32_t ARGS_AREA_WORDS = 258;
constexpr int32_t FIXED_TAIL_WORDS = 1290;  // slots + argument texts
constexpr int32_t FILENAMES_BYTES = 16400;  // directory listing names
constexpr uint32_t STRING_MARKER = 0xDAD00000u;
constexpr uint32_t STRING_MARKER_MASK = 0xFFF00000u;

}  // namespace qor
