// CFile's open modes and sharing, and the class library's file error texts.

#include <gtest/gtest.h>

#include <string>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/afx/afx.h"
#include "tests/support/testenv.h"

namespace {

// Exercises CFile on real files: what the open flags do to old contents, which second opens are
// refused within one process and between two, and which cause a failed call reports. The fixture's
// tests build their paths through a ScopedEnv, and many run a table of cases through one loop.
// Failures arrive in two ways: Open returns FALSE and fills the CFileException handed to it, while
// the opening constructor, Read, Write, Seek, Remove and Rename throw a pointer that the catching
// test must end with Delete. The last two tests touch no file and check the message texts and the
// mapping of platform codes to causes.
const UINT kWriteNoShare = CFile::modeCreate | CFile::modeNoTruncate | CFile::modeWrite | CFile::shareExclusive;

// max is handed on apart from the buffer, so a caller must not pass more than 512. The result is
// read up to the NUL that GetErrorMessage writes.
std::string message_of(const CFileException& e, UINT max = 512) {
  char buf[512];
  EXPECT_TRUE(e.GetErrorMessage(buf, max));
  return buf;
}

// Writes the bytes without the ending NUL, so a file read back compares equal to the same text.
void write_text(CFile& f, const std::string& s) { f.Write(s.data(), static_cast<UINT>(s.size())); }

class CFileTest : public ::testing::Test {
 protected:
  std::string path(const std::string& name) const { return env_.path(name); }
  // GoogleTest builds a new fixture object for each test, so no two tests share this environment
  // object.
  testenv::ScopedEnv env_;
};

TEST_F(CFileTest, CreateTruncatesAndNoTruncateOverwritesFromTheStart) {
  const std::string p = path("report.csv");
  testenv::write_file(p, "old text that is long");
  struct {
    UINT flags;
    const char* after;  // the file after writing "new" at the start
  } const cases[] = {
      {CFile::modeCreate | CFile::modeWrite, "new"},
      {CFile::modeCreate | CFile::modeNoTruncate | CFile::modeWrite, "new text that is long"},
      {CFile::modeWrite, "new text that is long"},  // no create: the file must exist, kept as is
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.after);
    // Each case needs the long text back, since the one before changed it. "new" covers the 3
    // bytes of "old"; whether the other 18 bytes survive tells truncating from keeping.
    testenv::write_file(p, "old text that is long");
    CFile f;
    ASSERT_TRUE(f.Open(p.c_str(), c.flags));
    write_text(f, "new");
    f.Close();
    EXPECT_EQ(c.after, testenv::read_file(p));
  }
}

// Handed an exception object, Open fills it instead of throwing. A missing name in an existing
// folder is fileNotFound, but a missing folder on the way is badPath even with modeCreate, because
// creating makes the file and not its folders.
TEST_F(CFileTest, OpenFailuresNameTheFileAndTheCause) {
  struct {
    std::string name;
    UINT flags;
    int cause;
    const char* text;
  } const cases[] = {
      {path("missing.txt"), CFile::modeRead, CFileException::fileNotFound, "%s was not found."},
      {path("no/such/folder/x.txt"), CFile::modeCreate | CFile::modeWrite, CFileException::badPath,
       "%s contains an incorrect path."},
      {path(""), CFile::modeRead, CFileException::accessDenied, "Access to %s was denied."},  // a folder
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CFile f;
    CFileException e;
    EXPECT_FALSE(f.Open(c.name.c_str(), c.flags, &e));
    EXPECT_FALSE(f.IsOpen());
    EXPECT_EQ(c.cause, e.m_cause);
    // The format's single %s takes the path exactly as it was given to Open, so the message must
    // repeat that spelling.
    CString want;
    want.Format(c.text, c.name.c_str());
    EXPECT_EQ(want.str(), message_of(e));
  }
}

