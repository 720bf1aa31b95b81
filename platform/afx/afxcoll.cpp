#include "platform/afx/afxcoll.h"

IMPLEMENT_DYNAMIC(CPtrArray, CObject)
IMPLEMENT_SERIAL(CObArray, CObject, 0)
IMPLEMENT_SERIAL(CMapStringToString, CObject, 0)

// A position is the address of a pair in the map; the next pair is found
// again by its key, so removing other pairs does not spoil a position.
namespace {

using Pair = std::map<std::string, CString>::value_type;

POSITION to_position(const Pair* p) { return reinterpret_cast<POSITION>(const_cast<Pair*>(p)); }

const Pair* from_position(POSITION pos) { return reinterpret_cast<const Pair*>(pos); }

}  // namespace

// On a miss rValue keeps what the caller had in it.
BOOL CMapStringToString::Lookup(LPCTSTR key, CString& rValue) const {
  auto it = m_.find(key ? key : "");
  if (it == m_.end()) return FALSE;
  rValue = it->second;
  return TRUE;
}

// A missing key is added with an empty value, so even a read through this operator can grow the
// map.
CString& CMapStringToString::operator[](LPCTSTR key) { return m_[key ? key : ""]; }

void CMapStringToString::SetAt(LPCTSTR key, LPCTSTR newValue) { m_[key ? key : ""] = newValue; }

BOOL CMapStringToString::RemoveKey(LPCTSTR key) { return m_.erase(key ? key : "") != 0; }

POSITION CMapStringToString::GetStartPosition() const { return m_.empty() ? nullptr : to_position(&*m_.begin()); }

void CMapStringToString::GetNextAssoc(POSITION& rNextPosition, CString& rKey, CString& rValue) const {
  const Pair* p =
      rNextPosition == BEFORE_START_POSITION ? (m_.empty() ? nullptr : &*m_.begin()) : from_position(rNextPosition);
  if (!p) {
    rNextPosition = nullptr;
    return;
  }
  rKey = p->first;
  rValue = p->second;
  auto it = m_.upper_bound(p->first);
  rNextPosition = it == m_.end() ? nullptr : to_position(&*it);
}

void CMapStringToString::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << static_cast<DWORD>(m_.size());
    for (const auto& kv : m_) ar << CString(kv.first) << kv.second;
  } else {
    DWORD n = 0;
    ar >> n;
    // Loading replaces the old contents instead of merging with them.
    m_.clear();
    for (DWORD i = 0; i < n; ++i) {
      CString key, value;
      ar >> key >> value;
      m_[key.str()] = value;
    }
  }
}

void CMapStringToString::Dump(CDumpContext& dc) const {
  CObject::Dump(dc);
  dc << "with " << static_cast<LONGLONG>(m_.size()) << " elements\n";
  for (const auto& kv : m_) dc << "[" << kv.first.c_str() << "] = " << kv.second << "\n";
}
