#pragma once
// A private home for one test: HOME, the XDG folders and TZ point into a fresh
// temporary folder while the guard lives, and everything is put back (and the
// folder removed) when it goes, even when the test fails.

#include <map>
#include <optional>
#include <string>

namespace testenv {

class ScopedEnv {
 public:
  /// `tz` is the zone the test runs in (POSIX TZ text); UTC unless given.
  explicit ScopedEnv(const std::string& tz = "UTC");
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

  /// The temporary folder that stands as HOME.
  const std::string& root() const { return root_; }
  /// A path inside root().
  std::string path(const std::string& relative) const;
  /// Sets one more variable for the guard's lifetime.
  void set(const std::string& name, const std::string& value);
  /// Changes TZ (and calls tzset) for the rest of the guard's lifetime.
  void set_zone(const std::string& tz);

 private:
  std::string root_;
  std::map<std::string, std::optional<std::string>> saved_;
};

/// Reads a whole file; empty when it cannot be read.
std::string read_file(const std::string& path);
/// Writes a whole file, creating or replacing it.
void write_file(const std::string& path, const std::string& text);
/// The folder of the test sources' data (tests/fixtures).
std::string fixtures_dir();

}  // namespace testenv
