#pragma once
// The class library's ANSI string (bytes in the system's code page, UTF-8
// here) and its string array. Positions and counts are byte positions; an
// index or count out of range is clamped as the class library does (written
// at each operation below), never undefined.
//
// Where the class library asserts on a position, so does this one in builds
// without NDEBUG (marked "asserts" below); release builds keep the outcome
// written there. The string array asserts as the other arrays do (afxarray.h).

#include "platform/afx/afxarray.h"
#include "platform/afx/afxobj.h"

#include <cstdarg>
#include <string>
#include <vector>

#if defined(__GNUC__)
#define AFX_PRINTF_FORMAT_(fmt, args) __attribute__((format(printf, fmt, args)))
#else
#define AFX_PRINTF_FORMAT_(fmt, args)
#endif

class CString {
 public:
  CString() = default;
  CString(const CString&) = default;
  CString(CString&&) noexcept = default;
  /// A null pointer gives the empty string.
  CString(LPCSTR psz);
  /// Exactly the first nLength bytes of pch (NULs included); a null pch or a
  /// negative length gives the empty string.
  CString(LPCSTR pch, int nLength);
  /// ch repeated nRepeat times (none when nRepeat < 1).
  explicit CString(char ch, int nRepeat = 1);
  CString(const std::string& s) : s_(s) {}
  ~CString() = default;

  CString& operator=(const CString&) = default;
  CString& operator=(CString&&) noexcept = default;
  CString& operator=(LPCSTR psz);
  CString& operator=(char ch);

  int GetLength() const { return static_cast<int>(s_.size()); }
  BOOL IsEmpty() const { return s_.empty(); }
  void Empty() { s_.clear(); }

  /// The byte at nIndex; '\0' when nIndex is outside [0, GetLength()).
  /// Asserts outside [0, GetLength()]: the terminating NUL may be read.
  char GetAt(int nIndex) const;
  /// Replaces the byte at nIndex; does nothing (asserts) outside
  /// [0, GetLength()).
  void SetAt(int nIndex, char ch);
  char operator[](int nIndex) const { return GetAt(nIndex); }

  operator LPCTSTR() const { return s_.c_str(); }
  LPCTSTR GetString() const { return s_.c_str(); }
  const std::string& str() const { return s_; }

  CString& operator+=(const CString& s);
  CString& operator+=(LPCSTR psz);
  CString& operator+=(char ch);
  void Append(LPCSTR psz) { *this += psz; }
  void AppendChar(char ch) { *this += ch; }

  /// strcmp's sign: < 0, 0 or > 0.
  int Compare(LPCSTR psz) const;
  /// Compare ignoring ASCII case.
  int CompareNoCase(LPCSTR psz) const;
  int Collate(LPCSTR psz) const { return Compare(psz); }

  /// Position of the first ch (or sub) at or after nStart, or -1. A negative
  /// nStart counts as 0 (asserts); nStart beyond the end finds nothing. An empty sub is
  /// found at nStart when nStart <= GetLength().
  int Find(char ch, int nStart = 0) const;
  int Find(LPCSTR pszSub, int nStart = 0) const;
  /// Position of the last ch, or -1.
  int ReverseFind(char ch) const;
  /// Position of the first byte that is one of pszCharSet, or -1.
  int FindOneOf(LPCSTR pszCharSet) const;

  /// Replaces every chOld by chNew; returns the number replaced.
  int Replace(char chOld, char chNew);
  /// Replaces every pszOld by pszNew, left to right without rescanning the
  /// inserted text; returns the number replaced. An empty pszOld replaces
  /// nothing.
  int Replace(LPCSTR pszOld, LPCSTR pszNew);
  /// Removes every ch; returns the number removed.
  int Remove(char ch);
  /// Inserts before nIndex (clamped to [0, GetLength()]); returns the new
  /// length.
  int Insert(int nIndex, char ch);
  int Insert(int nIndex, LPCSTR psz);
  /// Deletes up to nCount bytes from nIndex (negatives count as 0, nothing
  /// past the end); returns the new length.
  int Delete(int nIndex, int nCount = 1);

  /// From nFirst to the end. A negative nFirst counts as 0; nFirst at or past
  /// the end gives the empty string.
  CString Mid(int nFirst) const;
  /// At most nCount bytes from nFirst; a negative nFirst or nCount counts as 0
  /// and the count stops at the end.
  CString Mid(int nFirst, int nCount) const;
  /// The first (last) nCount bytes: all when nCount >= GetLength(), none when
  /// nCount <= 0.
  CString Left(int nCount) const;
  CString Right(int nCount) const;
  /// The leading bytes that are all in (none in) the set.
  CString SpanIncluding(LPCSTR pszCharSet) const;
  CString SpanExcluding(LPCSTR pszCharSet) const;

  /// ASCII letters only: UTF-8 sequences are left as they are.
  CString& MakeUpper();
  CString& MakeLower();
  CString& MakeReverse();

  /// Without an argument: white space (isspace in the C locale).
  CString& TrimLeft();
  CString& TrimLeft(char chTarget);
  CString& TrimLeft(LPCSTR pszTargets);
  CString& TrimRight();
  CString& TrimRight(char chTarget);
  CString& TrimRight(LPCSTR pszTargets);
  CString& Trim();
  CString& Trim(char chTarget);
  CString& Trim(LPCSTR pszTargets);

