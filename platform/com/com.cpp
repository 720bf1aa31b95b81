/*
 * Provides the COM runtime calls that clients and in-process servers use, built on the standard
 * library. Text crosses between UTF-8 and UTF-16 through one set of converters, which serves the
 * code page calls, the BSTR helpers and the error texts. Servers register a creation function in a
 * process-wide table guarded by a mutex, and CoCreateInstance looks it up once the calling thread
 * has initialised its apartment. The apartment count and the current error object belong to each
 * thread, so an error must be collected on the thread that set it.
 */
#include "platform/com/com.h"

// BSTRs, text conversions, GUIDs, per-thread apartments and error objects, and
// the table of in-process servers behind CoCreateInstance.

#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <random>

namespace {

// ---- BSTR layout: a 32-bit byte count, the UTF-16 units, a 16-bit NUL. The
// pointer handed out points at the first unit, as on the platform.

constexpr std::size_t kPrefix = sizeof(std::uint32_t);

// Leaves the text itself unset for the caller to fill, and returns null when memory runs out. The
// count and terminator are written bytewise; with an odd byte_len the terminator falls on an odd
// address, where a direct OLECHAR store would be misaligned.
BSTR alloc_bytes(UINT byte_len) {
  char* block = static_cast<char*>(std::malloc(kPrefix + byte_len + sizeof(OLECHAR)));
  if (!block) return nullptr;
  std::uint32_t n = byte_len;
  std::memcpy(block, &n, kPrefix);
  std::memset(block + kPrefix + byte_len, 0, sizeof(OLECHAR));
  return reinterpret_cast<BSTR>(block + kPrefix);
}

std::size_t units_of(const OLECHAR* s) {
  std::size_t n = 0;
  while (s[n]) ++n;
  return n;
}

// ---- UTF-8 / UTF-16 ----------------------------------------------------------

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one code point at s[i]; false (and one byte consumed) when malformed.
bool decode_utf8(const unsigned char* s, std::size_t n, std::size_t& i, char32_t& cp) {
  unsigned char c = s[i];
  if (c < 0x80) {
    cp = c;
    ++i;
    return true;
  }
  int extra;
  char32_t min;
  // The lead byte fixes the number of continuation bytes, its own payload bits and the smallest
  // value that needs this length. E2 82 AC starts with cp = 2, then becomes 0x82 and finally
  // 0x20AC.
  if ((c & 0xE0) == 0xC0) {
    extra = 1, cp = c & 0x1F, min = 0x80;
  } else if ((c & 0xF0) == 0xE0) {
    extra = 2, cp = c & 0x0F, min = 0x800;
  } else if ((c & 0xF8) == 0xF0) {
    extra = 3, cp = c & 0x07, min = 0x10000;
  } else {
    ++i;
    return false;
  }
  // The last continuation byte sits at i + extra and must lie before n, so the loop below cannot
  // read past the input.
  if (i + static_cast<std::size_t>(extra) >= n) {  // truncated sequence
    ++i;
    return false;
  }
  for (int k = 1; k <= extra; ++k) {
    unsigned char t = s[i + k];
    if ((t & 0xC0) != 0x80) {
      // Only the lead byte is skipped on failure, so decoding resumes at the very next byte and a
      // valid character right after a broken one is not lost.
      ++i;
      return false;
    }
    cp = (cp << 6) | (t & 0x3F);
  }
  // Refuses overlong forms, values above the Unicode range and encoded surrogates. C0 80 decodes
  // to 0, which is below the minimum of 0x80, and so is malformed.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++i;
    return false;
  }
  i += extra + 1;
  return true;
}

