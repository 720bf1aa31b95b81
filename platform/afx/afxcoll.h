#pragma once
// The class library's pointer arrays and its string-to-string map. The arrays
// hold pointers they do not own: removing or clearing never deletes what they
// point at (a subclass that owns its elements deletes them itself).
//
// Out-of-range access is defined in every build: GetAt gives null, SetAt does
// nothing, ElementAt and operator[] give a scratch slot that is not part of
// the array (set to null on each such use). Growth past the end (InsertAt,
// SetAtGrow, SetSize) fills with null, as the class library does; the report
// parser relies on inserting at an index beyond the end.

#include "platform/afx/afxobj.h"
#include "platform/afx/afxarray.h"
#include "platform/afx/afxstr.h"

#include <map>
#include <string>

/// An iteration position of a collection; null means "no more".
struct AfxPosition_ {};
typedef AfxPosition_* POSITION;
#define BEFORE_START_POSITION ((POSITION)-1L)

class CPtrArray : public CObject {
  DECLARE_DYNAMIC(CPtrArray)

 public:
  CPtrArray() = default;
  ~CPtrArray() override = default;
  CPtrArray(const CPtrArray&) = delete;
  CPtrArray& operator=(const CPtrArray&) = delete;

  INT_PTR GetSize() const { return v_.size(); }
  INT_PTR GetCount() const { return v_.size(); }
  BOOL IsEmpty() const { return v_.size() == 0; }
  INT_PTR GetUpperBound() const { return v_.size() - 1; }
  /// New slots are null; a negative size counts as 0; nGrowBy is ignored.
  void SetSize(INT_PTR nNewSize, INT_PTR nGrowBy = -1) { (void)nGrowBy; v_.set_size(nNewSize); }
  void FreeExtra() { v_.shrink(); }
  void RemoveAll() { v_.clear(); }

  void* GetAt(INT_PTR nIndex) const { return v_.get(nIndex); }
  void SetAt(INT_PTR nIndex, void* newElement) { v_.set(nIndex, newElement); }
  void*& ElementAt(INT_PTR nIndex) { return v_.at(nIndex); }
  void* operator[](INT_PTR nIndex) const { return v_.get(nIndex); }
  void*& operator[](INT_PTR nIndex) { return v_.at(nIndex); }
  void** GetData() { return v_.data(); }
  void* const* GetData() const { return v_.data(); }

  /// Grows with nulls when nIndex is past the end; nothing for nIndex < 0.
  void SetAtGrow(INT_PTR nIndex, void* newElement) { v_.set_grow(nIndex, newElement); }
  /// Returns the new element's index.
  INT_PTR Add(void* newElement) { return v_.add(newElement); }
  /// Returns the index of the first appended element.
  INT_PTR Append(const CPtrArray& src) { return v_.append(src.v_); }
  void Copy(const CPtrArray& src) { v_.copy(src.v_); }
  /// Inserts nCount copies before nIndex; past the end the array first grows
  /// to nIndex with nulls. Nothing for nIndex < 0 or nCount < 1.
  void InsertAt(INT_PTR nIndex, void* newElement, INT_PTR nCount = 1) { v_.insert(nIndex, newElement, nCount); }
  void InsertAt(INT_PTR nStartIndex, const CPtrArray* pNewArray) {
    if (pNewArray) v_.insert(nStartIndex, pNewArray->v_);
  }
  /// Removes up to nCount elements from nIndex; nothing when nIndex is outside.
  void RemoveAt(INT_PTR nIndex, INT_PTR nCount = 1) { v_.remove(nIndex, nCount); }

  void Dump(CDumpContext& dc) const override;

 private:
  afx::ArrayBody<void*> v_;
};

class CObArray : public CObject {
  DECLARE_SERIAL(CObArray)

 public:
  CObArray() = default;
  ~CObArray() override = default;
  CObArray(const CObArray&) = delete;
  CObArray& operator=(const CObArray&) = delete;

  INT_PTR GetSize() const { return v_.size(); }
  INT_PTR GetCount() const { return v_.size(); }
  BOOL IsEmpty() const { return v_.size() == 0; }
  INT_PTR GetUpperBound() const { return v_.size() - 1; }
  /// New slots are null; a negative size counts as 0; nGrowBy is ignored.
  void SetSize(INT_PTR nNewSize, INT_PTR nGrowBy = -1) { (void)nGrowBy; v_.set_size(nNewSize); }
  void FreeExtra() { v_.shrink(); }
  void RemoveAll() { v_.clear(); }

  CObject* GetAt(INT_PTR nIndex) const { return static_cast<CObject*>(v_.get(nIndex)); }
  void SetAt(INT_PTR nIndex, CObject* newElement) { v_.set(nIndex, newElement); }
  CObject*& ElementAt(INT_PTR nIndex) { return v_.at(nIndex); }
  CObject* operator[](INT_PTR nIndex) const { return GetAt(nIndex); }
  CObject*& operator[](INT_PTR nIndex) { return ElementAt(nIndex); }
  CObject** GetData() { return v_.data(); }
  CObject* const* GetData() const { return v_.data(); }

  /// Grows with nulls when nIndex is past the end; nothing for nIndex < 0.
  void SetAtGrow(INT_PTR nIndex, CObject* newElement) { v_.set_grow(nIndex, newElement); }
  /// Returns the new element's index.
  INT_PTR Add(CObject* newElement) { return v_.add(newElement); }
  /// Returns the index of the first appended element.
  INT_PTR Append(const CObArray& src) { return v_.append(src.v_); }
  void Copy(const CObArray& src) { v_.copy(src.v_); }
  /// Inserts nCount copies before nIndex; past the end the array first grows
  /// to nIndex with nulls. Nothing for nIndex < 0 or nCount < 1.
  void InsertAt(INT_PTR nIndex, CObject* newElement, INT_PTR nCount = 1) { v_.insert(nIndex, newElement, nCount); }
  void InsertAt(INT_PTR nStartIndex, const CObArray* pNewArray) {
    if (pNewArray) v_.insert(nStartIndex, pNewArray->v_);
  }
  /// Removes up to nCount elements from nIndex; nothing when nIndex is outside.
  void RemoveAt(INT_PTR nIndex, INT_PTR nCount = 1) { v_.remove(nIndex, nCount); }

  void Dump(CDumpContext& dc) const override;

 private:
  afx::ArrayBody<CObject*> v_;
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
