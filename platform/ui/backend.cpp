// Choosing the back end, and the file-dialog filter shared by both.
#include "platform/ui/backend.h"

#include <cctype>
#include <unistd.h>

namespace ui {
namespace {

// A function-local static is built on first call, so even a static initialiser elsewhere can use
// the slot.
std::unique_ptr<Backend>& current() {
  static std::unique_ptr<Backend> backend;
  return backend;
}

// Empty pieces are kept, so n separators give n + 1 parts; parse_filter needs this to keep its
// pairs aligned.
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
      // The star tries each tail of the name, the empty one included: for "*.qbw" on "a.qbw" it
      // takes nothing, fails, then takes "a" and matches.
      for (const char* rest = name;; ++rest) {
        if (match_from(rest, pattern + 1)) return true;
        if (!*rest) return false;
      }
    }
    if (!*name) return false;
    if (*pattern != '?' && std::tolower(static_cast<unsigned char>(*pattern)) !=
                               std::tolower(static_cast<unsigned char>(*name))) {
      return false;
    }
  }
  return *name == '\0';
}

}  // namespace

Backend& backend() {
  auto& b = current();
  if (!b) b = isatty(STDIN_FILENO) ? make_terminal_backend() : make_headless_backend();
  return *b;
}

void install_backend(std::unique_ptr<Backend> backend) {
  // The old back end is shut down while still installed, before the assignment destroys it.
  if (current()) current()->shutdown();
  current() = std::move(backend);
}

void shutdown_backend() {
  if (current()) current()->shutdown();
}

std::vector<FileFilter> parse_filter(const std::string& filter) {
  std::vector<FileFilter> filters;
  std::vector<std::string> parts = split(filter, '|');
  // "Text|*.a|All|*.*||" splits into six parts: two pairs, then the empty pair that ends the loop.
  // A last part without a partner is dropped.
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

int default_message_box_answer(UINT type) {
  // The mask leaves only the button set, so icon and default-button flags do not affect the
  // answer.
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
