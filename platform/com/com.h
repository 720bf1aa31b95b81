#pragma once
// The COM stand-in: HRESULTs, BSTRs (UTF-16 code units behind a length prefix),
// GUIDs, IUnknown/IDispatch, per-thread apartments and error information, and
// CoCreateInstance over a table of in-process servers that register themselves
// from static initialisers. The ANSI code page is UTF-8.

#include <atomic>
#include <string>
#include <string_view>

#include "platform/win32/windef.h"
#include "platform/win32/winerror.h"

// ---- Calling conventions (the results are in platform/win32/winerror.h) ----

#define STDMETHODCALLTYPE
#define STDAPI extern "C" HRESULT
#define STDAPI_(type) extern "C" type

// ---- Strings ---------------------------------------------------------------

// Windows' wchar_t is 16 bits; ours is not, so the wide character is char16_t
// and wide literals are written u"...".
typedef char16_t WCHAR;
typedef WCHAR OLECHAR;
typedef WCHAR* LPWSTR;
typedef const WCHAR* LPCWSTR;
typedef OLECHAR* LPOLESTR;
typedef const OLECHAR* LPCOLESTR;
typedef OLECHAR* BSTR;

/// A new BSTR holding a copy of the NUL-terminated text; null for null text
/// or when memory runs out.
BSTR SysAllocString(const OLECHAR* psz);
/// A new BSTR of `ui` characters copied from `pch` (left zeroed when null).
BSTR SysAllocStringLen(const OLECHAR* pch, UINT ui);
/// A new BSTR whose `len` bytes are copied from `psz` (narrow bytes kept as they are).
BSTR SysAllocStringByteLen(LPCSTR psz, UINT len);
/// Replaces *pbstr by a new copy of psz; FALSE when memory runs out.
INT SysReAllocString(BSTR* pbstr, const OLECHAR* psz);
/// Frees a BSTR; null is fine.
void SysFreeString(BSTR bstrString);
/// Characters in the BSTR (from its prefix, so embedded NULs count); 0 for null.
UINT SysStringLen(BSTR pbstr);
UINT SysStringByteLen(BSTR bstr);

#define CP_ACP 0
#define CP_OEMCP 1
#define CP_UTF8 65001
#define MB_ERR_INVALID_CHARS 0x00000008
#define WC_ERR_INVALID_CHARS 0x00000080

/// UTF-8 (the ANSI and OEM code pages here) to UTF-16. A length of -1 takes
/// the NUL-terminated text and counts its NUL; a destination size of 0 asks
/// for the size needed. Returns the characters written, 0 on failure (invalid
/// input with MB_ERR_INVALID_CHARS, a destination too small); bad bytes become
/// U+FFFD otherwise.
int MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCSTR lpMultiByteStr, int cbMultiByte, LPWSTR lpWideCharStr,
                        int cchWideChar);
/// UTF-16 to UTF-8, the same conventions. An unpaired surrogate becomes
/// U+FFFD (or fails with WC_ERR_INVALID_CHARS); the default-character
/// arguments must be null for UTF-8, as on the platform.
int WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWSTR lpWideCharStr, int cchWideChar, LPSTR lpMultiByteStr,
                        int cbMultiByte, LPCSTR lpDefaultChar, LPBOOL lpUsedDefaultChar);

// ---- GUIDs -----------------------------------------------------------------

struct GUID {
  DWORD Data1;
  WORD Data2;
  WORD Data3;
  BYTE Data4[8];
};
typedef GUID IID;
typedef GUID CLSID;
typedef const GUID& REFGUID;
typedef const IID& REFIID;
typedef const CLSID& REFCLSID;
typedef GUID* LPGUID;
typedef CLSID* LPCLSID;