// Both directions: the converted text, or false when flags ask to refuse bad input.
bool utf8_to_utf16(const char* src, std::size_t n, bool strict, std::u16string& out) {
  const auto* s = reinterpret_cast<const unsigned char*>(src);
  out.reserve(out.size() + n);  // never more units than bytes
  std::size_t i = 0;
  while (i < n) {
    if (s[i] < 0x80) {  // plain ASCII, the bulk of every qbXML document
      out.push_back(static_cast<char16_t>(s[i++]));
      continue;
    }
    char32_t cp;
    if (!decode_utf8(s, n, i, cp)) {
      if (strict) return false;
      // In lenient mode each malformed byte yields its own U+FFFD: the encoded surrogate ED A0 80
      // becomes three of them.
      cp = kReplacement;
    }
    if (cp >= 0x10000) {
      // Splits the 20 bits left after the subtraction into two halves. U+1F600 leaves 0xF600,
      // whose upper part 0x3D gives 0xD83D and whose lower part 0x200 gives 0xDE00.
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  return true;
}

// Expects a valid code point, which utf16_to_utf8 ensures by replacing lone surrogates first.
// U+00E9 takes the two-byte branch and becomes C3 A9.
void append_utf8(char32_t cp, std::string& out) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

bool utf16_to_utf8(const char16_t* s, std::size_t n, bool strict, std::string& out) {
  // A starting size that fits pure ASCII; longer output makes the string grow.
  out.reserve(out.size() + n);
  for (std::size_t i = 0; i < n; ++i) {
    char32_t cp = s[i];
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
      continue;
    }
    // A pair is joined only when the low surrogate lies within the n units, so a high surrogate at
    // the very end counts as unpaired.
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      if (strict) return false;
      cp = kReplacement;
    }
    append_utf8(cp, out);
  }
  return true;
}

// The bytes utf16_to_utf8 would write, with its failures.
bool utf8_length(const char16_t* s, std::size_t n, bool strict, std::size_t& bytes) {
  bytes = 0;
  for (std::size_t i = 0; i < n; ++i) {
    char32_t cp = s[i];
    if (cp < 0x80) {
      ++bytes;
      continue;
    }
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      // Any value from 0x10000 up takes four bytes, so the pair's real code point is not worked
      // out.
      cp = 0x10000;
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      if (strict) return false;
      cp = kReplacement;
    }
    bytes += cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4;
  }
  return true;
}

