#pragma once
// The class library's root class CObject with its run-time class records, and
// the minimal archive and dump context that its serialisation and dump slots
// take. Classes join the run-time class tree through DECLARE_DYNAMIC /
// IMPLEMENT_DYNAMIC (or the _SERIAL and _DYNCREATE forms).

#include "platform/win32/windef.h"

#include <string>

class CObject;
class CArchive;
class CDumpContext;
class CFile;
class CString;

/// One class of the run-time class tree. An aggregate, so the records made by
/// IMPLEMENT_DYNAMIC are built before any constructor runs.
struct CRuntimeClass {
  LPCSTR m_lpszClassName;
  int m_nObjectSize;
  UINT m_wSchema;  // 0xFFFF for classes that cannot be serialised
  CObject* (*m_pfnCreateObject)();
  CRuntimeClass* m_pBaseClass;

  /// A new object of the class, or null when it has no default creation.
  CObject* CreateObject() const;
  /// TRUE when this class is pBaseClass or derives from it.
  BOOL IsDerivedFrom(const CRuntimeClass* pBaseClass) const;
};

#define RUNTIME_CLASS(class_name) (const_cast<CRuntimeClass*>(&class_name::class##class_name))

#define DECLARE_DYNAMIC(class_name)             \
 public:                                        \
  static const CRuntimeClass class##class_name; \
  virtual CRuntimeClass* GetRuntimeClass() const;

#define DECLARE_DYNCREATE(class_name) \
  DECLARE_DYNAMIC(class_name)         \
  static CObject* CreateObject();

#define DECLARE_SERIAL(class_name) DECLARE_DYNCREATE(class_name)

#define AFX_IMPLEMENT_RUNTIMECLASS_(class_name, base_class_name, schema, pfnNew)                                   \
  const CRuntimeClass class_name::class##class_name = {#class_name, int(sizeof(class_name)), UINT(schema), pfnNew, \
                                                       RUNTIME_CLASS(base_class_name)};                            \
  CRuntimeClass* class_name::GetRuntimeClass() const { return RUNTIME_CLASS(class_name); }

#define IMPLEMENT_DYNAMIC(class_name, base_class_name) \
  AFX_IMPLEMENT_RUNTIMECLASS_(class_name, base_class_name, 0xFFFF, nullptr)

#define IMPLEMENT_DYNCREATE(class_name, base_class_name)         \
  CObject* class_name::CreateObject() { return new class_name; } \
  AFX_IMPLEMENT_RUNTIMECLASS_(class_name, base_class_name, 0xFFFF, class_name::CreateObject)

#define IMPLEMENT_SERIAL(class_name, base_class_name, wSchema)   \
  CObject* class_name::CreateObject() { return new class_name; } \
  AFX_IMPLEMENT_RUNTIMECLASS_(class_name, base_class_name, wSchema, class_name::CreateObject)

/// The root class. Its virtual slots, in order: run-time class query,
/// destructor, serialisation, validity check, dump.
class CObject {
 public:
  static const CRuntimeClass classCObject;
  virtual CRuntimeClass* GetRuntimeClass() const;
  virtual ~CObject() = default;
  /// Does nothing here; a serialisable class writes or reads its members.
  virtual void Serialize(CArchive& ar);
  /// Does nothing here; a class checks its invariants (in checking builds).
  virtual void AssertValid() const;
  /// Writes the class name and address.
  virtual void Dump(CDumpContext& dc) const;

  BOOL IsKindOf(const CRuntimeClass* pClass) const;
  /// TRUE when the class was declared with DECLARE_SERIAL.
  BOOL IsSerializable() const;

 protected:
  CObject() = default;
  // Objects are not copied through the base: a derived class that wants
  // copies says so itself.
  CObject(const CObject&) = default;
  CObject& operator=(const CObject&) = default;
};

/// Binary storing and loading of values through a CFile, for Serialize.
/// Numbers are written in the machine's byte order; a CString as a 32-bit
/// length and its bytes. Reading past the end throws CArchiveException*.
class CArchive {
 public:
  enum Mode { store = 0, load = 1 };
  CArchive(CFile* pFile, UINT nMode);
  ~CArchive() = default;
  CArchive(const CArchive&) = delete;
  CArchive& operator=(const CArchive&) = delete;

  BOOL IsLoading() const { return (m_nMode & load) != 0; }
  BOOL IsStoring() const { return (m_nMode & load) == 0; }
  CFile* GetFile() const { return m_pFile; }

  UINT Read(void* lpBuf, UINT nMax);
  void Write(const void* lpBuf, UINT nMax);
  void Flush();
  void Close();

  CArchive& operator<<(BYTE by);
  CArchive& operator<<(WORD w);
  // LONG and DWORD are int and unsigned int here.
  CArchive& operator<<(LONG l);
  CArchive& operator<<(DWORD dw);
  CArchive& operator<<(float f);
  CArchive& operator<<(double d);
  CArchive& operator<<(LONGLONG ll);
  CArchive& operator>>(BYTE& by);
  CArchive& operator>>(WORD& w);
  CArchive& operator>>(LONG& l);
  CArchive& operator>>(DWORD& dw);
  CArchive& operator>>(float& f);
  CArchive& operator>>(double& d);
  CArchive& operator>>(LONGLONG& ll);
  // CString: declared beside CString in afxstr.h.

 private:
  void read_exactly(void* buf, UINT n);
  CFile* m_pFile;
  UINT m_nMode;
};

/// Diagnostic output of Dump: to a CFile when given one, else to standard
/// error.
class CDumpContext {
 public:
  explicit CDumpContext(CFile* pFile = nullptr) : m_pFile(pFile) {}
  CDumpContext& operator<<(LPCSTR lpsz);
  CDumpContext& operator<<(const void* lp);
  CDumpContext& operator<<(const CObject* pOb);
  CDumpContext& operator<<(const CObject& ob);
  CDumpContext& operator<<(int n);
  CDumpContext& operator<<(UINT u);
  CDumpContext& operator<<(LONGLONG n);
  CDumpContext& operator<<(double d);
  void Flush();

 private:
  void write(const std::string& text);
  CFile* m_pFile;
};

/// The process's dump context (standard error).
extern CDumpContext afxDump;
