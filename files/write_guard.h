// Games write only inside their own folder. A game is outside input: left
// to itself it could create, empty or delete files anywhere the person
// running it may. Every built-in that creates, overwrites, renames or
// deletes a file asks check_write() first; reading is not restricted.
#pragma once

#include <string>

namespace qor {

// Records the game's folder: the working directory as it stands once
// start-up has settled (after any move into "resources"), resolved. The
// environment variable QORVANE_WRITE_ROOT may name one more folder where
// writing is allowed (a development setup that keeps saves elsewhere).
void settle_game_folder();
// Forgets the folders (tests). Until settle_game_folder() runs, the
// working directory of the moment counts as the game's folder.
void unsettle_game_folder();

enum class WriteCheck {
    allowed,  // the resolved target lies inside an allowed folder
    refused,  // it lies outside: one line on standard error says so
    absent,   // its folder does not exist: nothing could be created there
};

// Checks the target of a write to `path` (as the game gave it, relative to
// the working directory). The folder part is resolved with realpath, so
// symbolic links anywhere on the way count. `follow_link`: the operation
// follows a symbolic link that is the final component (opening for
// writing) instead of acting on the link itself (rename, unlink); such a
// link is followed here too, through any chain, dangling or not.
WriteCheck check_write(const std::string& path, bool follow_link);

}  // namespace qor
