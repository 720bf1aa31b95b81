#pragma once
// The class library's pointer arrays and its string-to-string map. The arrays
// hold pointers they do not own: removing or clearing never deletes what they
// point at (a subclass that owns its elements deletes them itself).
//
// Out-of-range access is defined: GetAt gives null, SetAt does nothing,
// ElementAt and operator[] give a scratch slot that is not part of the array
// (set to null on each such use). Builds without NDEBUG assert on it first,
// as the class library's debug builds do (afxarray.h lists what asserts).
// Growth past the end (InsertAt, SetAtGrow, SetSize) fills with null, as the
// class library does; the report parser relies on inserting at an index
// beyond the end.

#include "platform/afx/afxobj.h"
#include "platform/afx/afxarray.h"
#include "platform/afx/afxstr.h"

#include <map>
#include <string>

/// An iteration position of a collection; null means "no more".
struct AfxPosition_ {};
typedef AfxPosition_* POSITION;
#define BEFORE_START_POSITION ((POSITION)-1L)

namespace afx {

// The members both pointer arrays share, over one body. Self is the array
// class itself, so Append, Copy and InsertAt take only an array of its kind.
template <class Self, class T>
class PtrArrayOf : public CObject {
 public:
  PtrArrayOf() = default;
  ~PtrArrayOf() override = default;
  PtrArrayOf(const PtrArrayOf&) = delete;
  PtrArrayOf& operator=(const PtrArrayOf&) = delete;

  INT_PTR GetSize() const { return v_.size(); }
  INT_PTR GetCount() const { return v_.size(); }
  BOOL IsEmpty() const { return v_.size() == 0; }
  INT_PTR GetUpperBound() const { return v_.size() - 1; }
  /// New slots are null; a negative size counts as 0; nGrowBy is ignored.
  void SetSize(INT_PTR nNewSize, INT_PTR nGrowBy = -1) {
    (void)nGrowBy;
    v_.set_size(nNewSize);
  }
  void FreeExtra() { v_.shrink(); }
  void RemoveAll() { v_.clear(); }

  T GetAt(INT_PTR nIndex) const { return v_.get(nIndex); }
  void SetAt(INT_PTR nIndex, T newElement) { v_.set(nIndex, newElement); }
  T& ElementAt(INT_PTR nIndex) { return v_.at(nIndex); }
  T operator[](INT_PTR nIndex) const { return v_.get(nIndex); }
  T& operator[](INT_PTR nIndex) { return v_.at(nIndex); }
  T* GetData() { return v_.data(); }
  T const* GetData() const { return v_.data(); }

  /// Grows with nulls when nIndex is past the end; nothing for nIndex < 0.
  void SetAtGrow(INT_PTR nIndex, T newElement) { v_.set_grow(nIndex, newElement); }
  /// Returns the new element's index.
  INT_PTR Add(T newElement) { return v_.add(newElement); }
  /// Returns the index of the first appended element.
  INT_PTR Append(const Self& src) { return v_.append(body(src)); }
  void Copy(const Self& src) { v_.copy(body(src)); }
  /// Inserts nCount copies before nIndex; past the end the array first grows
  /// to nIndex with nulls. Nothing for nIndex < 0 or nCount < 1.
  void InsertAt(INT_PTR nIndex, T newElement, INT_PTR nCount = 1) { v_.insert(nIndex, newElement, nCount); }
  void InsertAt(INT_PTR nStartIndex, const Self* pNewArray) {
    if (pNewArray) v_.insert(nStartIndex, body(*pNewArray));
  }
  /// Removes up to nCount elements from nIndex; nothing when nIndex is outside.
  void RemoveAt(INT_PTR nIndex, INT_PTR nCount = 1) { v_.remove(nIndex, nCount); }

  void Dump(CDumpContext& dc) const override {
    CObject::Dump(dc);
    dc << "with " << static_cast<LONGLONG>(GetSize()) << " elements\n";
  }

 private:
  static const ArrayBody<T>& body(const Self& a) { return static_cast<const PtrArrayOf&>(a).v_; }

  ArrayBody<T> v_;
};

}  // namespace afx

class CPtrArray : public afx::PtrArrayOf<CPtrArray, void*> {
  DECLARE_DYNAMIC(CPtrArray)
};

class CObArray : public afx::PtrArrayOf<CObArray, CObject*> {
  DECLARE_SERIAL(CObArray)
};

/// A map of strings to strings with exact (case-sensitive) keys. Iteration
/// visits every pair once, in ascending byte order of the keys (the class
/// library's order is its hash order, which no caller may rely on). A
/// position stays valid while its own pair is not removed.
class CMapStringToString : public CObject {
  DECLARE_SERIAL(CMapStringToString)

 public:
  CMapStringToString() = default;
  ~CMapStringToString() override = default;
  CMapStringToString(const CMapStringToString&) = delete;
  CMapStringToString& operator=(const CMapStringToString&) = delete;

  INT_PTR GetCount() const { return static_cast<INT_PTR>(m_.size()); }
  INT_PTR GetSize() const { return GetCount(); }
  BOOL IsEmpty() const { return m_.empty(); }

  /// TRUE and the value when the key is present; rValue is left alone
  /// otherwise.
  BOOL Lookup(LPCTSTR key, CString& rValue) const;
  /// The value of key, created empty when absent.
  CString& operator[](LPCTSTR key);
  void SetAt(LPCTSTR key, LPCTSTR newValue);
  /// TRUE when the key was present.
  BOOL RemoveKey(LPCTSTR key);
  void RemoveAll() { m_.clear(); }

  /// Null for an empty map.
  POSITION GetStartPosition() const;
  /// Gives the pair at rNextPosition and moves it on (null after the last).
  void GetNextAssoc(POSITION& rNextPosition, CString& rKey, CString& rValue) const;

  void Serialize(CArchive& ar) override;
  void Dump(CDumpContext& dc) const override;

 private:
  std::map<std::string, CString> m_;
};
