// The registry over the current user's hive file: values of each type, the
// Win32 result codes, the file's form and what happens when it is bad.

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "platform/win32/win32.h"
#include "tests/support/testenv.h"

namespace {

namespace fs = std::filesystem;

// The helpers use this path by default and read_back() uses it without a choice, so a value a test
// wants to read back must be set under this key.
const char kKeyPath[] = "Software\\Corvane\\Quarnel";

// The bytes of a literal, its zeros included and the compiler's last one left out.
template <std::size_t N>
std::string bytes(const char (&text)[N]) {
  // The length is passed because a text may hold zeros: "QB_Pro\0" has N = 8, an explicit zero
  // plus the compiler's, and gives 7 bytes. The one-argument string constructor would stop at 6.
  return std::string(text, N - 1);
}

// googletest builds a new fixture for each test, so env_ and the hive path under it belong to one
// test. The helpers work on HKEY_CURRENT_USER: create() and set_sz() write, open() hands its
// status to the test, and read_back() checks what was stored.
class Registry : public ::testing::Test {
 protected:
  std::string hive_path() const { return env_.path(".config/registry/HKEY_CURRENT_USER.reg"); }

  // Opens the key if it is there already. The check is an EXPECT because ASSERT macros need a void
  // function; after a failure the test goes on with whatever the call left in key.
  HKEY create(const char* path = kKeyPath, REGSAM access = KEY_ALL_ACCESS) {
    HKEY key = nullptr;
    EXPECT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, path, 0, nullptr, REG_OPTION_NON_VOLATILE, access,
                                             nullptr, &key, nullptr));
    return key;
  }

  // Gives back the status without checking it, so tests can use it for opens that must fail. The
  // key is opened relative to HKEY_CURRENT_USER and the caller closes it.
  LSTATUS open(HKEY& key, const char* path = kKeyPath, REGSAM access = KEY_ALL_ACCESS) {
    return RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, access, &key);
  }

  // The size counts the terminating zero, as Win32 asks for REG_SZ: "QBES" is stored as 5 bytes.
  // That is why values read back are compared with a zero at the end.
  LSTATUS set_sz(HKEY key, const char* name, const std::string& text) {
    return RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                          static_cast<DWORD>(text.size() + 1));
  }

  // The value's bytes through a fresh handle, so they come from the file.
  std::string read_back(const char* name, DWORD* type = nullptr) {
    HKEY key = nullptr;
    EXPECT_EQ(ERROR_SUCCESS, open(key, kKeyPath, KEY_READ));
    // The first query has no buffer and only fetches the size; the second passes that size as the
    // room it has.
    DWORD size = 0;
    EXPECT_EQ(ERROR_SUCCESS, RegQueryValueExA(key, name, nullptr, type, nullptr, &size));
    // The extra byte keeps data() from being null for an empty value; a null buffer would turn the
    // second call into another size query.
    std::vector<BYTE> data(size + 1);
    EXPECT_EQ(ERROR_SUCCESS, RegQueryValueExA(key, name, nullptr, type, data.data(), &size));
    RegCloseKey(key);
    return std::string(reinterpret_cast<const char*>(data.data()), size);
  }

  testenv::ScopedEnv env_;
};

TEST_F(Registry, EveryTypeSurvivesTheFile) {
  const std::string dword = bytes("\x2a\x00\x00\x80");
  struct Case {
    const char* name;
    DWORD type;
    std::string data;
  } const cases[] = {
      {"Edition", REG_SZ, bytes("QB_Pro\0")},  // the usual terminated text
      // newlines, '=', quotes, backslashes, control bytes and UTF-8 inside a text
      {"Note", REG_SZ, bytes("a=b\nc\r\n\"q\" \\x41 \t\x01\x7f caf\xc3\xa9\0")},
      {"Empty", REG_SZ, bytes("\0")},                           // empty text
      {"Unterminated", REG_SZ, std::string("abc")},             // REG_SZ without its zero
      {"Zeros", REG_SZ, bytes("a\0b\0")},                       // a zero inside the text
      {"Count", REG_DWORD, dword},                              // high bit set
      {"Blob", REG_BINARY, bytes("\x00\xff\x10")},              // bytes of every kind
      {"NoBytes", REG_BINARY, std::string()},                   // empty binary
      {"List", REG_MULTI_SZ, bytes("a\0b\0\0")},                // a type kept as given
      {"Short", REG_DWORD, bytes("\x01")},                      // a DWORD of odd size
      {"", REG_SZ, bytes("default\0")},                         // the key's default value
      {"name=with \"quote\"\n", REG_BINARY, std::string("x")},  // a name needing escapes
  };
  HKEY key = create();
  for (const auto& c : cases) {
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueExA(key, c.name, 0, c.type, reinterpret_cast<const BYTE*>(c.data.data()),
                                            static_cast<DWORD>(c.data.size())));
  }
  EXPECT_EQ(ERROR_SUCCESS, RegCloseKey(key));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DWORD type = 0;
    EXPECT_EQ(c.data, read_back(c.name, &type));
    EXPECT_EQ(c.type, type);
  }
  // A person can read the settings in the file.
  const std::string text = testenv::read_file(hive_path());
  EXPECT_NE(std::string::npos, text.find("[Software\\Corvane\\Quarnel]\n\"Edition\"=sz:\"QB_Pro\"\n"));
  EXPECT_NE(std::string::npos, text.find("\"Count\"=dword:8000002a\n"));
}

