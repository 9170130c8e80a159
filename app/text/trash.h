#pragma once
// The user's freedesktop trash, on the file's bytes: a file moved there keeps its name
// (numbered where the trash already holds one) and gets a .trashinfo with its old path
// and the time. A file on the home file system goes to the home trash
// ($XDG_DATA_HOME/Trash, else ~/.local/share/Trash); one on another file system to that
// file system's $topdir/.Trash/$uid or $topdir/.Trash-$uid. Missing trash folders are
// made, mode 0700. Nothing here ever deletes the file.
#include <string>

namespace txt {

// The home trash folder (without a trailing separator); empty when neither
// XDG_DATA_HOME (an absolute path) nor a home folder is known.
std::string HomeTrashFolder();

// Moves the file (or link, not what it points to) to the trash. False, with the reason in
// why, when no trash can be had for it or the move fails: the file is then where it was.
bool MoveToTrash(const std::string& path, std::string& why);

}  // namespace txt
