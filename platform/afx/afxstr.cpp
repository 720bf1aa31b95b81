#include "platform/afx/afxstr.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "platform/afx/afxfile.h"

namespace {

// Needed before a pointer reaches std::string or strcmp, since both have undefined behaviour on
// null.
const char* or_empty(const char* p) { return p ? p : ""; }

// strcmp promises only the sign of its result, so Compare narrows it to exactly -1, 0 or 1.
int sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

// isspace is undefined for negative values other than EOF. The cast keeps UTF-8 bytes of 0x80 and
// above in range where char is signed.
bool is_space(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

char ascii_upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// The result may equal length, which is a valid insertion point but not a valid element index.
// With length 5, -2 gives 0 and 9 gives 5.
int clamp_index(int i, int length) { return i < 0 ? 0 : (i > length ? length : i); }

}  // namespace

CString::CString(LPCSTR psz) : s_(or_empty(psz)) {}

CString::CString(LPCSTR pch, int nLength) {
  if (pch && nLength > 0) s_.assign(pch, static_cast<size_t>(nLength));
}

CString::CString(char ch, int nRepeat) {
  if (nRepeat > 0) s_.assign(static_cast<size_t>(nRepeat), ch);
}

CString& CString::operator=(LPCSTR psz) {
  s_ = or_empty(psz);  // std::string copes with psz pointing into s_
  return *this;
}

CString& CString::operator=(char ch) {
  // The result has length 1 even for '\0', unlike assignment from a C string, which ends at the
  // first NUL.
  s_.assign(1, ch);
  return *this;
}

char CString::GetAt(int nIndex) const {
  ASSERT(nIndex >= 0 && nIndex <= GetLength());  // the terminating NUL may be read
  return (nIndex >= 0 && nIndex < GetLength()) ? s_[static_cast<size_t>(nIndex)] : '\0';
}

void CString::SetAt(int nIndex, char ch) {
  ASSERT(nIndex >= 0 && nIndex < GetLength());
  if (nIndex >= 0 && nIndex < GetLength()) s_[static_cast<size_t>(nIndex)] = ch;
}

CString& CString::operator+=(const CString& s) {
  s_ += s.s_;
  return *this;
}

CString& CString::operator+=(LPCSTR psz) {
  s_ += or_empty(psz);
  return *this;
}

CString& CString::operator+=(char ch) {
  s_ += ch;
  return *this;
}

int CString::Compare(LPCSTR psz) const { return sign(std::strcmp(s_.c_str(), or_empty(psz))); }

// Folds both sides to lower case and compares them as unsigned bytes, so UTF-8 bytes sort after
// ASCII. Folding down rather than up affects the order: '_' (95) sorts before 'A', which is
// compared as 'a' (97).
int CString::CompareNoCase(LPCSTR psz) const {
  const char* a = s_.c_str();
  const char* b = or_empty(psz);
  for (;; ++a, ++b) {
    unsigned char ca = static_cast<unsigned char>(ascii_lower(*a));
    unsigned char cb = static_cast<unsigned char>(ascii_lower(*b));
    if (ca != cb) return ca < cb ? -1 : 1;
    // Both bytes are equal here, so a zero means that both strings ended together. A shorter
    // string has already left at the line above, because its NUL is less than any other byte.
    if (ca == 0) return 0;
  }
}

int CString::Find(char ch, int nStart) const {
  ASSERT(nStart >= 0);
  if (nStart < 0) nStart = 0;
  if (nStart >= GetLength()) return -1;
  size_t p = s_.find(ch, static_cast<size_t>(nStart));
  return p == std::string::npos ? -1 : static_cast<int>(p);
}

int CString::Find(LPCSTR pszSub, int nStart) const {
  ASSERT(nStart >= 0);
  if (nStart < 0) nStart = 0;
  if (nStart > GetLength()) return -1;
  size_t p = s_.find(or_empty(pszSub), static_cast<size_t>(nStart));
  return p == std::string::npos ? -1 : static_cast<int>(p);
}

int CString::ReverseFind(char ch) const {
  size_t p = s_.rfind(ch);
  return p == std::string::npos ? -1 : static_cast<int>(p);
}

int CString::FindOneOf(LPCSTR pszCharSet) const {
  size_t p = s_.find_first_of(or_empty(pszCharSet));
  return p == std::string::npos ? -1 : static_cast<int>(p);
}

int CString::Replace(char chOld, char chNew) {
  int n = 0;
  for (char& c : s_) {
    if (c == chOld) {
      c = chNew;
      ++n;
    }
  }
  return n;
}

// Builds the result in a second string, copying the gap before each match and then the new text.
// Since the search runs over the unchanged s_ and resumes after the match, inserted text is never
// searched. On "aaaa", replacing "aa" by "a" matches at 0 and 2, giving "aa" and returning 2.
int CString::Replace(LPCSTR pszOld, LPCSTR pszNew) {
  const std::string from = or_empty(pszOld);
  const std::string to = or_empty(pszNew);  // copied: either may point into s_
  // An empty pattern would match at every position without moving pos forward, so the loop below
  // would not end.
  if (from.empty()) return 0;
  std::string out;
  int n = 0;
  size_t pos = 0;
  for (size_t hit; (hit = s_.find(from, pos)) != std::string::npos; pos = hit + from.size()) {
    out.append(s_, pos, hit - pos);
    out += to;
    ++n;
  }
  if (n == 0) return 0;
  // pos now stands just past the last match, so this adds the tail that no match covered.
  out.append(s_, pos, std::string::npos);
  s_.swap(out);
  return n;
}

int CString::Remove(char ch) {
  // std::remove only moves the kept bytes forward and returns their new end. The count must be
  // taken before erase, which invalidates that iterator.
  auto end = std::remove(s_.begin(), s_.end(), ch);
  int n = static_cast<int>(s_.end() - end);
  s_.erase(end, s_.end());
  return n;
}

int CString::Insert(int nIndex, char ch) {
  s_.insert(static_cast<size_t>(clamp_index(nIndex, GetLength())), 1, ch);
  return GetLength();
}

int CString::Insert(int nIndex, LPCSTR psz) {
  // Copied first, so psz may point into s_, whose buffer the insertion can move or overwrite.
  const std::string text = or_empty(psz);
  s_.insert(static_cast<size_t>(clamp_index(nIndex, GetLength())), text);
  return GetLength();
}

int CString::Delete(int nIndex, int nCount) {
  if (nIndex < 0) nIndex = 0;
  // std::string::erase stops at the end by itself, so a large nCount is harmless. It throws for a
  // start beyond the end, which the nIndex test rules out.
  if (nCount > 0 && nIndex < GetLength()) s_.erase(static_cast<size_t>(nIndex), static_cast<size_t>(nCount));
  return GetLength();
}

// Passes the whole length as the count and leaves the cutting to the other overload. On "hello",
// Mid(2) asks for 5 bytes, of which 3 remain, and gives "llo".
CString CString::Mid(int nFirst) const { return Mid(nFirst, GetLength()); }

CString CString::Mid(int nFirst, int nCount) const {
  if (nFirst < 0) nFirst = 0;
  if (nCount < 0) nCount = 0;
  if (nFirst >= GetLength()) return CString();
  // Compared with the remaining length rather than by adding nFirst and nCount, since that sum
  // could overflow int when nCount is very large.
  if (nCount > GetLength() - nFirst) nCount = GetLength() - nFirst;
  return CString(s_.substr(static_cast<size_t>(nFirst), static_cast<size_t>(nCount)));
}

CString CString::Left(int nCount) const {
  if (nCount <= 0) return CString();
  return CString(s_.substr(0, static_cast<size_t>(nCount)));
}

CString CString::Right(int nCount) const {
  if (nCount <= 0) return CString();
  // Besides returning the whole string, this keeps the subtraction below from wrapping around in
  // size_t. Right(2) on "hello" starts at 5 - 2 = 3 and gives "lo".
  if (nCount >= GetLength()) return *this;
  return CString(s_.substr(s_.size() - static_cast<size_t>(nCount)));
}

// When every byte is in the set the search returns npos, and substr then takes the whole string.
// With an empty or null set the first byte already fails, so the result is empty.
CString CString::SpanIncluding(LPCSTR pszCharSet) const {
  size_t n = s_.find_first_not_of(or_empty(pszCharSet));
  return CString(s_.substr(0, n));
}

// Mirrors SpanIncluding, with the opposite result for an empty or null set: nothing is found, so
// the whole string is returned.
CString CString::SpanExcluding(LPCSTR pszCharSet) const {
  size_t n = s_.find_first_of(or_empty(pszCharSet));
  return CString(s_.substr(0, n));
}

CString& CString::MakeUpper() {
  for (char& c : s_) c = ascii_upper(c);
  return *this;
}

CString& CString::MakeLower() {
  for (char& c : s_) c = ascii_lower(c);
  return *this;
}

CString& CString::MakeReverse() {
  std::reverse(s_.begin(), s_.end());
  return *this;
}

CString& CString::TrimLeft() {
  size_t n = 0;
  while (n < s_.size() && is_space(s_[n])) ++n;
  s_.erase(0, n);
  return *this;
}

CString& CString::TrimLeft(char chTarget) {
  // When every byte is chTarget the search gives npos, which min turns into the full length, so
  // the string becomes empty.
  s_.erase(0, std::min(s_.find_first_not_of(chTarget), s_.size()));
  return *this;
}

CString& CString::TrimLeft(LPCSTR pszTargets) {
  s_.erase(0, std::min(s_.find_first_not_of(or_empty(pszTargets)), s_.size()));
  return *this;
}

CString& CString::TrimRight() {
  size_t n = s_.size();
  while (n > 0 && is_space(s_[n - 1])) --n;
  s_.resize(n);
  return *this;
}

CString& CString::TrimRight(char chTarget) {
  size_t last = s_.find_last_not_of(chTarget);
  // npos means that nothing but the target was found, so the string is emptied. Otherwise last is
  // the index of the last byte kept, and the new length is one more.
  s_.resize(last == std::string::npos ? 0 : last + 1);
  return *this;
}

CString& CString::TrimRight(LPCSTR pszTargets) {
  size_t last = s_.find_last_not_of(or_empty(pszTargets));
  s_.resize(last == std::string::npos ? 0 : last + 1);
  return *this;
}

// The tail is cut first, so TrimLeft has fewer bytes to move forward.
CString& CString::Trim() { return TrimRight().TrimLeft(); }
CString& CString::Trim(char chTarget) { return TrimRight(chTarget).TrimLeft(chTarget); }
CString& CString::Trim(LPCSTR pszTargets) { return TrimRight(pszTargets).TrimLeft(pszTargets); }

void CString::Format(LPCSTR pszFormat, ...) {
  va_list args;
  va_start(args, pszFormat);
  FormatV(pszFormat, args);
  va_end(args);
}

void CString::AppendFormat(LPCSTR pszFormat, ...) {
  va_list args;
  va_start(args, pszFormat);
  AppendFormatV(pszFormat, args);
  va_end(args);
}

// Replaces the contents even when formatting fails: out then stays empty, and so does this string
// after the swap.
void CString::FormatV(LPCSTR pszFormat, va_list args) {
  // Formatted into a fresh string: an argument may be this string's own text.
  CString out;
  out.AppendFormatV(pszFormat, args);
  s_.swap(out.s_);
}

void CString::AppendFormatV(LPCSTR pszFormat, va_list args) {
  const char* fmt = or_empty(pszFormat);
  va_list probe;
  // vsnprintf uses up the va_list it is given. The first pass therefore runs on a copy, leaving
  // args intact for the second pass when the text is too long for small.
  va_copy(probe, args);
  char small[256];
  int n = std::vsnprintf(small, sizeof small, fmt, probe);
  va_end(probe);
  if (n < 0) return;  // an encoding error: nothing is appended
  // n excludes the terminating NUL, so 255 bytes still fit in small while 256 take the second
  // pass. Either way the text is complete before s_ changes, so an argument may point into this
  // string.
  if (static_cast<size_t>(n) < sizeof small) {
    s_.append(small, static_cast<size_t>(n));
    return;
  }
  // One byte more than the text, because vsnprintf also writes a NUL. The append below leaves that
  // byte out.
  std::string big(static_cast<size_t>(n) + 1, '\0');
  std::vsnprintf(&big[0], big.size(), fmt, args);
  s_.append(big.data(), static_cast<size_t>(n));
}

// Only grows the string, so the current text stays at the front. After GetBuffer(260) the length
// is 260 until ReleaseBuffer sets it again; if the caller wrote "abc" and a NUL, ReleaseBuffer()
// brings it to 3.
LPTSTR CString::GetBuffer(int nMinBufLength) {
  if (nMinBufLength > GetLength()) s_.resize(static_cast<size_t>(nMinBufLength), '\0');
  return &s_[0];
}

void CString::ReleaseBuffer(int nNewLength) {
  ASSERT(nNewLength >= -1 && nNewLength <= GetLength());
  if (nNewLength < 0 || static_cast<size_t>(nNewLength) > s_.size()) {
    nNewLength = static_cast<int>(std::strlen(s_.c_str()));
  }
  s_.resize(static_cast<size_t>(nNewLength));
}

LPTSTR CString::GetBufferSetLength(int nNewLength) {
  // Unlike GetBuffer this also shortens, dropping the bytes past nNewLength.
  s_.resize(nNewLength < 0 ? 0 : static_cast<size_t>(nNewLength), '\0');
  return &s_[0];
}

CString operator+(const CString& a, const CString& b) { return CString(a.str() + b.str()); }
CString operator+(const CString& a, LPCSTR b) { return CString(a.str() + or_empty(b)); }
CString operator+(LPCSTR a, const CString& b) { return CString(or_empty(a) + b.str()); }
CString operator+(const CString& a, char b) { return CString(a.str() + b); }
CString operator+(char a, const CString& b) { return CString(a + b.str()); }

namespace {
int cmp(const CString& a, LPCSTR b) { return std::strcmp(a.GetString(), or_empty(b)); }
}  // namespace

bool operator==(const CString& a, const CString& b) { return a.str() == b.str(); }
bool operator==(const CString& a, LPCSTR b) { return cmp(a, b) == 0; }
bool operator==(LPCSTR a, const CString& b) { return cmp(b, a) == 0; }
bool operator!=(const CString& a, const CString& b) { return !(a == b); }
bool operator!=(const CString& a, LPCSTR b) { return !(a == b); }
bool operator!=(LPCSTR a, const CString& b) { return !(a == b); }
bool operator<(const CString& a, const CString& b) { return cmp(a, b.GetString()) < 0; }
bool operator<(const CString& a, LPCSTR b) { return cmp(a, b) < 0; }
// With the C string on the left, cmp takes its arguments swapped and the test is turned round: "a"
// < CString("b") asks whether "b" compares greater than "a".
bool operator<(LPCSTR a, const CString& b) { return cmp(b, a) > 0; }
bool operator>(const CString& a, const CString& b) { return cmp(a, b.GetString()) > 0; }
bool operator>(const CString& a, LPCSTR b) { return cmp(a, b) > 0; }
bool operator>(LPCSTR a, const CString& b) { return cmp(b, a) < 0; }
// The <= and >= forms negate > and <, so each pair stays consistent and the ordering lives in cmp
// alone.
bool operator<=(const CString& a, const CString& b) { return !(a > b); }
bool operator<=(const CString& a, LPCSTR b) { return !(a > b); }
bool operator<=(LPCSTR a, const CString& b) { return !(a > b); }
bool operator>=(const CString& a, const CString& b) { return !(a < b); }
bool operator>=(const CString& a, LPCSTR b) { return !(a < b); }
bool operator>=(LPCSTR a, const CString& b) { return !(a < b); }

// No NUL is stored. The length must come first, because operator>> relies on it to know where the
// text ends.
CArchive& operator<<(CArchive& ar, const CString& s) {
  ar << static_cast<DWORD>(s.GetLength());
  ar.Write(s.GetString(), static_cast<UINT>(s.GetLength()));
  return ar;
}

CArchive& operator>>(CArchive& ar, CString& s) {
  DWORD n = 0;
  ar >> n;
  // The stated length comes from the file: grow with the bytes actually read,
  // so a damaged length ends at the end of the file, not in a huge buffer.
  std::string text;
  char chunk[4096];
  for (DWORD left = n; left > 0;) {
    const UINT want = left < sizeof chunk ? static_cast<UINT>(left) : static_cast<UINT>(sizeof chunk);
    // Read may return less than asked, so the loop goes on until left reaches 0. A length of 10000
    // takes at least three reads: 4096, 4096 and 1808.
    const UINT got = ar.Read(chunk, want);
    if (got == 0) throw new CArchiveException(CArchiveException::endOfFile, ar.GetFile()->GetFilePath());
    text.append(chunk, got);
    left -= got;
  }
  // Assigned only once all bytes have arrived, so s keeps its old value when the loop throws.
  s = CString(text);
  return ar;
}

CDumpContext& operator<<(CDumpContext& dc, const CString& s) { return dc << s.GetString(); }

// ------------------------------------------------------------- CStringArray

IMPLEMENT_SERIAL(CStringArray, CObject, 0)

void CStringArray::SetSize(INT_PTR nNewSize, INT_PTR) { v_.set_size(nNewSize); }
CString CStringArray::GetAt(INT_PTR nIndex) const { return v_.get(nIndex); }
void CStringArray::SetAt(INT_PTR nIndex, LPCTSTR newElement) { v_.set(nIndex, CString(newElement)); }
CString& CStringArray::ElementAt(INT_PTR nIndex) { return v_.at(nIndex); }
const CString& CStringArray::operator[](INT_PTR nIndex) const { return v_.cref(nIndex); }
void CStringArray::SetAtGrow(INT_PTR nIndex, LPCTSTR newElement) { v_.set_grow(nIndex, CString(newElement)); }
// The temporary CString turns a null newElement into an empty element.
INT_PTR CStringArray::Add(LPCTSTR newElement) { return v_.add(CString(newElement)); }
INT_PTR CStringArray::Add(const CString& newElement) { return v_.add(newElement); }
INT_PTR CStringArray::Append(const CStringArray& src) { return v_.append(src.v_); }
void CStringArray::Copy(const CStringArray& src) { v_.copy(src.v_); }

void CStringArray::InsertAt(INT_PTR nIndex, LPCTSTR newElement, INT_PTR nCount) {
  v_.insert(nIndex, CString(newElement), nCount);
}

void CStringArray::InsertAt(INT_PTR nStartIndex, const CStringArray* pNewArray) {
  if (pNewArray) v_.insert(nStartIndex, pNewArray->v_);
}

void CStringArray::RemoveAt(INT_PTR nIndex, INT_PTR nCount) { v_.remove(nIndex, nCount); }

void CStringArray::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << static_cast<DWORD>(v_.size());
    for (INT_PTR i = 0; i < v_.size(); ++i) ar << v_.cref(i);
  } else {
    DWORD n = 0;
    ar >> n;
    // The old elements go only after the count has been read. If a later element throws, the array
    // keeps those loaded so far.
    RemoveAll();
    for (DWORD i = 0; i < n; ++i) {
      CString s;
      ar >> s;
      v_.add(s);
    }
  }
}

void CStringArray::Dump(CDumpContext& dc) const {
  CObject::Dump(dc);
  dc << "with " << static_cast<LONGLONG>(v_.size()) << " elements\n";
  for (INT_PTR i = 0; i < v_.size(); ++i) {
    dc << "[" << static_cast<LONGLONG>(i) << "] = " << v_.cref(i) << "\n";
  }
}
