// Where the game's own files go: a save file is created in a folder named
// after its extension, or else beside the game; the folder the game named
// is never used.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace qor {

// Drops the name's packfile entry (the file on disk will now be the one
// that counts), says which save file is wanted, and gives the paths to try
// in order: "sav/game.sav" then "game.sav" for "games/game.sav".
std::vector<std::string> save_file_paths(const std::string& name);

// Creates the save file for writing at the first path that works, leaving
// that path in `full`; none: `full` is emptied and the result is null.
FILE* open_save_file(const char* name);

}  // namespace qor