inline bool operator==(const GUID& a, const GUID& b) {
  if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
  for (int i = 0; i < 8; ++i)
    if (a.Data4[i] != b.Data4[i]) return false;
  return true;
}
inline bool operator!=(const GUID& a, const GUID& b) { return !(a == b); }
inline bool operator<(const GUID& a, const GUID& b) {
  if (a.Data1 != b.Data1) return a.Data1 < b.Data1;
  if (a.Data2 != b.Data2) return a.Data2 < b.Data2;
  if (a.Data3 != b.Data3) return a.Data3 < b.Data3;
  for (int i = 0; i < 8; ++i)
    if (a.Data4[i] != b.Data4[i]) return a.Data4[i] < b.Data4[i];
  return false;
}
inline BOOL IsEqualGUID(REFGUID a, REFGUID b) { return a == b ? TRUE : FALSE; }
#define IsEqualIID(a, b) IsEqualGUID(a, b)
#define IsEqualCLSID(a, b) IsEqualGUID(a, b)

inline constexpr GUID GUID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};

/// Writes "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (upper case, 39 characters
/// with the NUL); returns that count, or 0 when cchMax is too small.
int StringFromGUID2(REFGUID rguid, LPOLESTR lpsz, int cchMax);
/// Reads the braced text form (either case); CO_E_CLASSSTRING when malformed.
#define CO_E_CLASSSTRING ((HRESULT)0x800401F3L)
HRESULT CLSIDFromString(LPCOLESTR lpsz, LPCLSID pclsid);
#define IIDFromString(lpsz, lpiid) CLSIDFromString(lpsz, lpiid)
/// A fresh random (version 4) GUID.
HRESULT CoCreateGuid(GUID* pguid);

// ---- Interfaces ------------------------------------------------------------

typedef DWORD LCID;
typedef LONG DISPID;
typedef DISPID* LPDISPID;
struct ITypeInfo;  // never handed out: type information is not kept
struct DISPPARAMS;
struct VARIANT;
struct EXCEPINFO;

struct IUnknown {
  virtual HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) = 0;
  virtual ULONG STDMETHODCALLTYPE AddRef() = 0;
  virtual ULONG STDMETHODCALLTYPE Release() = 0;

 protected:
  ~IUnknown() = default;  // objects go by Release, never by delete through the interface
};
typedef IUnknown* LPUNKNOWN;

struct IDispatch : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* pctinfo) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid,
                                                  DISPID* rgDispId) = 0;
  virtual HRESULT STDMETHODCALLTYPE Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags,
                                           DISPPARAMS* pDispParams, VARIANT* pVarResult, EXCEPINFO* pExcepInfo,
                                           UINT* puArgErr) = 0;

 protected:
  ~IDispatch() = default;
};
typedef IDispatch* LPDISPATCH;

struct IErrorInfo : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetGUID(GUID* pGUID) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetSource(BSTR* pBstrSource) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetDescription(BSTR* pBstrDescription) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetHelpFile(BSTR* pBstrHelpFile) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetHelpContext(DWORD* pdwHelpContext) = 0;

 protected:
  ~IErrorInfo() = default;
};

struct ICreateErrorInfo : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE SetGUID(REFGUID rguid) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetSource(LPOLESTR szSource) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetDescription(LPOLESTR szDescription) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetHelpFile(LPOLESTR szHelpFile) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetHelpContext(DWORD dwHelpContext) = 0;

 protected:
  ~ICreateErrorInfo() = default;
};

