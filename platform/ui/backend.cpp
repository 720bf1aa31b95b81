// Choosing the back end, and the file-dialog filter shared by both.
#include "platform/ui/backend.h"

#include "platform/win32/folders.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace ui {
namespace {

// The single slot for the process's back end. It stays null until backend() or install_backend()
// fills it, and being a function-local static it is ready even for a caller in another file's
// static initialiser.
std::unique_ptr<Backend>& current() {
  static std::unique_ptr<Backend> backend;
  return backend;
}

// Empty pieces are kept, so "a||" gives "a", "", "" and empty text gives one empty piece;
// parse_filter needs this to see the closing "||".
std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : text) {
    if (c == separator) {
      parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  parts.push_back(part);
  return parts;
}

bool match_from(const char* name, const char* pattern) {
  for (; *pattern; ++pattern, ++name) {
    if (*pattern == '*') {
      // Tries the rest of the pattern at every remaining position, the terminating NUL included,
      // so "a*" also matches "a".
      for (const char* rest = name;; ++rest) {
        if (match_from(rest, pattern + 1)) return true;
        if (!*rest) return false;
      }
    }
    if (!*name) return false;
    if (*pattern != '?' &&
        std::tolower(static_cast<unsigned char>(*pattern)) != std::tolower(static_cast<unsigned char>(*name))) {
      return false;
    }
  }
  return *name == '\0';
}

}  // namespace

Backend& backend() {
  auto& b = current();
  // Decided once: the choice sticks until install_backend() replaces it, even after
  // shutdown_backend(), which leaves the slot filled.
  if (!b) b = isatty(STDIN_FILENO) ? make_terminal_backend() : make_headless_backend();
  return *b;
}

void install_backend(std::unique_ptr<Backend> backend) {
  // The old back end must shut down before the assignment below destroys it.
  if (current()) current()->shutdown();
  current() = std::move(backend);
}

void shutdown_backend() {
  if (current()) current()->shutdown();
}

std::vector<FileFilter> parse_filter(const std::string& filter) {
  std::vector<FileFilter> filters;
  std::vector<std::string> parts = split(filter, '|');
  // Pieces go in pairs, text then patterns; an unpaired last piece is dropped, so "Text|*.txt|"
  // yields one filter.
  for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
    if (parts[i].empty() && parts[i + 1].empty()) break;  // the closing "||"
    filters.push_back({parts[i], split(parts[i + 1], ';')});
  }
  return filters;
}

bool matches_pattern(const std::string& name, const std::string& pattern) {
  // "*.*" takes names without a dot too, as on Windows.
  if (pattern == "*.*" || pattern == "*") return true;
  return match_from(name.c_str(), pattern.c_str());
}

std::string typed_path(const std::string& typed, const std::string& folder) {
  std::string path = typed;
  std::replace(path.begin(), path.end(), '\\', '/');
  if (!path.empty() && path[0] == '~') {
    std::size_t slash = path.find('/');
    // For "~bob/x" the slash is at 4 and this takes 3 characters, "bob"; "~/x" gives an empty
    // name, meaning the current user.
    std::string user = path.substr(1, slash == std::string::npos ? std::string::npos : slash - 1);
    std::string home;
    if (user.empty()) {
      home = win32::home_folder();
    } else {
      std::vector<char> buffer(16384);
      passwd entry{};
      passwd* found = nullptr;
      if (getpwnam_r(user.c_str(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir) {
        // pw_dir points into buffer, so it is copied before buffer goes.
        home = found->pw_dir;
      }
    }
    // An unknown user's "~name" stays a name, as the shell leaves it.
    if (!home.empty()) path = home + (slash == std::string::npos ? "" : path.substr(slash));
  }
  std::filesystem::path result(path);
  if (result.is_relative()) result = std::filesystem::path(folder) / result;
  // Resolves "." and ".." by text alone: the path need not exist and symbolic links are not
  // followed.
  std::string text = result.lexically_normal().string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

int default_message_box_answer(UINT type) {
  // The mask drops the icon and default-button bits, leaving the button set.
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
    case MB_YESNOCANCEL:
    case MB_RETRYCANCEL: return IDCANCEL;
    case MB_YESNO: return IDNO;
    case MB_ABORTRETRYIGNORE: return IDABORT;
    default: return IDOK;
  }
}

}  // namespace ui
