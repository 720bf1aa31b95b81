// The valuation program's two settings under the current user's key.
#include "Quarnel/registry.h"

#include "tests/support/testenv.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Writes raw bytes under the program's key, as another program might.
void write_raw(const char* name, const std::string& bytes) {
  HKEY key = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Corvane\\Quarnel", 0, nullptr, 0,
                                           KEY_ALL_ACCESS, nullptr, &key, nullptr));
  // The size is exactly bytes.size(), with no zero added, so each caller decides whether the
  // stored text is terminated. A second call overwrites the value, since RegCreateKeyExA opens a
  // key that already exists.
  ASSERT_EQ(ERROR_SUCCESS, RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(bytes.data()),
                                          static_cast<DWORD>(bytes.size())));
  RegCloseKey(key);
}

TEST(QuarnelRegistry, MissingKeyReadsAsEmptyAndTheFirstWriteCreatesIt) {
  testenv::ScopedEnv env;
  EXPECT_EQ(CString(""), GetRegValue("Edition"));
  EXPECT_EQ(nullptr, GetRegDate("InstallDate"));
  // GetRegValue gives the empty text both for a missing value and for a stored empty one;
  // RegValueExists tells the two apart.
  EXPECT_FALSE(RegValueExists(HKEY_CURRENT_USER, "Software\\Corvane\\Quarnel", "Edition"));

  EXPECT_EQ(ERROR_SUCCESS, SetRegValue("Edition", "QB_Premier"));
  EXPECT_EQ(CString("QB_Premier"), GetRegValue("Edition"));
  EXPECT_TRUE(RegValueExists(HKEY_CURRENT_USER, "Software\\Corvane\\Quarnel", "Edition"));

  // Stored as REG_SZ with its terminating zero, under the maker's key.
  HKEY key = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Corvane", 0, KEY_READ, &key));
  RegCloseKey(key);
  ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Corvane\\Quarnel", 0, KEY_READ, &key));
  char data[32] = {};
  // size goes in as the capacity of data, 32, and comes back as the number of bytes stored.
  DWORD type = 0, size = sizeof(data);
  ASSERT_EQ(ERROR_SUCCESS, RegQueryValueExA(key, "Edition", nullptr, &type, reinterpret_cast<BYTE*>(data), &size));
  RegCloseKey(key);
  EXPECT_EQ(static_cast<DWORD>(REG_SZ), type);
  // "QB_Premier" has 10 characters; the terminating zero is the 11th byte.
  EXPECT_EQ(11u, size);
}

TEST(QuarnelRegistry, ValuesReadUpToTheirFirstZeroAndOnlyWhenTheyFit) {
  testenv::ScopedEnv env;
  struct Case {
    const char* what;
    // A std::string can carry inner zeros, but only when built with a length: "QB_Pro\0junk" is 6
    // + 1 + 4 = 11 bytes, and without the 11 the text would stop after "QB_Pro".
    std::string stored;
    std::string read;
  } const cases[] = {
      {"without a terminating zero: the bytes read", "QBES", "QBES"},
      {"an inner zero ends the text", std::string("QB_Pro\0junk", 11), "QB_Pro"},
      {"2047 characters and the zero fit the buffer", std::string(2047, 'x') + '\0', std::string(2047, 'x')},
      {"2048 characters and the zero do not: empty", std::string(2048, 'x') + '\0', ""},
      {"the empty text", std::string(1, '\0'), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Written raw because the cases differ in where the zeros stand. The limit counts the zero:
    // 2047 + 1 = 2048 bytes are read, while 2049 give the empty text, not a shortened one.
    write_raw("Edition", c.stored);
    EXPECT_EQ(c.read, std::string(static_cast<LPCTSTR>(GetRegValue("Edition"))));
  }
}

TEST(QuarnelRegistry, InstallDateIsWrittenAsYearMonthDayAndReadAtMidnight) {
  // A zone behind UTC shows that midnight is local: midnight UTC on March 5 would be 19:00 on
  // March 4 here.
  testenv::ScopedEnv env("EST5EDT");
  ASSERT_EQ(ERROR_SUCCESS, SetRegDate("InstallDate", CTime(2024, 3, 5, 17, 45, 12)));
  EXPECT_EQ(CString("2024-03-05"), GetRegValue("InstallDate"));
  // The caller owns the returned CTime and must delete it.
  std::unique_ptr<CTime> date(GetRegDate("InstallDate"));
  ASSERT_NE(nullptr, date);
  EXPECT_EQ(CTime(2024, 3, 5, 0, 0, 0), *date);
}

TEST(QuarnelRegistry, AnyInstallDateTextCountsAsPresent) {
  testenv::ScopedEnv env;
  // Only the pointer is checked: text that is no date still gives a CTime, so a non-null result
  // does not prove that a real date was stored.
  for (const char* text : {"2024-03-05", "yesterday", "1"}) {
    SCOPED_TRACE(text);
    ASSERT_EQ(ERROR_SUCCESS, SetRegValue("InstallDate", text));
    std::unique_ptr<CTime> date(GetRegDate("InstallDate"));
    EXPECT_NE(nullptr, date);
  }
  // An empty value reads like a missing one, as null.
  ASSERT_EQ(ERROR_SUCCESS, SetRegValue("InstallDate", ""));
  EXPECT_EQ(nullptr, GetRegDate("InstallDate"));
}

TEST(QuarnelRegistry, StringArraysAreJoinedWithDoubleSemicolons) {
  testenv::ScopedEnv env;
  struct Case {
    const char* what;
    std::vector<std::string> values;
    const char* stored;
  } const cases[] = {
      {"no elements: the empty text", {}, ""},
      {"one element", {"a"}, "a"},
      {"the part after the last separator counts, also when empty", {"a", "b c", ""}, "a;;b c;;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CStringArray in;
    for (const std::string& v : c.values) in.Add(v.c_str());
    ASSERT_EQ(ERROR_SUCCESS, SetRegStringArray("List", in));
    EXPECT_EQ(CString(c.stored), GetRegValue("List"));
    std::unique_ptr<CStringArray> out(GetRegStringArray("List"));
    // Stops before GetAt could run past the end. "a;;b c;;" has two separators and so three parts,
    // the last one empty, yet the empty text gives no elements rather than one empty element.
    ASSERT_EQ(static_cast<INT_PTR>(c.values.size()), out->GetSize());
    for (std::size_t i = 0; i < c.values.size(); ++i) EXPECT_EQ(CString(c.values[i].c_str()), out->GetAt(i));
  }
  // Integers are kept as decimal text, sign included, so GetRegValue can read them too.
  ASSERT_EQ(ERROR_SUCCESS, SetRegInt("Count", -12));
  EXPECT_EQ(CString("-12"), GetRegValue("Count"));
}

TEST(QuarnelRegistry, AWriteThatCannotOpenItsKeyReportsTheSystemCode) {
  testenv::ScopedEnv env;
  EXPECT_NE(ERROR_SUCCESS, WriteRegString(HKEY_LOCAL_MACHINE, "Software\\Corvane\\Quarnel", "Edition", "QBES"));
  // A read has no error code to return; a value that cannot be read comes back as the empty text.
  EXPECT_EQ(CString(""), ReadRegString(HKEY_LOCAL_MACHINE, "Software\\Corvane\\Quarnel", "Edition"));
}

}  // namespace