// A second open of a file held without sharing must fail before it can
// empty the file, and say which file.
TEST_F(CFileTest, ShareExclusiveRefusesASecondOpenAndKeepsTheContents) {
  const std::string p = path("activity.txt");
  CFile first;
  ASSERT_TRUE(first.Open(p.c_str(), kWriteNoShare));
  write_text(first, "line 1\n");
  CFile second;
  CFileException e;
  // This open denies nothing itself, so the refusal comes from the exclusive mode of the first.
  // Without modeNoTruncate it would empty the file if it got through, which the read below would
  // show.
  EXPECT_FALSE(second.Open(p.c_str(), CFile::modeCreate | CFile::modeWrite | CFile::shareDenyNone, &e));
  EXPECT_EQ(CFileException::sharingViolation, e.m_cause);
  EXPECT_EQ(32, e.m_lOsError);  // ERROR_SHARING_VIOLATION
  EXPECT_EQ("A sharing violation occurred while accessing " + p + ".", message_of(e));
  // Read while the first file is still open: testenv::read_file is not held back by its exclusive
  // mode, and the written line is already visible before a Flush or Close.
  EXPECT_EQ("line 1\n", testenv::read_file(p));
  try {
    CFile::Remove(p.c_str());  // an open file cannot be deleted
    ADD_FAILURE() << "removed an open file";
  } catch (CFileException* ex) {
    EXPECT_EQ(CFileException::sharingViolation, ex->m_cause);
    // The exception comes as a pointer that the catcher owns; without Delete it would leak.
    ex->Delete();
  }
  first.Close();
  // Closing the first file gives up its hold, and the refused object can be opened again without
  // being rebuilt.
  EXPECT_TRUE(second.Open(p.c_str(), kWriteNoShare));
}

