// The shell folders over the XDG folders, and CreateDirectoryA's results.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/win32/win32.h"
#include "tests/support/testenv.h"

namespace {

namespace fs = std::filesystem;

// One setting of an XDG variable and the folder that should come of it. An empty value has a
// meaning of its own: the test then sets a relative path, which the XDG rules say to ignore.
struct FolderCase {
  const char* what;
  int csidl;
  const char* variable;  ///< set to `value`, or unset when `value` is null
  const char* value;     ///< relative to the test's home
  const char* expected;  ///< relative to the test's home
};

TEST(ShellFolders, MapOntoTheXdgFolders) {
  const FolderCase cases[] = {
      {"data home set", CSIDL_APPDATA, "XDG_DATA_HOME", "data", "data"},
      {"data home unset", CSIDL_APPDATA, "XDG_DATA_HOME", nullptr, ".local/share"},
      {"data home relative is ignored", CSIDL_APPDATA, "XDG_DATA_HOME", "", ".local/share"},
      {"documents set", CSIDL_PERSONAL, "XDG_DOCUMENTS_DIR", "Docs", "Docs"},
      {"documents set with a trailing slash", CSIDL_PERSONAL, "XDG_DOCUMENTS_DIR", "Docs/", "Docs"},
      {"documents unset", CSIDL_PERSONAL, "XDG_DOCUMENTS_DIR", nullptr, "Documents"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets its own home, so a folder made for one can't satisfy the next.
    testenv::ScopedEnv env;
    env.set(c.variable, "");
    if (!c.value)
      unsetenv(c.variable);
    else if (*c.value)
      env.set(c.variable, env.path(c.value));
    else
      env.set(c.variable, "relative/path");
    // Without CSIDL_FLAG_CREATE the call answers S_FALSE for a folder that is missing, so the
    // expected one is made beforehand.
    fs::create_directories(env.path(c.expected));
    char path[MAX_PATH];
    EXPECT_EQ(S_OK, SHGetFolderPathA(nullptr, c.csidl, nullptr, SHGFP_TYPE_CURRENT, path));
    EXPECT_EQ(env.path(c.expected), path);
  }
}

TEST(ShellFolders, CreateFlagMakesTheFolder) {
  testenv::ScopedEnv env;
  env.set("XDG_DATA_HOME", env.path("new/share"));
  // The junk shows that a call that finds no folder still writes an empty string to the buffer.
  char path[MAX_PATH] = "junk";
  EXPECT_EQ(S_FALSE, SHGetFolderPathA(nullptr, CSIDL_APPDATA, nullptr, 0, path));
  EXPECT_STREQ("", path);
  EXPECT_FALSE(fs::exists(env.path("new")));
  // The flag makes the whole path, new as well as share.
  EXPECT_EQ(S_OK, SHGetFolderPathA(nullptr, CSIDL_APPDATA | CSIDL_FLAG_CREATE, nullptr, 0, path));
  EXPECT_EQ(env.path("new/share"), path);
  EXPECT_TRUE(fs::is_directory(env.path("new/share")));

  // A file where the folder should be cannot become the folder.
  env.set("XDG_DOCUMENTS_DIR", env.path("file"));
  testenv::write_file(env.path("file"), "x");
  // path still holds the folder from the last success, so an empty string here shows that a
  // failure clears it.
  EXPECT_EQ(E_FAIL, SHGetFolderPathA(nullptr, CSIDL_PERSONAL | CSIDL_FLAG_CREATE, nullptr, 0, path));
  EXPECT_STREQ("", path);
}

TEST(ShellFolders, PathsThatDoNotFitOrUnknownFoldersAreRefused) {
  testenv::ScopedEnv env;
  // The last name alone is MAX_PATH letters long, so the path can't fit in the buffer whatever the
  // home is called.
  env.set("XDG_DOCUMENTS_DIR", env.path(std::string(MAX_PATH, 'd')));
  char path[MAX_PATH] = "junk";
  EXPECT_EQ(E_FAIL, SHGetFolderPathA(nullptr, CSIDL_PERSONAL | CSIDL_FLAG_CREATE, nullptr, 0, path));
  EXPECT_STREQ("", path);
  EXPECT_EQ(E_INVALIDARG, SHGetFolderPathA(nullptr, 0x0024 /* the Windows folder */, nullptr, 0, path));
}

// How the programs make their data folder: one level at a time, Win32 separators.
TEST(CreateDirectory, MakesOneLevelWithEitherSeparator) {
  testenv::ScopedEnv env;
  char base[MAX_PATH];
  ASSERT_EQ(S_OK, SHGetFolderPathA(nullptr, CSIDL_APPDATA | CSIDL_FLAG_CREATE, nullptr, 0, base));
  const std::string corvane = std::string(base) + "\\Corvane";
  // Cleared here so the later check shows that no successful call set an error.
  SetLastError(ERROR_SUCCESS);
  // Order matters: Corvane has to exist before Quarnel can be made below it. The path mixes the
  // slashes of base with added backslashes, and a trailing separator is accepted too.
  EXPECT_TRUE(CreateDirectoryA(corvane.c_str(), nullptr));
  EXPECT_TRUE(CreateDirectoryA((corvane + "\\Quarnel").c_str(), nullptr));
  EXPECT_TRUE(CreateDirectoryA((corvane + "/Other\\").c_str(), nullptr));
  EXPECT_EQ(static_cast<DWORD>(ERROR_SUCCESS), GetLastError());
  EXPECT_TRUE(fs::is_directory(env.path(".local/share/Corvane/Quarnel")));
  EXPECT_TRUE(fs::is_directory(env.path(".local/share/Corvane/Other")));
}

TEST(CreateDirectory, FailsWithTheWin32Codes) {
  testenv::ScopedEnv env;
  fs::create_directories(env.path("there"));
  testenv::write_file(env.path("file"), "x");
  struct {
    const char* what;
    std::string path;
    DWORD error;
  } const cases[] = {
      {"exists", env.path("there"), ERROR_ALREADY_EXISTS},
      {"exists, asked with backslashes", env.path("there") + "\\", ERROR_ALREADY_EXISTS},
      {"a file has the name", env.path("file"), ERROR_ALREADY_EXISTS},
      {"parent missing", env.path("missing\\child"), ERROR_PATH_NOT_FOUND},
      {"parent is a file", env.path("file\\child"), ERROR_PATH_NOT_FOUND},
      {"no name", "", ERROR_PATH_NOT_FOUND},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Reset for each case, so a code left by the one before can't pass for the right answer.
    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(CreateDirectoryA(c.path.c_str(), nullptr));
    EXPECT_EQ(c.error, GetLastError());
  }
  // CreateDirectoryA makes one level, so the failed missing\child must not leave missing behind.
  EXPECT_FALSE(fs::exists(env.path("missing")));
  SetLastError(ERROR_SUCCESS);
  // A null name gives the same code as an empty one.
  EXPECT_FALSE(CreateDirectoryA(nullptr, nullptr));
  EXPECT_EQ(static_cast<DWORD>(ERROR_PATH_NOT_FOUND), GetLastError());
}

}  // namespace
