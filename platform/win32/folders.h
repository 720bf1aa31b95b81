#pragma once
// Where the stand-in keeps things on Linux: the XDG base folders behind the
// shell folders and the registry, and the turn of a Win32 path ('\' or '/')
// into the '/' path used on disk. Internal to the win32 stand-in.

#include <string>

namespace win32 {

/// $HOME, else the password database's home; "" when neither names an absolute folder.
std::string home_folder();
/// $XDG_CONFIG_HOME, else ~/.config; "" when there is no home.
std::string config_home();
/// $XDG_DATA_HOME, else ~/.local/share; "" when there is no home.
std::string data_home();
/// $XDG_DOCUMENTS_DIR, else ~/Documents; "" when there is no home.
std::string documents_folder();

/// The path with every '\' turned into '/'.
std::string disk_path(const std::string& win_path);

/// Creates the folder and any missing parents with `mode`; 0 or the errno of
/// the first failure. An existing folder is success.
int make_folders(const std::string& path, unsigned mode);

}  // namespace win32
