#include "platform/win32/folders.h"

#include <cerrno>
#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace win32 {

namespace {

// The XDG rules: a variable that is unset, empty or relative is ignored.
std::string absolute_env(const char* name) {
  const char* value = std::getenv(name);
  if (!value || value[0] != '/') return {};
  return value;
}

std::string without_trailing_slashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

std::string env_or_home(const char* name, const char* under_home) {
  std::string path = absolute_env(name);
  if (path.empty()) {
    const std::string home = home_folder();
    if (home.empty()) return {};
    path = home + under_home;
  }
  return without_trailing_slashes(path);
}

}  // namespace

std::string home_folder() {
  std::string home = absolute_env("HOME");
  if (home.empty()) {
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir &&
        found->pw_dir[0] == '/')
      home = found->pw_dir;
  }
  return home.empty() ? home : without_trailing_slashes(home);
}

std::string config_home() { return env_or_home("XDG_CONFIG_HOME", "/.config"); }
std::string data_home() { return env_or_home("XDG_DATA_HOME", "/.local/share"); }
std::string documents_folder() { return env_or_home("XDG_DOCUMENTS_DIR", "/Documents"); }

std::string disk_path(const std::string& win_path) {
  std::string path = win_path;
  for (char& c : path)
    if (c == '\\') c = '/';
  return path;
}

int make_folders(const std::string& path, unsigned mode) {
  if (path.empty()) return ENOENT;
  struct stat st {};
  if (stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
  const std::string::size_type cut = path.find_last_of('/');
  // The recursion ends where there is no parent to make: "a" has no slash, and "/a" has its slash
  // at 0, the root.
  if (cut != std::string::npos && cut > 0) {
    if (int err = make_folders(path.substr(0, cut), mode)) return err;
  }
  if (mkdir(path.c_str(), static_cast<mode_t>(mode)) == 0) return 0;
  // Another process may have made it in between.
  const int err = errno;
  if (err == EEXIST && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return 0;
  return err;
}

}  // namespace win32
