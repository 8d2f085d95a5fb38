#pragma once
// The application's home folder (where Library/Preferences and the keychain
// file live) and unique texts.
#include <string>
#include <vector>

namespace platform {

// The home folder: the one set with SetHomeDirectory, else $QUELT_APP_HOME,
// else "AppHome" in the current folder.
std::string NSHomeDirectory();
void SetHomeDirectory(const std::string& path); // empty restores the default

// A new random UUID in its standard upper-case text form (8-4-4-4-12).
std::string NSUUIDString();

// The relative paths of every entry below `path`, depth first, each folder's
// entries in name order (the file manager's subpaths listing). Empty when the
// folder does not exist.
std::vector<std::string> SubpathsOfDirectoryAtPath(const std::string& path);

} // namespace platform
