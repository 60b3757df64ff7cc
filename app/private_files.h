// Folders and files of the user's own, written so that nobody else's link or folder can redirect
// them: folders made 0700 and accepted only as the user's own directories, files written whole to
// a fresh file beside the old one and renamed over it.
#pragma once

#include <optional>
#include <span>
#include <string>

// Makes the folder (mode 0700) unless it is there; an existing one must be a directory of this
// user's own, not a link, and is closed to others. Nothing when it can be used, else the reason
// (without the path).
std::optional<std::string> MakePrivateFolder(const std::string& strPath);

// Replaces the file at the path with the bytes: they go to a new file in the same folder (never
// through a link, never into an existing file) which then takes the file's name. The folder must
// be this user's own. Nothing when the file is written whole, else the reason (without the path).
std::optional<std::string> ReplaceFile(const std::string& strPath, std::span<const unsigned char> bytes);
