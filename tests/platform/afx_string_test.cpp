// CString and CStringArray: the class library's clamping of positions and
// counts, printf formatting, search and replace.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/afx/afx.h"

namespace {

// What a failed assertion prints. A position the class library asserts on
// stops a build without NDEBUG there; a release build gives the defined
// outcome, which EXPECT_DEBUG_DEATH checks by running the statement.
const char kAsserts[] = "Assertion .* failed";

// Pins down how CString and CStringArray behave at their edges: positions and counts outside the
// text are clamped or ignored, failed searches give -1, and a string may be an argument to its own
// change. The slice, find and replace tests run tables; in the first two the calls happen while
// the table is built, and the loop compares stored results. Many of the others change one object
// step by step, so an expected value there depends on the lines before it.
TEST(CStringSlices, OutOfRangeCountsClampLikeTheClassLibrary) {
  const CString s("abcdef");
  struct {
    CString got;
    const char* want;
    const char* why;
  } const cases[] = {
      {s.Mid(2, 3), "cde", "inside"},
      {s.Mid(4, 10), "ef", "count past the end stops at the end"},
      {s.Mid(6, 1), "", "first at the end"},
      {s.Mid(9, 1), "", "first past the end"},
      {s.Mid(-2, 3), "abc", "negative first counts as 0"},
      {s.Mid(1, -1), "", "negative count"},
      {s.Mid(3), "def", "to the end"},
      {s.Mid(-1), "abcdef", "to the end from a negative first"},
      {s.Left(2), "ab", "left inside"},
      {s.Left(0), "", "left none"},
      {s.Left(-3), "", "left negative"},
      {s.Left(99), "abcdef", "left past the end"},
      {s.Right(2), "ef", "right inside"},
      {s.Right(6), "abcdef", "right whole"},
      {s.Right(99), "abcdef", "right past the end"},
      {s.Right(-1), "", "right negative"},
      {CString().Mid(0, 1), "", "empty string"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // The stored CString converts to a const char* here, so the texts are compared and not the
    // addresses.
    EXPECT_STREQ(c.want, c.got);
  }
}

TEST(CStringFind, PositionsAndStartsAtTheEdges) {
  const CString s("a-b-c");
  struct {
    int got, want;
    const char* why;
  } const cases[] = {
      {s.Find('-'), 1, "first char"},
      {s.Find('-', 1), 1, "start on a match"},
      {s.Find('-', 2), 3, "start after a match"},
      {s.Find('-', 4), -1, "none after start"},
      {s.Find('-', 50), -1, "start past the end"},
      {s.Find('x'), -1, "missing char"},
      {s.Find("b-c"), 2, "substring"},
      {s.Find("-", 2), 3, "substring after start"},
      {s.Find("c-"), -1, "substring running past the end"},
      {s.Find(""), 0, "empty substring at the start"},
      {s.Find("", 5), 5, "empty substring at the end"},
      {s.Find("", 6), -1, "empty substring past the end"},
      {s.ReverseFind('-'), 3, "last char"},
      {s.ReverseFind('x'), -1, "last missing char"},
      {s.FindOneOf("cb"), 2, "one of a set"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(c.want, c.got);
  }
  // A negative start asserts; released, it counts as 0.
  EXPECT_DEBUG_DEATH(EXPECT_EQ(1, s.Find('-', -7)), kAsserts);
  EXPECT_DEBUG_DEATH(EXPECT_EQ(2, s.Find("b", -1)), kAsserts);
}

// Replace returns the number of replacements and goes on in the old text behind each match. In
// "aaa" the match at 0 uses up two characters, and the one left is too short for "aa", so the
// result is "ba" with a count of 1.
TEST(CStringReplace, CountsAndDoesNotRescanInsertedText) {
  struct {
    const char* text;
    const char* from;
    const char* to;
    int count;
    const char* want;
  } const cases[] = {
      {"a&b&c", "&", "&amp;", 2, "a&amp;b&amp;c"},  // the new text holds the old: no loop
      {"aaaa", "aa", "a", 2, "aa"},                 // left to right, matches do not overlap
      {"aaa", "aa", "b", 1, "ba"},
      {"abc", "x", "y", 0, "abc"},
      {"abc", "", "y", 0, "abc"},  // empty pattern replaces nothing
      {"abc", "abc", "", 1, ""},
      {"", "a", "b", 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " / " + c.from);
    CString s(c.text);
    EXPECT_EQ(c.count, s.Replace(c.from, c.to));
    EXPECT_STREQ(c.want, s);
  }
  CString s("1,234,567");
  EXPECT_EQ(2, s.Replace(',', '.'));
  EXPECT_STREQ("1.234.567", s);
  EXPECT_EQ(2, s.Remove('.'));
  EXPECT_STREQ("1234567", s);
  CString self("ab");
  // The pattern points into the very text being replaced, so Replace must be done with it, or have
  // copied it, before that text changes.
  EXPECT_EQ(1, self.Replace(self.GetString(), "x"));  // the pattern is the string's own text
  EXPECT_STREQ("x", self);
}

TEST(CStringEdit, InsertAndDeleteClampTheirPositions) {
  CString s("abc");
  EXPECT_EQ(4, s.Insert(1, 'X'));
  EXPECT_STREQ("aXbc", s);
  EXPECT_EQ(6, s.Insert(99, "YZ"));  // past the end: appended
  EXPECT_STREQ("aXbcYZ", s);
  EXPECT_EQ(7, s.Insert(-4, "<"));  // negative: at the start
  EXPECT_STREQ("<aXbcYZ", s);
  EXPECT_EQ(5, s.Delete(5, 10));  // count past the end
  EXPECT_STREQ("<aXbc", s);
  EXPECT_EQ(5, s.Delete(9));   // past the end: nothing
  EXPECT_EQ(4, s.Delete(-1));  // negative index counts as 0
  EXPECT_STREQ("aXbc", s);
  EXPECT_EQ(4, s.Delete(1, -2));
  s.SetAt(1, 'x');
  EXPECT_STREQ("axbc", s);
  EXPECT_EQ('\0', s.GetAt(4));  // the terminating NUL
  EXPECT_EQ('c', s[3]);
}

TEST(CStringEdit, ByteAccessOutsideTheStringAsserts) {
  CString s("abc");
  EXPECT_DEBUG_DEATH(s.SetAt(3, 'y'), kAsserts);  // released: nothing
  EXPECT_DEBUG_DEATH(s.SetAt(-1, 'y'), kAsserts);
  EXPECT_STREQ("abc", s);
  EXPECT_DEBUG_DEATH(EXPECT_EQ('\0', s.GetAt(4)), kAsserts);
  EXPECT_DEBUG_DEATH(EXPECT_EQ('\0', s[-1]), kAsserts);
  EXPECT_DEBUG_DEATH(EXPECT_EQ('\0', CString().GetAt(1)), kAsserts);
}

TEST(CStringFormat, PrintfSemanticsAtAnyLength) {
  CString s;
  s.Format("%.5lf|%d|%.2f|%s|%04d-%02d-%02d", 1.5, -7, 2.005, "x", 2024, 3, 5);
  EXPECT_STREQ("1.50000|-7|2.00|x|2024-03-05", s);  // the double nearest 2.005 lies below it
  for (int n : {254, 255, 256, 257, 5000}) {        // around the first buffer's size
    SCOPED_TRACE(n);
    s.Format("%s", std::string(static_cast<size_t>(n), 'q').c_str());
    EXPECT_EQ(n, s.GetLength());
    s.AppendFormat("%c%d", '!', 42);
    EXPECT_EQ(n + 3, s.GetLength());
    EXPECT_STREQ("!42", s.Right(3));
  }
  CString own("abc");
  own.Format("[%s]", own.GetString());  // an argument may be the string itself
  EXPECT_STREQ("[abc]", own);
  own.Format("%s", "");
  EXPECT_TRUE(own.IsEmpty());
}

TEST(CStringCompare, OperatorsWithStringsAndPointers) {
  const CString a("Apple"), b("apple");
  EXPECT_TRUE(a == "Apple");
  EXPECT_TRUE("Apple" == a);
  EXPECT_TRUE(a != b);
  EXPECT_TRUE(a < b);  // by bytes: 'A' before 'a'
  EXPECT_TRUE("B" > a);
  EXPECT_TRUE(a <= "Apple");
  EXPECT_TRUE(b >= a);
  EXPECT_LT(a.Compare("apple"), 0);
  EXPECT_GT(b.Compare("Apple"), 0);
  EXPECT_EQ(0, a.CompareNoCase("APPLE"));
  // When the shorter text is the start of the longer one, the shorter sorts first.
  EXPECT_LT(a.CompareNoCase("apples"), 0);
  EXPECT_TRUE(CString() == static_cast<const char*>(nullptr));  // null reads as ""
  EXPECT_TRUE(CString(static_cast<const char*>(nullptr)).IsEmpty());
}

TEST(CStringCompose, ConcatenationWithEveryOperandType) {
  // The leading CString makes each + a CString operator; two bare literals could not be added.
  CString s = CString("a") + "b" + 'c' + CString("d");
  EXPECT_STREQ("abcd", s);
  EXPECT_STREQ("xabcd", "x" + s);
  EXPECT_STREQ("yabcd", 'y' + s);
  s += "e";
  s += 'f';
  // The source is the buffer that has to grow, so its 6 characters must still be readable while
  // the 12 are put together.
  s += s;  // appending itself
  EXPECT_STREQ("abcdefabcdef", s);
  EXPECT_STREQ("ab", CString("abcdef", 2));
  EXPECT_EQ(3, CString("a\0b", 3).GetLength());  // counted bytes, NUL included
  EXPECT_STREQ("---", CString('-', 3));
  EXPECT_TRUE(CString('-', 0).IsEmpty());
  s = 'z';
  EXPECT_STREQ("z", s);
  s = s.GetString();  // assigning its own text
  EXPECT_STREQ("z", s);
  EXPECT_EQ(0, std::strcmp(static_cast<LPCTSTR>(s), "z"));
}

TEST(CStringCase, TrimAndCaseTouchOnlyAscii) {
  CString s(" \t Ünïcode mix \r\n");
  s.Trim();
  EXPECT_STREQ("Ünïcode mix", s);
  s.MakeUpper();
  // The first letter was a capital already, and the lower-case ï stays as it was because it is not
  // ASCII.
  EXPECT_STREQ("ÜNïCODE MIX", s);  // the UTF-8 bytes are left alone
  s.MakeLower();
  EXPECT_STREQ("Ünïcode mix", s);
  CString z("000120");
  z.TrimLeft('0');
  EXPECT_STREQ("120", z);
  // Takes zeros from the right end only: "120" becomes "12".
  z.TrimRight("0");
  EXPECT_STREQ("12", z);
  CString all("xxxx");
  all.Trim('x');
  EXPECT_TRUE(all.IsEmpty());
  // SpanIncluding keeps the leading run of listed characters; SpanExcluding, below, stops before
  // the first listed one.
  EXPECT_STREQ("12", CString("12ab").SpanIncluding("0123456789"));
  EXPECT_STREQ("key", CString("key=value").SpanExcluding("="));
  EXPECT_STREQ("cba", CString("abc").MakeReverse());
}

TEST(CStringBuffer, ReleaseBufferSetsTheLength) {
  CString s("ab");
  char* p = s.GetBuffer(10);
  EXPECT_EQ('a', p[0]);  // the contents are kept
  std::strcpy(p, "hello");
  s.ReleaseBuffer();  // up to the NUL
  EXPECT_STREQ("hello", s);
  EXPECT_EQ(5, s.GetLength());
  p = s.GetBuffer(5);
  s.ReleaseBuffer(2);
  EXPECT_STREQ("he", s);
  p = s.GetBufferSetLength(4);
  p[2] = 'y';
  p[3] = 'z';
  s.ReleaseBuffer(4);
  EXPECT_STREQ("heyz", s);
  // A length beyond the buffer asserts; released, it ends at the first NUL.
  p = s.GetBuffer(8);
  p[2] = '\0';
  EXPECT_DEBUG_DEATH(
      {
        s.ReleaseBuffer(9);
        EXPECT_STREQ("he", s);
      },
      kAsserts);
}

TEST(CStringArray, GrowsOnInsertBeyondTheEndWithEmptyStrings) {
  CStringArray a;
  a.InsertAt(3, "third");  // column ids that start at 1 leave position 0 empty
  ASSERT_EQ(4, a.GetSize());
  EXPECT_STREQ("", a[0]);
  EXPECT_STREQ("", a.GetAt(2));
  EXPECT_STREQ("third", a[3]);
  a.SetAtGrow(5, "fifth");
  EXPECT_EQ(6, a.GetCount());
  EXPECT_EQ(5, a.GetUpperBound());
  EXPECT_EQ(6, a.Add("sixth"));
  a.RemoveAt(3, 4);
  EXPECT_EQ(3, a.GetSize());
  CStringArray b;
  b.Add("x");
  b.Append(b);  // appending itself
  EXPECT_EQ(2, b.GetSize());
  a.Copy(b);
  EXPECT_EQ(2, a.GetSize());
  EXPECT_STREQ("x", a[1]);
}

// Outside the array each access asserts; released, each has the outcome
// written beside it.
TEST(CStringArray, AccessOutsideTheArrayAsserts) {
  CStringArray a;
  a.Add("one");
  a.Add("two");
  const CStringArray& ca = a;
  EXPECT_DEBUG_DEATH(EXPECT_STREQ("", a.GetAt(2)), kAsserts);  // empty
  EXPECT_DEBUG_DEATH(EXPECT_STREQ("", ca[-1]), kAsserts);
  EXPECT_DEBUG_DEATH(a.SetAt(10, "lost"), kAsserts);  // nothing
  EXPECT_DEBUG_DEATH(a.InsertAt(-1, "x"), kAsserts);
  EXPECT_DEBUG_DEATH(a.SetAtGrow(-1, "x"), kAsserts);
  EXPECT_DEBUG_DEATH(
      {
        a.ElementAt(-1) = "scratch";  // not part of the array
        EXPECT_STREQ("", a[5]);       // and emptied on the next such use
      },
      kAsserts);
  ASSERT_EQ(2, a.GetSize());
  EXPECT_STREQ("one", a[0]);
  EXPECT_STREQ("two", a[1]);
  EXPECT_DEBUG_DEATH(
      {
        a.RemoveAt(1, 99);  // up to the end
        EXPECT_EQ(1, a.GetSize());
      },
      kAsserts);
  EXPECT_DEBUG_DEATH(
      {
        a.SetSize(-1);  // counts as 0
        EXPECT_TRUE(a.IsEmpty());
      },
      kAsserts);
}

}  // namespace
