/*
 * Gives a test its own folder tree and environment, and offers small helpers for whole files. Each
 * variable goes through set(), which notes the earlier value before overwriting it; the destructor
 * replays those notes, then deletes the tree.
 */
#include "tests/support/testenv.h"

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testenv {

namespace fs = std::filesystem;

ScopedEnv::ScopedEnv(const std::string& tz) {
  std::string tmpl = (fs::temp_directory_path() / "quarnel-test-XXXXXX").string();
  // Throws before any variable is changed, as the destructor does not run for a half-built object.
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("cannot create a temporary folder");
  root_ = tmpl;
  fs::create_directories(root_ + "/.config");
  fs::create_directories(root_ + "/.local/share");
  fs::create_directories(root_ + "/.cache");
  fs::create_directories(root_ + "/Documents");
  set("HOME", root_);
  set("XDG_CONFIG_HOME", root_ + "/.config");
  set("XDG_DATA_HOME", root_ + "/.local/share");
  set("XDG_CACHE_HOME", root_ + "/.cache");
  set("XDG_DOCUMENTS_DIR", root_ + "/Documents");
  set_zone(tz);
}

ScopedEnv::~ScopedEnv() {
  for (const auto& [name, value] : saved_) {
    if (value) setenv(name.c_str(), value->c_str(), 1);
    else unsetenv(name.c_str());
  }
  // Makes the C library take up the restored TZ.
  tzset();
  // With an error code, a failed removal does not throw out of the destructor.
  std::error_code ec;
  fs::remove_all(root_, ec);
}

std::string ScopedEnv::path(const std::string& relative) const { return root_ + "/" + relative; }

void ScopedEnv::set(const std::string& name, const std::string& value) {
  // Only the first change saves the old value, so a later set_zone() cannot replace it with the
  // test's own.
  if (!saved_.count(name)) {
    const char* old = getenv(name.c_str());
    saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
  }
  setenv(name.c_str(), value.c_str(), 1);
}

void ScopedEnv::set_zone(const std::string& tz) {
  set("TZ", tz);
  tzset();
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void write_file(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

std::string fixtures_dir() { return QUARNEL_FIXTURES_DIR; }

}  // namespace testenv