TEST_F(Registry, CreateMakesParentsAndNamesMatchWhateverTheCase) {
  HKEY key = nullptr;
  DWORD disposition = 0;
  ASSERT_EQ(ERROR_SUCCESS,
            RegCreateKeyExA(HKEY_CURRENT_USER, kKeyPath, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, &disposition));
  EXPECT_EQ(REG_CREATED_NEW_KEY, disposition);
  ASSERT_EQ(ERROR_SUCCESS, set_sz(key, "Edition", "QBES"));
  RegCloseKey(key);

  HKEY parent = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, open(parent, "Software\\Corvane"));
  ASSERT_EQ(ERROR_SUCCESS,
            RegCreateKeyExA(parent, "QUARNEL", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, &disposition));
  EXPECT_EQ(REG_OPENED_EXISTING_KEY, disposition);
  char text[16] = {};
  DWORD size = sizeof text;
  EXPECT_EQ(ERROR_SUCCESS, RegQueryValueExA(key, "EDITION", nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size));
  EXPECT_STREQ("QBES", text);
  RegCloseKey(key);
  RegCloseKey(parent);
  // The key keeps the case it was made with.
  EXPECT_NE(std::string::npos, testenv::read_file(hive_path()).find("[Software\\Corvane\\Quarnel]"));
}

TEST_F(Registry, MissingKeysAndValuesGiveFileNotFound) {
  // A value that is not null shows that a failed open resets the handle.
  HKEY key = reinterpret_cast<HKEY>(1);
  EXPECT_EQ(ERROR_FILE_NOT_FOUND, open(key));
  EXPECT_EQ(nullptr, key);
  EXPECT_FALSE(fs::exists(hive_path()));  // reading writes nothing

  // From here the key itself exists, and the same code must come for a missing value or subkey,
  // whether it is queried, opened or deleted.
  key = create();
  DWORD size = 0;
  EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegQueryValueExA(key, "InstallDate", nullptr, nullptr, nullptr, &size));
  EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegDeleteValueA(key, "InstallDate"));
  HKEY sub = nullptr;
  EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegOpenKeyExA(key, "Missing", 0, KEY_READ, &sub));
  EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegDeleteKeyA(key, "Missing"));
  RegCloseKey(key);
}

TEST_F(Registry, QueryReportsTheSizeWhenTheBufferIsMissingOrSmall) {
  HKEY key = create();
  ASSERT_EQ(ERROR_SUCCESS, set_sz(key, "Edition", "QB_Premier"));  // 11 bytes
  struct Case {
    const char* what;
    bool with_buffer;
    DWORD given;
    LSTATUS status;
  } const cases[] = {
      {"no buffer asks for the size", false, 0, ERROR_SUCCESS},
      {"one byte short", true, 10, ERROR_MORE_DATA},
      {"no room at all", true, 0, ERROR_MORE_DATA},
      {"exact fit", true, 11, ERROR_SUCCESS},
      {"room to spare", true, 2048, ERROR_SUCCESS},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<BYTE> buffer(2048, 'x');
    // size goes in as the room available and comes out as 11 in every case, even when the buffer
    // is too small, so a caller can allocate and ask again.
    DWORD size = c.given, type = 0;
    EXPECT_EQ(c.status,
              RegQueryValueExA(key, "Edition", nullptr, &type, c.with_buffer ? buffer.data() : nullptr, &size));
    EXPECT_EQ(11u, size);
    EXPECT_EQ(static_cast<DWORD>(REG_SZ), type);
    if (c.status == ERROR_SUCCESS && c.with_buffer) {
      EXPECT_STREQ("QB_Premier", reinterpret_cast<const char*>(buffer.data()));
    }
  }
  DWORD type = 0;
  // Asking for the type alone needs no size, but a buffer without a size is refused, since the
  // call could not know how much fits.
  EXPECT_EQ(ERROR_SUCCESS, RegQueryValueExA(key, "Edition", nullptr, &type, nullptr, nullptr));
  BYTE byte = 0;
  EXPECT_EQ(ERROR_INVALID_PARAMETER, RegQueryValueExA(key, "Edition", nullptr, &type, &byte, nullptr));
  RegCloseKey(key);
}

