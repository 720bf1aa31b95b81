/*
 * Gives a test a throwaway home, a temporary working folder, small file and text helpers, and a
 * way to run a child program. ScopedEnv sends every variable through set, which remembers the old
 * value in saved_ for the destructor to put back. Environment and working folder belong to the
 * whole process, so overlapping guards must end in reverse order of their making. run_child
 * inherits both, so a child started under the guards sees the test's home and folder.
 */
#include "tests/support/testenv.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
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
  // mkdtemp overwrites the XXXXXX in place, so tmpl holds the real folder name afterwards.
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
    // No value means the variable was not set before, so it is removed rather than left as an
    // empty string.
    if (value)
      setenv(name.c_str(), value->c_str(), 1);
    else
      unsetenv(name.c_str());
  }
  // The C library keeps its own zone state, which has to be reread once TZ is back.
  tzset();
  // With an error code, a failed removal does not throw out of the destructor.
  std::error_code ec;
  fs::remove_all(root_, ec);
}

std::string ScopedEnv::path(const std::string& relative) const { return root_ + "/" + relative; }

void ScopedEnv::set(const std::string& name, const std::string& value) {
  // Only the first change saves the old value. With TZ unset, set_zone("A") then set_zone("B")
  // still restores it to unset.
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

std::string fixture_path(const std::string& file) { return fixtures_dir() + "/" + file; }

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(std::string::npos, at) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

std::string on_disk(std::string path) {
  for (char& c : path)
    if (c == '\\') c = '/';
  return path;
}

WorkingFolder::WorkingFolder(const std::string& folder) {
  char cwd[4096];
  before_ = getcwd(cwd, sizeof(cwd)) ? cwd : "/";
  std::error_code ec;
  // A failure here is not checked on its own, as it shows up when chdir fails.
  fs::create_directories(folder, ec);
  entered_ = chdir(folder.c_str()) == 0;
  EXPECT_TRUE(entered_) << folder;
}

WorkingFolder::~WorkingFolder() { EXPECT_EQ(0, chdir(before_.c_str())) << before_; }

namespace {

// An unnamed temporary file, gone when closed.
struct TempFile {
  FILE* f = std::tmpfile();
  ~TempFile() {
    if (f) std::fclose(f);
  }
  std::string text() const {
    std::string s;
    if (!f) return s;
    // The child's descriptor shares its file offset with this one, so after the child has written,
    // the offset is at the end.
    std::rewind(f);
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) s.append(buf, n);
    return s;
  }
};

}  // namespace

ChildRun run_child(const std::vector<std::string>& args, const std::string& input) {
  ChildRun r;
  // Files, not pipes: the child may write any amount before it reads.
  TempFile in, out, err;
  if (!in.f || !out.f || !err.f || args.empty()) return r;
  std::fwrite(input.data(), 1, input.size(), in.f);
  // The child reads through the descriptor, not this buffer, so the input must reach the file and
  // the shared offset return to the start before the fork.
  std::fflush(in.f);
  std::rewind(in.f);
  std::vector<char*> argv;
  // execvp takes non-const pointers but leaves the strings alone; args outlives the call, so they
  // stay valid.
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child < 0) return r;
  if (child == 0) {
    dup2(fileno(in.f), 0);
    dup2(fileno(out.f), 1);
    dup2(fileno(err.f), 2);
    execvp(argv[0], argv.data());
    // Reached only if execvp fails; 127 is also the shell's code for a command not found. _exit
    // skips the exit handlers and stream buffers copied from the parent.
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  // A child that exits with 3 gives 3; one ended by a signal gives -1.
  r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = out.text();
  r.err = err.text();
  return r;
}

}  // namespace testenv