// The check runs both ways: the second open's access must be allowed by the first one's sharing,
// and the first one's access by the second's. So a deny-write after a writer is refused although
// the writer itself denied nothing.
TEST_F(CFileTest, SharingModesFollowThePlatformRules) {
  const std::string p = path("shared.bin");
  testenv::write_file(p, "x");
  const UINT R = CFile::modeRead, W = CFile::modeWrite;
  struct {
    UINT first, second;
    bool second_opens;
    const char* why;
  } const cases[] = {
      {R | CFile::shareDenyNone, R | CFile::shareDenyNone, true, "both share everything"},
      {R | CFile::shareDenyWrite, R | CFile::shareDenyWrite, true, "two readers that deny writing"},
      {R | CFile::shareDenyWrite, W | CFile::shareDenyNone, false, "a writer after a deny-write"},
      {W | CFile::shareDenyNone, R | CFile::shareDenyWrite, false, "a deny-write after a writer"},
      {R | CFile::shareDenyRead, R | CFile::shareDenyNone, false, "a reader after a deny-read"},
      {R | CFile::shareExclusive, R | CFile::shareDenyNone, false, "anything after exclusive"},
      {R | CFile::shareDenyNone, R | CFile::shareExclusive, false, "exclusive after any open"},
      {R | CFile::shareCompat, R | CFile::shareDenyNone, false, "compat counts as exclusive"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // Declared inside the loop so that both are destroyed, and thereby closed, before the next
    // case. A reader left over from an earlier case would make the first open of the deny-read
    // case fail.
    CFile a, b;
    ASSERT_TRUE(a.Open(p.c_str(), c.first));
    EXPECT_EQ(c.second_opens, b.Open(p.c_str(), c.second) != FALSE);
  }
}

// The other process holds the file; this one's own table of open files knows
// nothing of it, so only the lock can refuse the open.
TEST_F(CFileTest, ExclusiveOpenExcludesAnotherProcess) {
  const std::string p = path("company.lock");
  // Two pipes made before the fork, so both processes share them: ready carries the child's
  // one-byte result to the parent, done tells the child that it may end.
  int ready[2], done[2];
  ASSERT_EQ(0, ::pipe(ready));
  ASSERT_EQ(0, ::pipe(done));
  pid_t child = fork();
  ASSERT_NE(-1, child);
  if (child == 0) {
    CFile held;
    char c = held.Open(p.c_str(), kWriteNoShare) ? 'y' : 'n';
    // The read blocks until the parent writes to done, which keeps the file held while the parent
    // tries its own open.
    if (::write(ready[1], &c, 1) != 1 || ::read(done[0], &c, 1) < 0) _exit(2);
    // _exit skips destructors and exit handlers, so the child does not tear down the fixture's
    // environment or finish the test run a second time. The file is let go by the end of the
    // process, not by a Close.
    _exit(0);
  }
  char c = 0;
  // Waits until the child has tried its open; without this the parent could get to the file first.
  ASSERT_EQ(1, ::read(ready[0], &c, 1));
  ASSERT_EQ('y', c);
  CFile other;
  CFileException e;
  EXPECT_FALSE(other.Open(p.c_str(), kWriteNoShare, &e));
  EXPECT_EQ(CFileException::sharingViolation, e.m_cause);
  EXPECT_EQ(1, ::write(done[1], "x", 1));
  int status = 0;
  // Once waitpid returns, the child has ended and its lock is gone, which the last open below
  // depends on.
  ASSERT_EQ(child, waitpid(child, &status, 0));
  for (int fd : {ready[0], ready[1], done[0], done[1]}) ::close(fd);
  EXPECT_TRUE(other.Open(p.c_str(), kWriteNoShare));  // the holder is gone
}

TEST_F(CFileTest, BackslashPathsReachTheSameFile) {
  ASSERT_EQ(0, ::mkdir(path("Corvane").c_str(), 0700));
  // The root keeps its own form and the rest uses backslashes. GetFileName must split at the last
  // backslash, while GetFilePath must give back this spelling unconverted.
  const std::string windows_style = env_.root() + "\\Corvane\\qbevent.log";
  CFile f(windows_style.c_str(), CFile::modeCreate | CFile::modeWrite);
  write_text(f, "ok");
  EXPECT_STREQ("qbevent.log", f.GetFileName());
  EXPECT_EQ(windows_style, f.GetFilePath().str());
  f.Close();
  // Found through the slash form, the file proves that the backslashes were taken as separators
  // and not as part of one long file name.
  EXPECT_EQ("ok", testenv::read_file(path("Corvane/qbevent.log")));
  CFile::Rename(windows_style.c_str(), (env_.root() + "\\Corvane\\old.log").c_str());
  EXPECT_EQ("ok", testenv::read_file(path("Corvane/old.log")));
  CFile::Remove((env_.root() + "\\Corvane\\old.log").c_str());
  EXPECT_EQ(-1, ::access(path("Corvane/old.log").c_str(), F_OK));
}

TEST_F(CFileTest, ReadWriteSeekAndLength) {
  const std::string p = path("data.bin");
  CFile f(p.c_str(), CFile::modeCreate | CFile::modeReadWrite);
  write_text(f, "0123456789");
  EXPECT_EQ(10u, f.GetLength());
  EXPECT_EQ(4u, f.Seek(4, CFile::begin));
  // Zeroed because Read adds no NUL: the three bytes read below are then followed by one, as the
  // text comparison needs.
  char buf[8] = {};
  EXPECT_EQ(3u, f.Read(buf, 3));
  EXPECT_STREQ("456", buf);
  // Reading 3 bytes from position 4 left it at 7, so 2 further is 9, the last of the ten bytes. Of
  // the 8 asked for next, one comes, and then 0 without an exception.
  EXPECT_EQ(9u, f.Seek(2, CFile::current));
  EXPECT_EQ(1u, f.Read(buf, 8));  // short read at the end
  EXPECT_EQ(0u, f.Read(buf, 8));
  EXPECT_EQ(10u, f.SeekToEnd());
  f.SetLength(5);
  EXPECT_EQ(5u, f.GetLength());
  try {
    f.Seek(-1, CFile::begin);
    ADD_FAILURE() << "seek before the start";
  } catch (CFileException* e) {
    EXPECT_EQ(CFileException::badSeek, e->m_cause);
    e->Delete();
  }
  f.Flush();
}

// Every operation on a file that is not open, or opened the other way,
// fails as the platform fails it rather than crashing or pretending.
TEST_F(CFileTest, MisusedFilesThrowTheirCause) {
  const std::string p = path("w.txt");
  CFile closed;
  CFile write_only(p.c_str(), CFile::modeCreate | CFile::modeWrite);
  char buf[4];
  struct {
    const char* why;
    // Lambdas without captures convert to this plain function pointer, so the file and the buffer
    // must come in as arguments.
    void (*op)(CFile&, char*);
    CFile* file;
    int cause;
  } const cases[] = {
      {"write to a closed file", [](CFile& f, char*) { f.Write("x", 1); }, &closed, CFileException::invalidFile},
      {"read a closed file", [](CFile& f, char* b) { f.Read(b, 1); }, &closed, CFileException::invalidFile},
      {"length of a closed file", [](CFile& f, char*) { f.GetLength(); }, &closed, CFileException::invalidFile},
      {"read a write-only file", [](CFile& f, char* b) { f.Read(b, 1); }, &write_only, CFileException::accessDenied},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    try {
      c.op(*c.file, buf);
      ADD_FAILURE() << "no exception";
    } catch (CFileException* e) {
      EXPECT_EQ(c.cause, e->m_cause);
      e->Delete();
    }
  }
  closed.Close();  // closing what is not open does nothing
  try {
    // A constructor has no result to return, so the failed open is thrown, with the name kept in
    // the exception.
    CFile missing(path("none.txt").c_str(), CFile::modeRead);
    ADD_FAILURE() << "opened a missing file";
  } catch (CFileException* e) {
    EXPECT_EQ(CFileException::fileNotFound, e->m_cause);
    EXPECT_EQ(path("none.txt"), e->m_strFileName.str());
    e->Delete();
  }
}

TEST_F(CFileTest, RemoveAndRenameReportWhatWentWrong) {
  const std::string a = path("a.txt"), b = path("b.txt");
  testenv::write_file(a, "a");
  testenv::write_file(b, "b");
  struct {
    const char* why;
    void (*op)(const std::string&, const std::string&);
    int cause;
  } const cases[] = {
      {"remove a missing file", [](const std::string& x, const std::string&) { CFile::Remove((x + ".gone").c_str()); },
       CFileException::fileNotFound},
      {"rename onto an existing file",
       [](const std::string& x, const std::string& y) { CFile::Rename(x.c_str(), y.c_str()); },
       CFileException::accessDenied},
      {"rename a missing file",
       [](const std::string& x, const std::string& y) { CFile::Rename((x + ".gone").c_str(), (y + ".new").c_str()); },
       CFileException::fileNotFound},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    try {
      c.op(a, b);
      ADD_FAILURE() << "no exception";
    } catch (CFileException* e) {
      EXPECT_EQ(c.cause, e->m_cause);
      e->Delete();
    }
  }
  EXPECT_EQ("b", testenv::read_file(b));  // the refused rename left both files alone
}

TEST(CFileException, TextsNameTheFileForEveryCause) {
  struct {
    int cause;
    const char* text;
  } const cases[] = {
      {CFileException::none, "No error occurred."},
      {CFileException::genericException, "An unknown error occurred while accessing C:\\r.csv."},
      {CFileException::fileNotFound, "C:\\r.csv was not found."},
      {CFileException::badPath, "C:\\r.csv contains an incorrect path."},
      {CFileException::tooManyOpenFiles, "C:\\r.csv could not be opened because there are too many open files."},
      {CFileException::accessDenied, "Access to C:\\r.csv was denied."},
      {CFileException::invalidFile, "An incorrect file handle was associated with C:\\r.csv."},
      {CFileException::removeCurrentDir, "C:\\r.csv could not be removed because it is the current directory."},
      {CFileException::directoryFull, "C:\\r.csv could not be created because the directory is full."},
      {CFileException::badSeek, "Seek failed on C:\\r.csv"},
      {CFileException::hardIO, "A hardware I/O error was reported while accessing C:\\r.csv."},
      {CFileException::sharingViolation, "A sharing violation occurred while accessing C:\\r.csv."},
      {CFileException::lockViolation, "A locking violation occurred while accessing C:\\r.csv."},
      {CFileException::diskFull, "Disk full while accessing C:\\r.csv."},
      {CFileException::endOfFile, "An attempt was made to access C:\\r.csv past its end."},
      {99, "An unknown error occurred while accessing C:\\r.csv."},  // outside the list
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cause);
    // The cause alone picks the text: the platform code, here -1, shows in none of them. The
    // comparison is exact, down to the badSeek text that ends without a full stop.
    CFileException e(c.cause, -1, "C:\\r.csv");
    EXPECT_EQ(c.text, message_of(e));
  }
  CFileException unnamed(CFileException::accessDenied);
  EXPECT_EQ("Access to an unnamed file was denied.", message_of(unnamed));
  // Cut to the buffer, always terminated.
  CFileException e(CFileException::accessDenied, 5, std::string(300, 'p').c_str());
  char buf[255];
  EXPECT_TRUE(e.GetErrorMessage(buf, sizeof buf));
  // The 300-character name makes the text longer than the 255-byte buffer, so 254 characters and
  // the NUL remain, and the cut still counts as success. A null buffer, below, does not.
  EXPECT_EQ(254u, std::string(buf).size());
  EXPECT_FALSE(e.GetErrorMessage(nullptr, 10));
}

TEST(CFileException, PlatformCodesMapToCauses) {
  struct {
    LONG os_error;
    int cause;
  } const cases[] = {
      {2, CFileException::fileNotFound},
      {3, CFileException::badPath},
      {4, CFileException::tooManyOpenFiles},
      {5, CFileException::accessDenied},
      {32, CFileException::sharingViolation},
      {33, CFileException::lockViolation},
      {112, CFileException::diskFull},
      {183, CFileException::accessDenied},
      {0, CFileException::none},
      {12345, CFileException::genericException},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.os_error);
    EXPECT_EQ(c.cause, CFileException::OsErrorToException(c.os_error));
  }
}

}  // namespace