TEST_F(Registry, HandlesAndRightsAreChecked) {
  HKEY key = create();
  ASSERT_EQ(ERROR_SUCCESS, set_sz(key, "Edition", "QB_Pro"));
  RegCloseKey(key);
  // key still holds the old handle value after closing; closing, setting and querying through it
  // must each be refused.
  EXPECT_EQ(ERROR_INVALID_HANDLE, RegCloseKey(key));
  EXPECT_EQ(ERROR_INVALID_HANDLE, set_sz(key, "Edition", "QBES"));
  DWORD size = 0;
  EXPECT_EQ(ERROR_INVALID_HANDLE, RegQueryValueExA(key, "Edition", nullptr, nullptr, nullptr, &size));
  HKEY other = nullptr;
  EXPECT_EQ(ERROR_INVALID_HANDLE, RegOpenKeyExA(HKEY_CLASSES_ROOT, "Software", 0, KEY_READ, &other));

  HKEY reader = nullptr, writer = nullptr, sub = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, open(reader, kKeyPath, KEY_READ));
  // Rights are those asked for at opening, not those of the file: KEY_READ forbids setting,
  // deleting and making subkeys, and KEY_WRITE forbids querying.
  EXPECT_EQ(ERROR_ACCESS_DENIED, set_sz(reader, "Edition", "QBES"));
  EXPECT_EQ(ERROR_ACCESS_DENIED, RegDeleteValueA(reader, "Edition"));
  EXPECT_EQ(ERROR_ACCESS_DENIED, RegCreateKeyExA(reader, "Sub", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub, nullptr));
  ASSERT_EQ(ERROR_SUCCESS, open(writer, kKeyPath, KEY_WRITE));
  EXPECT_EQ(ERROR_ACCESS_DENIED, RegQueryValueExA(writer, "Edition", nullptr, nullptr, nullptr, &size));
  RegCloseKey(reader);
  RegCloseKey(writer);
  EXPECT_EQ("QB_Pro", read_back("Edition").substr(0, 6));

  // The machine's hive is none of an ordinary user's business.
  EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software", 0, KEY_READ, &other));
  EXPECT_EQ(ERROR_ACCESS_DENIED, RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Corvane", 0, nullptr, 0, KEY_ALL_ACCESS,
                                                 nullptr, &other, nullptr));
}

TEST_F(Registry, DeletedKeysAndValuesAreGone) {
  HKEY key = create();
  ASSERT_EQ(ERROR_SUCCESS, set_sz(key, "Edition", "QBES"));
  ASSERT_EQ(ERROR_SUCCESS, RegDeleteValueA(key, "edition"));
  DWORD size = 0;
  EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegQueryValueExA(key, "Edition", nullptr, nullptr, nullptr, &size));

  HKEY corvane = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, open(corvane, "Software\\Corvane"));
  // Order matters: the parent can't be deleted while Quarnel is below it, so the first call is
  // refused and leaves both keys in place.
  EXPECT_EQ(ERROR_ACCESS_DENIED, RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Corvane"));  // has a subkey
  EXPECT_EQ(ERROR_SUCCESS, RegDeleteKeyA(corvane, "Quarnel"));
  EXPECT_EQ(ERROR_KEY_DELETED, set_sz(key, "Edition", "QBES"));  // its handle outlived it
  // A handle to a deleted key still has to be closed, and closing it succeeds.
  EXPECT_EQ(ERROR_SUCCESS, RegCloseKey(key));
  HKEY again = nullptr;
  EXPECT_EQ(ERROR_FILE_NOT_FOUND, open(again));
  EXPECT_EQ(ERROR_SUCCESS, open(again, "Software\\Corvane"));  // the parent stays
  RegCloseKey(again);
  RegCloseKey(corvane);
}

