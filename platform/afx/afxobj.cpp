#include "platform/afx/afxobj.h"

#include <cstdio>
#include <iostream>

#include "platform/afx/afxfile.h"

// The schema 0xFFFF is what IsSerializable tests for, and the null base ends the walk in
// IsDerivedFrom.
const CRuntimeClass CObject::classCObject = {"CObject", int(sizeof(CObject)), 0xFFFF, nullptr, nullptr};

CRuntimeClass* CObject::GetRuntimeClass() const { return RUNTIME_CLASS(CObject); }

void CObject::Serialize(CArchive&) {}

void CObject::AssertValid() const {}

void CObject::Dump(CDumpContext& dc) const {
  dc << "a " << GetRuntimeClass()->m_lpszClassName << " at " << static_cast<const void*>(this) << "\n";
}

BOOL CObject::IsKindOf(const CRuntimeClass* pClass) const { return GetRuntimeClass()->IsDerivedFrom(pClass); }

BOOL CObject::IsSerializable() const { return GetRuntimeClass()->m_wSchema != 0xFFFF; }

CObject* CRuntimeClass::CreateObject() const { return m_pfnCreateObject ? m_pfnCreateObject() : nullptr; }

// The walk starts at this record, so a class counts as derived from itself. Records are compared
// by address, not by name.
BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* pBaseClass) const {
  for (const CRuntimeClass* c = this; c; c = c->m_pBaseClass) {
    if (c == pBaseClass) return TRUE;
  }
  return FALSE;
}

// ---------------------------------------------------------------- CArchive

CArchive::CArchive(CFile* pFile, UINT nMode) : m_pFile(pFile), m_nMode(nMode) {}

UINT CArchive::Read(void* lpBuf, UINT nMax) { return m_pFile->Read(lpBuf, nMax); }

void CArchive::Write(const void* lpBuf, UINT nMax) { m_pFile->Write(lpBuf, nMax); }

void CArchive::Flush() {
  if (IsStoring()) m_pFile->Flush();
}

// The CFile stays open; closing it is left to the caller.
void CArchive::Close() { Flush(); }

void CArchive::read_exactly(void* buf, UINT n) {
  auto* p = static_cast<char*>(buf);
  UINT got = 0;
  while (got < n) {
    UINT r = m_pFile->Read(p + got, n - got);
    if (r == 0) throw new CArchiveException(CArchiveException::endOfFile, m_pFile->GetFilePath());
    got += r;
  }
}

#define AFX_ARCHIVE_VALUE_(T)            \
  CArchive& CArchive::operator<<(T v) {  \
    Write(&v, sizeof v);                 \
    return *this;                        \
  }                                      \
  CArchive& CArchive::operator>>(T& v) { \
    read_exactly(&v, sizeof v);          \
    return *this;                        \
  }
AFX_ARCHIVE_VALUE_(BYTE)
AFX_ARCHIVE_VALUE_(WORD)
AFX_ARCHIVE_VALUE_(LONG)
AFX_ARCHIVE_VALUE_(DWORD)
AFX_ARCHIVE_VALUE_(float)
AFX_ARCHIVE_VALUE_(double)
AFX_ARCHIVE_VALUE_(LONGLONG)
#undef AFX_ARCHIVE_VALUE_

// ------------------------------------------------------------ CDumpContext

CDumpContext afxDump;

void CDumpContext::write(const std::string& text) {
  if (m_pFile) {
    m_pFile->Write(text.data(), static_cast<UINT>(text.size()));
  } else {
    std::cerr << text;
  }
}

CDumpContext& CDumpContext::operator<<(LPCSTR lpsz) {
  write(lpsz ? lpsz : "(null)");
  return *this;
}

CDumpContext& CDumpContext::operator<<(const void* lp) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%p", lp);
  write(buf);
  return *this;
}

// The object's own Dump writes back into this context, so nested objects appear in place.
CDumpContext& CDumpContext::operator<<(const CObject* pOb) {
  if (pOb) {
    pOb->Dump(*this);
  } else {
    write("NULL");
  }
  return *this;
}

CDumpContext& CDumpContext::operator<<(const CObject& ob) { return *this << &ob; }

CDumpContext& CDumpContext::operator<<(int n) {
  write(std::to_string(n));
  return *this;
}

CDumpContext& CDumpContext::operator<<(UINT u) {
  write(std::to_string(u));
  return *this;
}

CDumpContext& CDumpContext::operator<<(LONGLONG n) {
  write(std::to_string(n));
  return *this;
}

CDumpContext& CDumpContext::operator<<(double d) {
  char buf[64];
  // Six decimals are printed: 0.5 becomes "0.500000".
  std::snprintf(buf, sizeof buf, "%f", d);
  write(buf);
  return *this;
}

void CDumpContext::Flush() {
  if (m_pFile) {
    m_pFile->Flush();
  } else {
    std::cerr.flush();
  }
}
