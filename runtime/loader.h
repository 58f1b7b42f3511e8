// The entry point: finds the compiled program (appended to the runtime or
// named on the command line), sizes and fills `mem`, and runs the game.
#pragma once

#include <cstdint>
#include <string>

namespace qor {

extern char qorpath[4097];   // working directory at start; restored on exit
extern char exebin[255];     // the runtime's path when a data block is appended
extern int64_t datastartpos; // where that data block starts, 0 = none

// Checks header words 0..9 and works out the image size. Returns nullptr
// when the header is sound, else a sentence saying what is wrong.
const char* check_header(const int32_t header[10], int64_t& image_words_out, int32_t& record_words_out);

// Copies up to ten game arguments into `mem` (arg_count, args, texts).
void copy_game_arguments(int argc, char** argv);

int qor_main(int argc, char** argv);

}  // namespace qor