TEST_F(Registry, BadPathsAreRefused) {
  HKEY key = nullptr;
  // In memory these are \Software, Software\\Corvane and Software\\, each with an empty name in
  // it: at the start, in the middle and at the end.
  const char* const paths[] = {"\\Software", "Software\\\\Corvane", "Software\\\\"};
  for (const char* path : paths) {
    SCOPED_TRACE(path);
    EXPECT_EQ(ERROR_BAD_PATHNAME,
              RegCreateKeyExA(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr));
  }
  EXPECT_EQ(ERROR_INVALID_PARAMETER, RegCreateKeyExA(HKEY_CURRENT_USER, kKeyPath, 0, nullptr, REG_OPTION_VOLATILE,
                                                     KEY_ALL_ACCESS, nullptr, &key, nullptr));
  EXPECT_FALSE(fs::exists(hive_path()));
  // Odd but legal names: '%', brackets, '=' and a line break.
  const char odd[] = "Software\\100% [x]=y\nz";
  // Brackets and line breaks also delimit key lines in the hive, so the name must survive being
  // written and read again for the second open to find it.
  key = create(odd);
  ASSERT_EQ(ERROR_SUCCESS, set_sz(key, "v", "w"));
  RegCloseKey(key);
  ASSERT_EQ(ERROR_SUCCESS, open(key, odd));
  RegCloseKey(key);
}

// A hive written by hand is read as a person would read it.
TEST_F(Registry, HandWrittenFileIsRead) {
  fs::create_directories(env_.path(".config/registry"));
  // The text mixes both line endings, blanks round a key line, a comment, a blank line and upper
  // case in a key name. [] stands for HKEY_CURRENT_USER itself.
  testenv::write_file(hive_path(), "; my settings\r\n"
                                   "[]\n"
                                   "\"Top\"=binary:74\n"
                                   "\r\n"
                                   "  [SOFTWARE\\Corvane\\Quarnel]  \r\n"
                                   "\"Edition\"=sz:\"QB_Premier\"\r\n"
                                   "\"InstallDate\"=sz:\"2024-01-31\"\n");
  DWORD type = 0;
  // The file has no zero after QB_Premier; sz: adds it on reading, which makes 11 bytes.
  EXPECT_EQ(bytes("QB_Premier\0"), read_back("Edition", &type));
  EXPECT_EQ(bytes("2024-01-31\0"), read_back("InstallDate"));
  HKEY key = nullptr;
  EXPECT_EQ(ERROR_SUCCESS, open(key, "Software\\Corvane"));  // a parent left out
  RegCloseKey(key);
  char top[4] = {};
  DWORD size = sizeof top;
  EXPECT_EQ(ERROR_SUCCESS,
            RegQueryValueExA(HKEY_CURRENT_USER, "Top", nullptr, &type, reinterpret_cast<BYTE*>(top), &size));
  // The hex pair 74 is the single byte 't', and binary data gets no terminator, so the size is 1.
  EXPECT_EQ(1u, size);
  EXPECT_EQ('t', top[0]);
}

TEST_F(Registry, CorruptFileIsAnErrorAndLeftAlone) {
  const char* const texts[] = {
      "[Software]\n\"a\"=qword:01\n",      // unknown form
      "[Software]\n\"a\"=sz:\"\\q\"\n",    // unknown escape
      "\"a\"=sz:\"b\"\n",                  // a value outside any key
      "[Software]\n\"a=sz:\"b\n",          // unterminated name
      "[Software]\n\"a\"=dword:2a\n",      // a DWORD needs 8 digits
      "[Software]\n\"a\"=binary:0,12\n",   // odd hex digits
      "[Software\\\\Corvane]\n",           // an empty key name
      "[Software\n",                       // unclosed key line
      "Software=1\n",                      // not a hive at all
      "[Software]\n\"a\"=sz:\"b\"tail\n",  // text after the value
  };
  fs::create_directories(env_.path(".config/registry"));
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    testenv::write_file(hive_path(), text);
    HKEY key = nullptr;
    // Opening, creating and setting must each report the damage, because a write that took the
    // file for empty would replace settings a person could still repair.
    EXPECT_EQ(ERROR_BADDB, open(key, "Software", KEY_ALL_ACCESS));
    EXPECT_EQ(ERROR_BADDB,
              RegCreateKeyExA(HKEY_CURRENT_USER, kKeyPath, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr));
    EXPECT_EQ(ERROR_BADDB, set_sz(HKEY_CURRENT_USER, "Edition", "QBES"));
    EXPECT_EQ(text, testenv::read_file(hive_path()));
  }
}