inline constexpr IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IDispatch = {0x00020400, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IErrorInfo = {0x1CF2B120, 0x547D, 0x101B, {0x8E, 0x65, 0x08, 0x00, 0x2B, 0x2B, 0xD1, 0x19}};
inline constexpr IID IID_ICreateErrorInfo = {
    0x22F03340, 0x547D, 0x101B, {0x8E, 0x65, 0x08, 0x00, 0x2B, 0x2B, 0xD1, 0x19}};

// ---- Apartments and objects --------------------------------------------------

#define COINIT_MULTITHREADED 0x0
#define COINIT_APARTMENTTHREADED 0x2
#define CLSCTX_INPROC_SERVER 0x1
#define CLSCTX_INPROC_HANDLER 0x2
#define CLSCTX_LOCAL_SERVER 0x4
#define CLSCTX_REMOTE_SERVER 0x10
#define CLSCTX_SERVER (CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER)
#define CLSCTX_ALL (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER)

/// Counted per thread: the first call of a thread gives S_OK, later ones S_FALSE;
/// each needs its CoUninitialize. A different concurrency model than the
/// thread's first gives RPC_E_CHANGED_MODE (and needs no CoUninitialize).
HRESULT CoInitialize(LPVOID pvReserved);
HRESULT CoInitializeEx(LPVOID pvReserved, DWORD dwCoInit);
void CoUninitialize();

/// Creates an object of a registered in-process server. CO_E_NOTINITIALIZED
/// before CoInitialize on this thread; REGDB_E_CLASSNOTREG for a class nobody
/// registered (or a context without CLSCTX_INPROC_SERVER).
HRESULT CoCreateInstance(REFCLSID rclsid, LPUNKNOWN pUnkOuter, DWORD dwClsContext, REFIID riid, LPVOID* ppv);

/// The thread's error object: SetErrorInfo replaces it (null clears it; the
/// object is AddRef'd); GetErrorInfo hands it over and clears it, S_FALSE
/// with a null object when there is none.
HRESULT SetErrorInfo(ULONG dwReserved, IErrorInfo* perrinfo);
HRESULT GetErrorInfo(ULONG dwReserved, IErrorInfo** pperrinfo);
HRESULT CreateErrorInfo(ICreateErrorInfo** pperrinfo);

// ---- Our helpers at the edge -------------------------------------------------

namespace com {

/// What an in-process server offers: makes one object and asks it for `iid`.
/// `outer` is the aggregating object, if any (refuse with CLASS_E_NOAGGREGATION).
using CreateFunction = HRESULT (*)(IUnknown* outer, REFIID iid, void** object);

/// Adds a class to the table CoCreateInstance looks in; a second registration
/// of the same class replaces the first. Safe from a static initialiser.
void register_inproc_server(REFCLSID clsid, CreateFunction create);

/// Registers a class from a static initialiser:
///   static com::InprocServerRegistration reg(CLSID_Thing, &create_thing);
struct InprocServerRegistration {
  InprocServerRegistration(REFCLSID clsid, CreateFunction create) { register_inproc_server(clsid, create); }
};

/// UTF-8 text to a new BSTR (bad bytes become U+FFFD); the caller frees it.
BSTR to_bstr(std::string_view utf8);
/// A BSTR's text in UTF-8 (unpaired surrogates become U+FFFD); "" for null.
std::string from_bstr(BSTR bstr);
/// The braced upper-case text form of a GUID.
std::string guid_text(REFGUID guid);
/// Reads the braced text form (either case); false when malformed.
bool parse_guid(std::string_view text, GUID* guid);

/// Sets the thread's error information to an object whose description is
/// `description` (UTF-8) and whose source is `source`.
void set_error_description(std::string_view description, std::string_view source = {});
/// Takes the thread's error object (clearing it) and gives its description in
/// UTF-8; "" when the thread has none.
std::string take_error_description();

/// IUnknown's counting for an object that is made holding one reference and
/// deletes itself when the last one goes. The object answers QueryInterface
/// itself; with several interfaces, AddRef and Release serve them all.
template <class... Interfaces>
class RefCounted : public Interfaces... {
 public:
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override {
    ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }

 protected:
  RefCounted() = default;
  virtual ~RefCounted() = default;

 private:
  std::atomic<ULONG> refs_{1};
};

/// Owns one BSTR; frees it when it goes.
class Bstr {
 public:
  Bstr() = default;
  explicit Bstr(std::string_view utf8) : b_(to_bstr(utf8)) {}
  ~Bstr() { SysFreeString(b_); }
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;
  Bstr(Bstr&& other) noexcept : b_(other.b_) { other.b_ = nullptr; }
  Bstr& operator=(Bstr&& other) noexcept {
    if (this != &other) {
      SysFreeString(b_);
      b_ = other.b_;
      other.b_ = nullptr;
    }
    return *this;
  }

  BSTR get() const { return b_; }
  /// For an [out] argument: frees what is held and gives the slot.
  BSTR* out() {
    SysFreeString(b_);
    b_ = nullptr;
    return &b_;
  }
  std::string text() const { return from_bstr(b_); }

 private:
  BSTR b_ = nullptr;
};

}  // namespace com