// utf16_to_utf8 into a buffer that holds what utf8_length counted (which
// also refused what a strict conversion refuses).
void utf16_to_utf8_into(const char16_t* s, std::size_t n, char* out) {
  for (std::size_t i = 0; i < n; ++i) {
    char32_t cp = s[i];
    if (cp < 0x80) {
      *out++ = static_cast<char>(cp);
      continue;
    }
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = kReplacement;
    }
    if (cp < 0x800) {
      *out++ = static_cast<char>(0xC0 | (cp >> 6));
    } else if (cp < 0x10000) {
      *out++ = static_cast<char>(0xE0 | (cp >> 12));
      *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    } else {
      *out++ = static_cast<char>(0xF0 | (cp >> 18));
      *out++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    }
    *out++ = static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// All three accepted code pages are converted as UTF-8; any other makes both conversion calls
// return 0.
bool known_code_page(UINT cp) { return cp == CP_ACP || cp == CP_OEMCP || cp == CP_UTF8; }

// ---- Apartments ------------------------------------------------------------

struct Apartment {
  // Counts the successful initialisations of this thread; model means something only while the
  // count is above 0.
  int count = 0;
  DWORD model = 0;
};
thread_local Apartment t_apartment;

// ---- Servers ---------------------------------------------------------------

struct ServerTable {
  // Guards servers, since registration and lookup may come from different threads.
  std::mutex mutex;
  std::map<GUID, com::CreateFunction> servers;
};

// A function-local table, so registrations from static initialisers of other
// translation units never run before it exists.
ServerTable& server_table() {
  static ServerTable table;
  return table;
}

// ---- Error objects -----------------------------------------------------------

class ErrorInfo final : public com::RefCounted<IErrorInfo, ICreateErrorInfo> {
 public:
  // IUnknown is answered with the IErrorInfo base, so repeated queries give the same pointer and
  // callers can compare identities. The explicit casts matter because the two interfaces are
  // separate base subobjects with different addresses.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IErrorInfo) {
      *ppv = static_cast<IErrorInfo*>(this);
    } else if (riid == IID_ICreateErrorInfo) {
      *ppv = static_cast<ICreateErrorInfo*>(this);
    } else {
      *ppv = nullptr;
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE GetGUID(GUID* pGUID) override {
    if (!pGUID) return E_INVALIDARG;
    *pGUID = guid_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetSource(BSTR* p) override { return copy_out(source_, p); }
  HRESULT STDMETHODCALLTYPE GetDescription(BSTR* p) override { return copy_out(description_, p); }
  HRESULT STDMETHODCALLTYPE GetHelpFile(BSTR* p) override { return copy_out(help_file_, p); }
  HRESULT STDMETHODCALLTYPE GetHelpContext(DWORD* p) override {
    if (!p) return E_INVALIDARG;
    *p = help_context_;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE SetGUID(REFGUID rguid) override {
    guid_ = rguid;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetSource(LPOLESTR s) override { return copy_in(s, source_); }
  HRESULT STDMETHODCALLTYPE SetDescription(LPOLESTR s) override { return copy_in(s, description_); }
  HRESULT STDMETHODCALLTYPE SetHelpFile(LPOLESTR s) override { return copy_in(s, help_file_); }
  HRESULT STDMETHODCALLTYPE SetHelpContext(DWORD c) override {
    help_context_ = c;
    return S_OK;
  }

 private:
  ~ErrorInfo() = default;

  // The caller owns the string and frees it with SysFreeString. A field that was not set comes
  // back as an empty BSTR, not as null.
  static HRESULT copy_out(const std::u16string& text, BSTR* p) {
    if (!p) return E_INVALIDARG;
    *p = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return *p ? S_OK : E_OUTOFMEMORY;
  }
  static HRESULT copy_in(LPOLESTR s, std::u16string& into) {
    // Copies up to the first zero unit; null clears the field.
    into = s ? std::u16string(s) : std::u16string();
    return S_OK;
  }

  GUID guid_ = GUID_NULL;
  std::u16string source_, description_, help_file_;
  DWORD help_context_ = 0;
};

// The thread's error object, released when the thread ends.
struct ThreadError {
  IErrorInfo* info = nullptr;
  // The slot holds one counted reference, which SetErrorInfo takes and GetErrorInfo gives away;
  // this releases one that nobody collected.
  ~ThreadError() {
    if (info) info->Release();
  }
};
thread_local ThreadError t_error;

int hex_value(OLECHAR c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

}  // namespace

// ---- BSTR ------------------------------------------------------------------

BSTR SysAllocString(const OLECHAR* psz) {
  if (!psz) return nullptr;
  return SysAllocStringLen(psz, static_cast<UINT>(units_of(psz)));
}

BSTR SysAllocStringLen(const OLECHAR* pch, UINT ui) {
  // Keeps prefix, text and terminator within 32 bits: at most 2147483644 units pass, so the byte
  // count given to alloc_bytes cannot wrap.
  if (ui > (0xFFFFFFFFu - kPrefix - 2) / sizeof(OLECHAR)) return nullptr;
  BSTR b = alloc_bytes(ui * sizeof(OLECHAR));
  if (!b) return nullptr;
  // A null source gives a zero-filled string of the asked length, for the caller to fill in.
  if (pch)
    std::memcpy(b, pch, ui * sizeof(OLECHAR));
  else
    std::memset(b, 0, ui * sizeof(OLECHAR));
  return b;
}

// Stores raw bytes without any conversion, so the length may be odd; SysStringLen then rounds
// down, giving 2 for 5 bytes.
BSTR SysAllocStringByteLen(LPCSTR psz, UINT len) {
  if (len > 0xFFFFFFFFu - kPrefix - 2) return nullptr;
  BSTR b = alloc_bytes(len);
  if (!b) return nullptr;
  if (psz)
    std::memcpy(b, psz, len);
  else
    std::memset(b, 0, len);
  reinterpret_cast<char*>(b)[len] = 0;
  return b;
}

INT SysReAllocString(BSTR* pbstr, const OLECHAR* psz) {
  if (!pbstr) return FALSE;
  // The copy is made before the old string is freed, so psz may point into *pbstr, and a failed
  // allocation leaves the old string in place. A null psz frees it, stores null and succeeds.
  BSTR fresh = SysAllocString(psz);
  if (psz && !fresh) return FALSE;
  SysFreeString(*pbstr);
  *pbstr = fresh;
  return TRUE;
}

void SysFreeString(BSTR bstrString) {
  if (!bstrString) return;
  // The allocation starts at the byte count, so the pointer steps back over it; only strings made
  // by the allocators above may come here.
  std::free(reinterpret_cast<char*>(bstrString) - kPrefix);
}

UINT SysStringByteLen(BSTR bstr) {
  if (!bstr) return 0;
  std::uint32_t n;
  // The length comes from the prefix and not from a search for NUL, so embedded NULs count.
  std::memcpy(&n, reinterpret_cast<const char*>(bstr) - kPrefix, kPrefix);
  return n;
}

UINT SysStringLen(BSTR pbstr) { return SysStringByteLen(pbstr) / sizeof(OLECHAR); }

// ---- Code pages --------------------------------------------------------------

int MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCSTR lpMultiByteStr, int cbMultiByte, LPWSTR lpWideCharStr,
                        int cchWideChar) {
  if (!known_code_page(CodePage) || !lpMultiByteStr || cbMultiByte == 0 || cchWideChar < 0 ||
      (cchWideChar > 0 && !lpWideCharStr))
    return 0;
  // A negative length means NUL-terminated, and the terminator is converted and counted too: "abc"
  // with -1 returns 4, with 3 it returns 3 and no terminator is written.
  std::size_t n = cbMultiByte < 0 ? std::strlen(lpMultiByteStr) + 1 : static_cast<std::size_t>(cbMultiByte);
  std::u16string out;
  if (!utf8_to_utf16(lpMultiByteStr, n, (dwFlags & MB_ERR_INVALID_CHARS) != 0, out)) return 0;
  if (cchWideChar == 0) return static_cast<int>(out.size());
  // A buffer that is too small gets nothing written, not a shortened text.
  if (out.size() > static_cast<std::size_t>(cchWideChar)) return 0;
  std::memcpy(lpWideCharStr, out.data(), out.size() * sizeof(WCHAR));
  return static_cast<int>(out.size());
}

int WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWSTR lpWideCharStr, int cchWideChar, LPSTR lpMultiByteStr,
                        int cbMultiByte, LPCSTR lpDefaultChar, LPBOOL lpUsedDefaultChar) {
  // A default character, or a request to learn whether one was used, is refused, because lone
  // surrogates are replaced by U+FFFD or rejected instead.
  if (!known_code_page(CodePage) || !lpWideCharStr || cchWideChar == 0 || cbMultiByte < 0 ||
      (cbMultiByte > 0 && !lpMultiByteStr) || lpDefaultChar || lpUsedDefaultChar)
    return 0;
  std::size_t n = cchWideChar < 0 ? units_of(lpWideCharStr) + 1 : static_cast<std::size_t>(cchWideChar);
  // Counted first, then written straight into the caller's buffer: replies
  // run to megabytes, and callers ask for the size before every conversion.
  std::size_t bytes = 0;
  if (!utf8_length(lpWideCharStr, n, (dwFlags & WC_ERR_INVALID_CHARS) != 0, bytes)) return 0;
  if (cbMultiByte == 0) return static_cast<int>(bytes);
  // Checked before the first byte is written, since the writer below trusts the counted size.
  if (bytes > static_cast<std::size_t>(cbMultiByte)) return 0;
  utf16_to_utf8_into(lpWideCharStr, n, lpMultiByteStr);
  return static_cast<int>(bytes);
}

// ---- GUIDs -------------------------------------------------------------------

int StringFromGUID2(REFGUID rguid, LPOLESTR lpsz, int cchMax) {
  std::string text = com::guid_text(rguid);
  // The text has 38 characters, so the buffer needs room for 39 units, and the return value counts
  // the terminator as well.
  if (!lpsz || cchMax < static_cast<int>(text.size()) + 1) return 0;
  for (std::size_t i = 0; i < text.size(); ++i) lpsz[i] = static_cast<OLECHAR>(text[i]);
  lpsz[text.size()] = 0;
  return static_cast<int>(text.size()) + 1;
}

HRESULT CLSIDFromString(LPCOLESTR lpsz, LPCLSID pclsid) {
  if (!lpsz || !pclsid) return E_INVALIDARG;
  std::string narrow;
  for (const OLECHAR* p = lpsz; *p; ++p) {
    // Must be tested before the narrowing: U+0130 cut to one byte would otherwise pass as the
    // digit 0.
    if (*p > 0x7F) return CO_E_CLASSSTRING;
    narrow.push_back(static_cast<char>(*p));
  }
  return com::parse_guid(narrow, pclsid) ? S_OK : CO_E_CLASSSTRING;
}

HRESULT CoCreateGuid(GUID* pguid) {
  if (!pguid) return E_INVALIDARG;
  // Each thread seeds its own engine on first use, so no lock is needed.
  thread_local std::mt19937_64 engine{std::random_device{}()};
  std::uint64_t hi = engine(), lo = engine();
  pguid->Data1 = static_cast<DWORD>(hi >> 32);
  pguid->Data2 = static_cast<WORD>(hi >> 16);
  // Keeps the low 12 bits and sets the top digit to 4: 0xABCD becomes 0x4BCD.
  pguid->Data3 = static_cast<WORD>((hi & 0x0FFF) | 0x4000);  // version 4
  for (int i = 0; i < 8; ++i) pguid->Data4[i] = static_cast<BYTE>(lo >> (56 - 8 * i));
  // Sets the two top bits to 10, so the first digit of this byte is 8, 9, A or B.
  pguid->Data4[0] = static_cast<BYTE>((pguid->Data4[0] & 0x3F) | 0x80);  // RFC 4122 variant
  return S_OK;
}

// ---- Apartments and objects --------------------------------------------------

HRESULT CoInitialize(LPVOID pvReserved) { return CoInitializeEx(pvReserved, COINIT_APARTMENTTHREADED); }

HRESULT CoInitializeEx(LPVOID /*pvReserved*/, DWORD dwCoInit) {
  DWORD model = dwCoInit & COINIT_APARTMENTTHREADED;
  if (t_apartment.count > 0) {
    // A thread keeps its first model until its count is back to 0. The refusal does not raise the
    // count, so it must not be paired with CoUninitialize, whereas S_FALSE must be.
    if (t_apartment.model != model) return RPC_E_CHANGED_MODE;
    ++t_apartment.count;
    return S_FALSE;
  }
  t_apartment.count = 1;
  t_apartment.model = model;
  return S_OK;
}

void CoUninitialize() {
  if (t_apartment.count > 0) --t_apartment.count;
}

HRESULT CoCreateInstance(REFCLSID rclsid, LPUNKNOWN pUnkOuter, DWORD dwClsContext, REFIID riid, LPVOID* ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (t_apartment.count == 0) return CO_E_NOTINITIALIZED;
  if (!(dwClsContext & CLSCTX_INPROC_SERVER)) return REGDB_E_CLASSNOTREG;
  com::CreateFunction create = nullptr;
  {
    ServerTable& table = server_table();
    std::lock_guard<std::mutex> lock(table.mutex);
    auto it = table.servers.find(rclsid);
    if (it == table.servers.end()) return REGDB_E_CLASSNOTREG;
    // The function is copied out and the lock released before the call, so a server may create
    // other objects or register classes while it is being created, without a deadlock.
    create = it->second;
  }
  HRESULT hr = create(pUnkOuter, riid, ppv);
  if (FAILED(hr)) *ppv = nullptr;
  return hr;
}

HRESULT SetErrorInfo(ULONG /*dwReserved*/, IErrorInfo* perrinfo) {
  // The new object is referenced before the old one is released, so setting the same object again
  // does not destroy it. Null just clears the slot.
  if (perrinfo) perrinfo->AddRef();
  IErrorInfo* old = t_error.info;
  t_error.info = perrinfo;
  if (old) old->Release();
  return S_OK;
}

HRESULT GetErrorInfo(ULONG /*dwReserved*/, IErrorInfo** pperrinfo) {
  if (!pperrinfo) return E_INVALIDARG;
  *pperrinfo = t_error.info;
  t_error.info = nullptr;
  return *pperrinfo ? S_OK : S_FALSE;
}

HRESULT CreateErrorInfo(ICreateErrorInfo** pperrinfo) {
  if (!pperrinfo) return E_INVALIDARG;
  *pperrinfo = new (std::nothrow) ErrorInfo();
  return *pperrinfo ? S_OK : E_OUTOFMEMORY;
}

// ---- Helpers -------------------------------------------------------------------

namespace com {

void register_inproc_server(REFCLSID clsid, CreateFunction create) {
  ServerTable& table = server_table();
  std::lock_guard<std::mutex> lock(table.mutex);
  // Registering the same class again replaces the earlier function.
  table.servers[clsid] = create;
}

BSTR to_bstr(std::string_view utf8) {
  std::u16string wide;
  // Malformed bytes become U+FFFD instead of failing. Empty text gives an allocated string of
  // length 0, and null is returned only when the allocation fails.
  utf8_to_utf16(utf8.data(), utf8.size(), false, wide);
  return SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
}

std::string from_bstr(BSTR bstr) {
  std::string out;
  // Uses the stored length, so embedded NULs survive. A null BSTR gives an empty string.
  if (bstr) utf16_to_utf8(bstr, SysStringLen(bstr), false, out);
  return out;
}

std::string guid_text(REFGUID g) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string s = "{";
  // Writes exactly the given number of uppercase digits, highest first and with leading zeros: 0xA
  // in 4 digits is 000A.
  auto put = [&](std::uint64_t v, int digits) {
    for (int i = digits - 1; i >= 0; --i) s.push_back(kHex[(v >> (4 * i)) & 0xF]);
  };
  put(g.Data1, 8);
  s.push_back('-');
  put(g.Data2, 4);
  s.push_back('-');
  put(g.Data3, 4);
  s.push_back('-');
  put(g.Data4[0], 2);
  put(g.Data4[1], 2);
  s.push_back('-');
  for (int i = 2; i < 8; ++i) put(g.Data4[i], 2);
  s.push_back('}');
  return s;
}

bool parse_guid(std::string_view t, GUID* g) {
  // The fixed length and the hyphen positions are checked first, so the offsets used below are all
  // in range. Braces are required, and hex digits may be in either case.
  if (!g || t.size() != 38 || t.front() != '{' || t.back() != '}') return false;
  if (t[9] != '-' || t[14] != '-' || t[19] != '-' || t[24] != '-') return false;
  auto read = [&](std::size_t pos, int digits, std::uint64_t& v) {
    v = 0;
    for (int i = 0; i < digits; ++i) {
      int h = hex_value(static_cast<OLECHAR>(static_cast<unsigned char>(t[pos + i])));
      if (h < 0) return false;
      v = (v << 4) | static_cast<std::uint64_t>(h);
    }
    return true;
  };
  std::uint64_t v;
  GUID r;
  if (!read(1, 8, v)) return false;
  r.Data1 = static_cast<DWORD>(v);
  if (!read(10, 4, v)) return false;
  r.Data2 = static_cast<WORD>(v);
  if (!read(15, 4, v)) return false;
  r.Data3 = static_cast<WORD>(v);
  // Offset 24 is the hyphen, which is why the positions jump from 22 to 25.
  const std::size_t pos[8] = {20, 22, 25, 27, 29, 31, 33, 35};
  for (int i = 0; i < 8; ++i) {
    if (!read(pos[i], 2, v)) return false;
    r.Data4[i] = static_cast<BYTE>(v);
  }
  *g = r;
  return true;
}

// Replaces the calling thread's error object. If the new object cannot be created, the previous
// one stays in place.
void set_error_description(std::string_view description, std::string_view source) {
  ICreateErrorInfo* create = nullptr;
  if (FAILED(CreateErrorInfo(&create))) return;
  std::u16string d, s;
  utf8_to_utf16(description.data(), description.size(), false, d);
  utf8_to_utf16(source.data(), source.size(), false, s);
  create->SetDescription(d.data());
  create->SetSource(s.data());
  IErrorInfo* info = nullptr;
  if (SUCCEEDED(create->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&info)))) {
    SetErrorInfo(0, info);
    // SetErrorInfo took its own reference, so the one from QueryInterface is dropped here and the
    // one from CreateErrorInfo below; the thread's slot then keeps the object alive.
    info->Release();
  }
  create->Release();
}

// Reading consumes the error: a second call without a new error returns an empty string.
std::string take_error_description() {
  IErrorInfo* info = nullptr;
  if (GetErrorInfo(0, &info) != S_OK || !info) return "";
  BSTR d = nullptr;
  info->GetDescription(&d);
  std::string text = from_bstr(d);
  SysFreeString(d);
  info->Release();
  return text;
}

}  // namespace com