// The old file stays whole whatever happens before the new one is renamed
// over it, and a temporary file a crash left behind is never read.
TEST_F(Registry, FailedOrInterruptedWriteKeepsTheOldFile) {
  HKEY key = create();
  ASSERT_EQ(ERROR_SUCCESS, set_sz(key, "Edition", "QB_Pro"));
  RegCloseKey(key);
  const std::string before = testenv::read_file(hive_path());
  const std::string leftover = hive_path() + ".a1b2c3";
  // The leftover holds a different edition, so the next read tells which of the two files was
  // used.
  testenv::write_file(leftover, "[Software\\Corvane\\Quarnel]\n\"Edition\"=sz:\"QBES\"\n");
  EXPECT_EQ(bytes("QB_Pro\0"), read_back("Edition"));

  // A write that cannot finish: files may not grow past a few bytes.
  const pid_t child = fork();
  ASSERT_NE(-1, child);
  // The limit applies to a whole process and can't be raised again without privilege once the hard
  // limit is lowered, so the child takes it and the test process keeps its own.
  if (child == 0) {
    // By default SIGXFSZ kills the process at the limit; ignored, the write fails with EFBIG and
    // the registry code has to handle it.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{16, 16};
    setrlimit(RLIMIT_FSIZE, &limit);
    HKEY k = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kKeyPath, 0, KEY_ALL_ACCESS, &k) != ERROR_SUCCESS) _exit(2);
    const std::string big(4096, 'x');
    const LSTATUS status = RegSetValueExA(k, "Edition", 0, REG_SZ, reinterpret_cast<const BYTE*>(big.c_str()), 4097);
    // _exit skips googletest's and the fixture's cleanup, which belong to the parent. Exit 0 means
    // the failure was reported, 1 that the write claimed success, 2 that the open failed.
    _exit(status == ERROR_SUCCESS ? 1 : 0);
  }
  int wstatus = 0;
  ASSERT_EQ(child, waitpid(child, &wstatus, 0));
  ASSERT_TRUE(WIFEXITED(wstatus));
  EXPECT_EQ(0, WEXITSTATUS(wstatus));  // the write was reported as failed
  EXPECT_EQ(before, testenv::read_file(hive_path()));
  std::vector<std::string> files;
  for (const auto& entry : fs::directory_iterator(env_.path(".config/registry")))
    files.push_back(entry.path().filename().string());
  std::sort(files.begin(), files.end());
  // The lock file stays beside the hive, and the older leftover is neither used nor removed.
  const std::vector<std::string> expected = {"HKEY_CURRENT_USER.reg", "HKEY_CURRENT_USER.reg.a1b2c3",
                                             "HKEY_CURRENT_USER.reg.lock"};
  EXPECT_EQ(expected, files);  // the failed write left no file of its own
}

// Programs writing at the same time each find their writes in the file.
TEST_F(Registry, WritersAtOnceLoseNothing) {
  // The children open the key and don't create it, so it has to exist before the first fork.
  create();
  const int kWriters = 4, kValues = 20;
  pid_t children[kWriters];
  for (int w = 0; w < kWriters; ++w) {
    children[w] = fork();
    ASSERT_NE(-1, children[w]);
    if (children[w] == 0) {
      // Each child opens its own handle after the fork, and its 20 sets run against those of the
      // other three writers.
      HKEY k = nullptr;
      if (RegOpenKeyExA(HKEY_CURRENT_USER, kKeyPath, 0, KEY_ALL_ACCESS, &k) != ERROR_SUCCESS) _exit(2);
      for (int v = 0; v < kValues; ++v) {
        // Names such as w2v13 are unique over all 80 writes, and the value repeats the name, so a
        // lost or swapped write can be told from the others.
        const std::string name = "w" + std::to_string(w) + "v" + std::to_string(v);
        if (set_sz(k, name.c_str(), name) != ERROR_SUCCESS) _exit(1);
      }
      _exit(0);
    }
  }
  for (pid_t child : children) {
    int wstatus = 0;
    // All writers must be done before anything is read back.
    ASSERT_EQ(child, waitpid(child, &wstatus, 0));
    EXPECT_TRUE(WIFEXITED(wstatus) && WEXITSTATUS(wstatus) == 0);
  }
  for (int w = 0; w < kWriters; ++w) {
    for (int v = 0; v < kValues; ++v) {
      const std::string name = "w" + std::to_string(w) + "v" + std::to_string(v);
      SCOPED_TRACE(name);
      EXPECT_EQ(name + '\0', read_back(name.c_str()));
    }
  }
}

}  // namespace
