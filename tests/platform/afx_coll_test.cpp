// The pointer arrays, the string map and the run-time class tree of CObject.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "platform/afx/afx.h"
#include "tests/support/testenv.h"

namespace {

// What a failed assertion prints. An index the class library asserts on stops
// a build without NDEBUG there; a release build gives the defined outcome,
// which EXPECT_DEBUG_DEATH checks by running the statement.
const char kAsserts[] = "Assertion .* failed";

class Shape : public CObject {
  DECLARE_DYNAMIC(Shape)
};
IMPLEMENT_DYNAMIC(Shape, CObject)

class Circle : public Shape {
  DECLARE_SERIAL(Circle)

 public:
  int radius = 3;
};
IMPLEMENT_SERIAL(Circle, Shape, 1)

// The report parser places each column at its id, which may lie beyond the
// end of the array; the slots in between must be null, not garbage.
TEST(CObArray, InsertBeyondTheEndGrowsWithNulls) {
  Circle c1, c2;
  CObArray a;
  a.InsertAt(2, &c1);
  ASSERT_EQ(3, a.GetSize());
  EXPECT_EQ(nullptr, a[0]);
  EXPECT_EQ(nullptr, a.GetAt(1));
  EXPECT_EQ(&c1, a[2]);
  a.InsertAt(1, &c2, 2);  // inside: shifts what follows
  ASSERT_EQ(5, a.GetSize());
  EXPECT_EQ(&c2, a[1]);
  EXPECT_EQ(&c2, a[2]);
  EXPECT_EQ(&c1, a[4]);
  EXPECT_DEBUG_DEATH(a.InsertAt(-1, &c1), kAsserts);    // negative: nothing
  EXPECT_DEBUG_DEATH(a.InsertAt(0, &c1, 0), kAsserts);  // no elements: nothing
  EXPECT_EQ(5, a.GetSize());
  a.SetAtGrow(7, &c1);
  EXPECT_EQ(8, a.GetSize());
  EXPECT_EQ(nullptr, a[6]);
  EXPECT_EQ(7, a.GetUpperBound());
}

TEST(CPtrArray, RemoveAtClampsAndNeverTouchesTheElements) {
  int v[6] = {0, 1, 2, 3, 4, 5};
  struct {
    INT_PTR index, count;
    const char* left;  // the values still in the array
    bool asserts;      // reaches outside the array
  } const cases[] = {
      {0, 1, "12345", false},  {2, 2, "0145", false},   {4, 10, "0123", true},  // count past the end stops at the end
      {6, 1, "012345", true},                                                   // index past the end: nothing
      {-1, 1, "012345", true}, {1, 0, "012345", false}, {6, 0, "012345", false}, {0, 6, "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("remove ") + std::to_string(c.index) + "," + std::to_string(c.count));
    CPtrArray a;
    for (int& x : v) a.Add(&x);
    auto remove = [&] {
      a.RemoveAt(c.index, c.count);
      std::string left;
      for (INT_PTR i = 0; i < a.GetSize(); ++i) left += std::to_string(*static_cast<int*>(a[i]));
      EXPECT_EQ(c.left, left);
    };
    if (c.asserts) {
      EXPECT_DEBUG_DEATH(remove(), kAsserts);
    } else {
      remove();
    }
  }
}

TEST(CPtrArray, OutOfRangeAccessIsDefined) {
  int x = 1, y = 2;
  CPtrArray a;
  EXPECT_EQ(0, a.Add(&x));
  EXPECT_EQ(1, a.Add(&y));
  const CPtrArray& ca = a;
  EXPECT_DEBUG_DEATH(EXPECT_EQ(nullptr, a.GetAt(2)), kAsserts);
  EXPECT_DEBUG_DEATH(EXPECT_EQ(nullptr, a.GetAt(-1)), kAsserts);
  EXPECT_DEBUG_DEATH(EXPECT_EQ(nullptr, ca[2]), kAsserts);
  EXPECT_DEBUG_DEATH(a.SetAt(2, &x), kAsserts);       // no growth through SetAt
  EXPECT_DEBUG_DEATH(a.SetAtGrow(-1, &x), kAsserts);  // nothing
  EXPECT_DEBUG_DEATH(
      {
        a.ElementAt(5) = &y;  // a scratch slot
        EXPECT_EQ(nullptr, a[5]);
      },
      kAsserts);
  EXPECT_EQ(2, a.GetSize());
  CPtrArray b;
  b.Add(&y);
  EXPECT_EQ(2, a.Append(b));  // index of the first appended element
  a.InsertAt(0, &b);
  EXPECT_EQ(&y, a[0]);
  EXPECT_EQ(4, a.GetSize());
  a.SetSize(1);
  EXPECT_EQ(1, a.GetSize());
  EXPECT_DEBUG_DEATH(
      {
        a.SetSize(-3);
        EXPECT_TRUE(a.IsEmpty());
      },
      kAsserts);
}

TEST(CMapStringToString, IterationVisitsEveryPairOnceEvenWhileRemoving) {
  CMapStringToString m;
  m.SetAt("Bolt", "0.25");
  m.SetAt("Nut", "0.10");
  m["Washer"] = "0.02";
  m.SetAt("Bolt", "0.30");  // replaces
  EXPECT_EQ(3, m.GetCount());
  std::map<std::string, std::string> seen;
  POSITION pos = m.GetStartPosition();
  while (pos) {
    CString key, value;
    m.GetNextAssoc(pos, key, value);
    EXPECT_TRUE(seen.emplace(key.str(), value.str()).second) << "visited twice: " << key.str();
    m.RemoveKey(key);  // removing the pair just visited keeps the position good
  }
  EXPECT_EQ((std::map<std::string, std::string>{{"Bolt", "0.30"}, {"Nut", "0.10"}, {"Washer", "0.02"}}), seen);
  EXPECT_TRUE(m.IsEmpty());
  EXPECT_EQ(nullptr, m.GetStartPosition());
}

TEST(CMapStringToString, LookupIsExactAndLeavesTheValueAloneWhenMissing) {
  CMapStringToString m;
  m.SetAt("Bolt M4", "1.5");
  CString value("untouched");
  EXPECT_FALSE(m.Lookup("bolt m4", value));  // keys match case-sensitively
  EXPECT_STREQ("untouched", value);
  EXPECT_TRUE(m.Lookup("Bolt M4", value));
  EXPECT_STREQ("1.5", value);
  EXPECT_FALSE(m.RemoveKey("Bolt"));
  EXPECT_TRUE(m.RemoveKey("Bolt M4"));
  EXPECT_TRUE(m["new"].IsEmpty());  // operator[] creates
  EXPECT_EQ(1, m.GetCount());
}

TEST(CObjectRuntimeClass, KindFollowsTheDeclaredBases) {
  Circle c;
  Shape s;
  CObArray arr;
  EXPECT_TRUE(c.IsKindOf(RUNTIME_CLASS(Circle)));
  EXPECT_TRUE(c.IsKindOf(RUNTIME_CLASS(Shape)));
  EXPECT_TRUE(c.IsKindOf(RUNTIME_CLASS(CObject)));
  EXPECT_FALSE(s.IsKindOf(RUNTIME_CLASS(Circle)));
  EXPECT_FALSE(arr.IsKindOf(RUNTIME_CLASS(Shape)));
  EXPECT_TRUE(arr.IsKindOf(RUNTIME_CLASS(CObject)));
  EXPECT_STREQ("Circle", c.GetRuntimeClass()->m_lpszClassName);
  EXPECT_TRUE(c.IsSerializable());
  EXPECT_FALSE(s.IsSerializable());
  EXPECT_EQ(nullptr, RUNTIME_CLASS(Shape)->CreateObject());
  CObject* made = RUNTIME_CLASS(Circle)->CreateObject();
  ASSERT_NE(nullptr, made);
  EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(Circle)));
  delete made;  // through the virtual destructor
}

