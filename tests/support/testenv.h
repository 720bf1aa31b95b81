#pragma once
// A private home for one test: HOME, the XDG folders and TZ point into a fresh
// temporary folder while the guard lives, and everything is put back (and the
// folder removed) when it goes, even when the test fails. Beside it the small
// helpers tests of every layer share.

#include <map>
#include <optional>
#include <string>
#include <vector>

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
/// The path of a file of tests/fixtures (testcompany::fixture gives its text).
std::string fixture_path(const std::string& file);

/// `text` with the first `from` made `to`; a `from` that is not there fails
/// the test (and leaves the text as it was).
std::string replaced(std::string text, const std::string& from, const std::string& to);
/// A path the programs built with '\' as the disk wants it.
std::string on_disk(std::string path);

/// Makes `folder` (and any folder missing above it) the working folder while
/// the guard lives and puts the one before back when it goes; a folder that
/// cannot be entered or left fails the test.
class WorkingFolder {
 public:
  explicit WorkingFolder(const std::string& folder);
  ~WorkingFolder();
  WorkingFolder(const WorkingFolder&) = delete;
  WorkingFolder& operator=(const WorkingFolder&) = delete;

  /// Whether `folder` became the working folder (for programs without a test).
  bool entered() const { return entered_; }

 private:
  std::string before_;
  bool entered_ = false;
};

/// What a child program did: its exit code (-1 when it did not exit) and
/// what it wrote to its standard output and error.
struct ChildRun {
  int exit_code = -1;
  std::string out;
  std::string err;
};
/// Runs `args` (the program first, looked up on PATH unless a path) to its
/// end with `input` on its standard input.
ChildRun run_child(const std::vector<std::string>& args, const std::string& input = "");

}  // namespace testenv