  /// printf formatting, replacing the contents. Pass a CString for %s as
  /// (LPCTSTR)s or s.GetString(); the compiler checks the arguments.
  void Format(LPCSTR pszFormat, ...) AFX_PRINTF_FORMAT_(2, 3);
  /// printf formatting appended to the contents.
  void AppendFormat(LPCSTR pszFormat, ...) AFX_PRINTF_FORMAT_(2, 3);
  void FormatV(LPCSTR pszFormat, va_list args);
  void AppendFormatV(LPCSTR pszFormat, va_list args);

  /// A writable buffer of at least nMinBufLength bytes plus a terminating
  /// NUL, holding the current contents. Until ReleaseBuffer no other member
  /// may be called.
  LPTSTR GetBuffer(int nMinBufLength);
  LPTSTR GetBuffer() { return GetBuffer(0); }
  /// Ends the buffer: the length becomes nNewLength, or up to the first NUL
  /// when nNewLength is -1 (or out of the buffer's range, which asserts).
  void ReleaseBuffer(int nNewLength = -1);
  /// A buffer of exactly nNewLength bytes (new bytes are NUL); the length is
  /// nNewLength until ReleaseBuffer says otherwise.
  LPTSTR GetBufferSetLength(int nNewLength);
  void ReleaseBufferSetLength(int nNewLength) { ReleaseBuffer(nNewLength); }

 private:
  std::string s_;
};

CString operator+(const CString& a, const CString& b);
CString operator+(const CString& a, LPCSTR b);
CString operator+(LPCSTR a, const CString& b);
CString operator+(const CString& a, char b);
CString operator+(char a, const CString& b);

// Comparisons are by bytes (strcmp); a null const char* compares as "".
bool operator==(const CString& a, const CString& b);
bool operator==(const CString& a, LPCSTR b);
bool operator==(LPCSTR a, const CString& b);
bool operator!=(const CString& a, const CString& b);
bool operator!=(const CString& a, LPCSTR b);
bool operator!=(LPCSTR a, const CString& b);
bool operator<(const CString& a, const CString& b);
bool operator<(const CString& a, LPCSTR b);
bool operator<(LPCSTR a, const CString& b);
bool operator>(const CString& a, const CString& b);
bool operator>(const CString& a, LPCSTR b);
bool operator>(LPCSTR a, const CString& b);
bool operator<=(const CString& a, const CString& b);
bool operator<=(const CString& a, LPCSTR b);
bool operator<=(LPCSTR a, const CString& b);
bool operator>=(const CString& a, const CString& b);
bool operator>=(const CString& a, LPCSTR b);
bool operator>=(LPCSTR a, const CString& b);

CArchive& operator<<(CArchive& ar, const CString& s);
CArchive& operator>>(CArchive& ar, CString& s);
CDumpContext& operator<<(CDumpContext& dc, const CString& s);

/// An array of strings. Out-of-range access never is undefined: GetAt gives
/// the empty string, SetAt does nothing, ElementAt and operator[] give a
/// scratch string that is not part of the array (cleared on each such use).
/// Builds without NDEBUG assert on it first (afxarray.h lists what asserts).
/// Element references (ElementAt, operator[], GetData) are valid until the
/// array next changes its size.
class CStringArray : public CObject {
  DECLARE_SERIAL(CStringArray)

 public:
  CStringArray() = default;
  ~CStringArray() override = default;
  CStringArray(const CStringArray&) = delete;
  CStringArray& operator=(const CStringArray&) = delete;

  INT_PTR GetSize() const { return static_cast<INT_PTR>(v_.size()); }
  INT_PTR GetCount() const { return GetSize(); }
  BOOL IsEmpty() const { return v_.size() == 0; }
  INT_PTR GetUpperBound() const { return GetSize() - 1; }
  /// New elements are empty; a negative size counts as 0. nGrowBy is
  /// accepted and ignored (growth is the vector's).
  void SetSize(INT_PTR nNewSize, INT_PTR nGrowBy = -1);
  void FreeExtra() { v_.shrink(); }
  void RemoveAll() { v_.clear(); }

  CString GetAt(INT_PTR nIndex) const;
  void SetAt(INT_PTR nIndex, LPCTSTR newElement);
  CString& ElementAt(INT_PTR nIndex);
  const CString& operator[](INT_PTR nIndex) const;
  CString& operator[](INT_PTR nIndex) { return ElementAt(nIndex); }
  const CString* GetData() const { return v_.data(); }
  CString* GetData() { return v_.data(); }

  /// Grows the array (with empty strings) when nIndex is past the end; does
  /// nothing for a negative index.
  void SetAtGrow(INT_PTR nIndex, LPCTSTR newElement);
  /// Returns the new element's index.
  INT_PTR Add(LPCTSTR newElement);
  INT_PTR Add(const CString& newElement);
  /// Returns the index of the first appended element.
  INT_PTR Append(const CStringArray& src);
  void Copy(const CStringArray& src);

  /// Inserts nCount copies before nIndex; past the end the array first grows
  /// to nIndex with empty strings. Nothing for a negative index or count < 1.
  void InsertAt(INT_PTR nIndex, LPCTSTR newElement, INT_PTR nCount = 1);
  void InsertAt(INT_PTR nStartIndex, const CStringArray* pNewArray);
  /// Removes up to nCount elements from nIndex (stopping at the end); nothing
  /// when nIndex is outside the array.
  void RemoveAt(INT_PTR nIndex, INT_PTR nCount = 1);

  void Serialize(CArchive& ar) override;
  void Dump(CDumpContext& dc) const override;

 private:
  afx::ArrayBody<CString> v_;
};