TEST(CArchive, CollectionsRoundTripAndATruncatedArchiveThrows) {
  testenv::ScopedEnv env;
  const CString path = env.path("archive.bin").c_str();
  {
    CStringArray names;
    names.Add("Bolt");
    names.Add("");
    names.Add("Nut \xC3\xBC");
    CMapStringToString costs;
    costs.SetAt("Bolt", "0.25");
    CFile f(path, CFile::modeCreate | CFile::modeWrite);
    CArchive ar(&f, CArchive::store);
    names.Serialize(ar);
    costs.Serialize(ar);
    ar << 42 << 2.5;
  }
  {
    CFile f(path, CFile::modeRead);
    CArchive ar(&f, CArchive::load);
    CStringArray names;
    CMapStringToString costs;
    names.Serialize(ar);
    costs.Serialize(ar);
    int n = 0;
    double d = 0;
    ar >> n >> d;
    ASSERT_EQ(3, names.GetSize());
    EXPECT_STREQ("Nut \xC3\xBC", names[2]);
    CString cost;
    EXPECT_TRUE(costs.Lookup("Bolt", cost));
    EXPECT_STREQ("0.25", cost);
    EXPECT_EQ(42, n);
    EXPECT_EQ(2.5, d);
    BYTE past;
    try {
      ar >> past;
      ADD_FAILURE() << "read past the end";
    } catch (CArchiveException* e) {
      EXPECT_EQ(CArchiveException::endOfFile, e->m_cause);
      e->Delete();
    }
  }
}

// A damaged archive may state any length for a string: the load must stop at
// the end of the file instead of trusting the length.
TEST(CArchive, AStringLongerThanItsArchiveThrowsAndLeavesTheTarget) {
  testenv::ScopedEnv env;
  const CString path = env.path("damaged.bin").c_str();
  const DWORD kLengths[] = {
      100,          // a few bytes short
      0x7FFFFFF0u,  // near the largest int: no buffer of that size is made first
      0xFFFFFFF0u,  // negative as an int
  };
  for (DWORD stated : kLengths) {
    SCOPED_TRACE(stated);
    {
      CFile f(path, CFile::modeCreate | CFile::modeWrite);
      CArchive ar(&f, CArchive::store);
      ar << stated;
      const std::string body(64, 'x');
      ar.Write(body.data(), static_cast<UINT>(body.size()));
    }
    CFile f(path, CFile::modeRead);
    CArchive ar(&f, CArchive::load);
    CString s("kept");
    try {
      ar >> s;
      ADD_FAILURE() << "read past the end";
    } catch (CArchiveException* e) {
      EXPECT_EQ(CArchiveException::endOfFile, e->m_cause);
      e->Delete();
    }
    EXPECT_STREQ("kept", s);
  }
}

}  // namespace
