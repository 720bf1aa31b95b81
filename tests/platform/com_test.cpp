// The COM stand-in: object lifetimes through CoCreateInstance, apartments and
// error information per thread, BSTRs and code-page conversions, GUID text.

#include "platform/com/com.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace {

// A class only this test registers.
constexpr CLSID kCounterClass = {0x0D9A1E11, 0x7C2B, 0x4E5F, {0x91, 0x2A, 0x10, 0x33, 0x4B, 0x5C, 0x6D, 0x7E}};
// Differs from the class id in the last digit of its first field. QueryInterface below accepts
// IID_IUnknown alone, so a request for this id ends in E_NOINTERFACE.
constexpr IID kOtherIid = {0x0D9A1E12, 0x7C2B, 0x4E5F, {0x91, 0x2A, 0x10, 0x33, 0x4B, 0x5C, 0x6D, 0x7E}};

// Counter objects alive now, moved by the constructor and destructor. The tests compare it with
// absolute values, so each must release what it creates or the next one starts from a wrong count.
int g_live_objects = 0;

// The destructor is private, so a Counter cannot live on the stack or be deleted from outside; its
// life ends through Release.
class Counter final : public com::RefCounted<IUnknown> {
 public:
  Counter() { ++g_live_objects; }
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
    // The out pointer is cleared before the id is compared, so a refused interface leaves null and
    // not the caller's old value.
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (riid != IID_IUnknown) return E_NOINTERFACE;
    *ppv = static_cast<IUnknown*>(this);
    AddRef();
    return S_OK;
  }

 private:
  ~Counter() override { --g_live_objects; }
};

// The new object starts with one reference, held here. A successful QueryInterface adds the
// caller's, and Release drops ours: 1, 2, 1. If the interface is refused nothing is added, so the
// same Release goes from 1 to 0 and destroys the object. Aggregation is turned down before
// anything is allocated.
HRESULT create_counter(IUnknown* outer, REFIID iid, void** object) {
  if (outer) return CLASS_E_NOAGGREGATION;
  Counter* c = new Counter();
  HRESULT hr = c->QueryInterface(iid, object);
  c->Release();
  return hr;
}

// Constructed during static initialisation, so the class can be found by the time the tests call
// CoCreateInstance.
com::InprocServerRegistration g_registration(kCounterClass, &create_counter);

// Keeps COM initialised on the test's thread.
struct ComScope {
  ComScope() { CoInitialize(nullptr); }
  ~ComScope() { CoUninitialize(); }
};

// The caller of GetDescription owns the BSTR, so the text is copied into a std::string before it
// is freed. The reference to info stays with the caller.
std::string description_of(IErrorInfo* info) {
  BSTR text = nullptr;
  EXPECT_EQ(S_OK, info->GetDescription(&text));
  std::string s = com::from_bstr(text);
  SysFreeString(text);
  return s;
}

}  // namespace

TEST(ComObjects, LastReleaseDestroysTheObject) {
  ComScope com;
  IUnknown* unknown = nullptr;
  ASSERT_EQ(S_OK, CoCreateInstance(kCounterClass, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                   reinterpret_cast<void**>(&unknown)));
  ASSERT_NE(nullptr, unknown);
  EXPECT_EQ(1, g_live_objects);
  IUnknown* second = nullptr;
  // QueryInterface hands out the same object with a count of 2, so the two releases below return 1
  // and then 0.
  ASSERT_EQ(S_OK, unknown->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&second)));
  EXPECT_EQ(1u, unknown->Release());  // the second reference keeps it alive
  EXPECT_EQ(1, g_live_objects);
  EXPECT_EQ(0u, second->Release());
  EXPECT_EQ(0, g_live_objects);
}

TEST(ComObjects, CreationFailuresLeaveNoPointer) {
  constexpr CLSID kNobody = {0x0D9A1E13, 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}};
  struct Case {
    const char* what;
    bool initialised;
    CLSID clsid;
    DWORD context;
    IID iid;
    bool outer;
    HRESULT expected;
  } const cases[] = {
      {"class nobody registered", true, kNobody, CLSCTX_INPROC_SERVER, IID_IUnknown, false, REGDB_E_CLASSNOTREG},
      {"out-of-process only", true, kCounterClass, CLSCTX_LOCAL_SERVER, IID_IUnknown, false, REGDB_E_CLASSNOTREG},
      {"interface the object lacks", true, kCounterClass, CLSCTX_INPROC_SERVER, kOtherIid, false, E_NOINTERFACE},
      {"aggregation refused", true, kCounterClass, CLSCTX_ALL, IID_IUnknown, true, CLASS_E_NOAGGREGATION},
      {"before CoInitialize", false, kCounterClass, CLSCTX_INPROC_SERVER, IID_IUnknown, false, CO_E_NOTINITIALIZED},
  };
  // Made inside a scope of its own, so COM is off again when the cases start; the last one needs
  // that. The object outlives the scope because its own reference holds it.
  Counter* outer_object = nullptr;
  IUnknown* outer = nullptr;
  {
    ComScope com;
    ASSERT_EQ(S_OK, CoCreateInstance(kCounterClass, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                     reinterpret_cast<void**>(&outer)));
    // Valid because QueryInterface produced this pointer with a static_cast from Counter.
    outer_object = static_cast<Counter*>(outer);
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.initialised) CoInitialize(nullptr);
    // A value other than null, so that a call which left the pointer untouched would show.
    void* object = reinterpret_cast<void*>(0x1);  // must be cleared
    EXPECT_EQ(c.expected, CoCreateInstance(c.clsid, c.outer ? outer : nullptr, c.context, c.iid, &object));
    EXPECT_EQ(nullptr, object);
    if (c.initialised) CoUninitialize();
  }
  // The case with the refused interface did construct a second Counter; create_counter's Release
  // destroyed it again.
  EXPECT_EQ(1, g_live_objects);  // only the outer one, nothing leaked by failures
  outer_object->Release();
  EXPECT_EQ(0, g_live_objects);
}

TEST(ComApartments, InitialisationCountsPerThread) {
  EXPECT_EQ(S_OK, CoInitialize(nullptr));
  // S_FALSE is still a success and counts, so it needs its own CoUninitialize. The refused mode
  // change after it does not count: two calls here to balance, not three.
  EXPECT_EQ(S_FALSE, CoInitialize(nullptr));
  EXPECT_EQ(RPC_E_CHANGED_MODE, CoInitializeEx(nullptr, COINIT_MULTITHREADED));
  HRESULT other_thread = E_FAIL;
  std::thread([&] {
    other_thread = CoInitializeEx(nullptr, COINIT_MULTITHREADED);  // its own apartment
    CoUninitialize();
  }).join();
  EXPECT_EQ(S_OK, other_thread);
  CoUninitialize();
  void* object = nullptr;
  // One of the two initialisations has been undone, so COM is still on and creation works.
  EXPECT_EQ(S_OK, CoCreateInstance(kCounterClass, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &object));
  static_cast<IUnknown*>(object)->Release();
  CoUninitialize();  // balanced now: COM is off on this thread again
  EXPECT_EQ(CO_E_NOTINITIALIZED, CoCreateInstance(kCounterClass, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &object));
  // S_OK and not S_FALSE shows that the count had really come down to zero.
  EXPECT_EQ(S_OK, CoInitialize(nullptr));
  CoUninitialize();
}

TEST(ComErrorInfo, BelongsToTheThreadAndIsHandedOverOnce) {
  com::set_error_description(u8"Datei \u00abx\u00bb fehlt");
  IErrorInfo* elsewhere = reinterpret_cast<IErrorInfo*>(0x1);
  HRESULT other_thread = E_FAIL;
  // Joined at once, so both results are written before this thread reads them.
  std::thread([&] { other_thread = GetErrorInfo(0, &elsewhere); }).join();
  EXPECT_EQ(S_FALSE, other_thread);
  EXPECT_EQ(nullptr, elsewhere);

  IErrorInfo* info = nullptr;
  ASSERT_EQ(S_OK, GetErrorInfo(0, &info));
  ASSERT_NE(nullptr, info);
  EXPECT_EQ(u8"Datei \u00abx\u00bb fehlt", description_of(info));
  info->Release();
  EXPECT_EQ(S_FALSE, GetErrorInfo(0, &info));  // taken: the thread has none now
  EXPECT_EQ(nullptr, info);

  // A newer error replaces an older one; SetErrorInfo(null) clears.
  com::set_error_description("first");
  com::set_error_description("second");
  ASSERT_EQ(S_OK, GetErrorInfo(0, &info));
  EXPECT_EQ("second", description_of(info));
  info->Release();
  com::set_error_description("dropped");
  SetErrorInfo(0, nullptr);
  EXPECT_EQ(S_FALSE, GetErrorInfo(0, &info));
}

TEST(ComStrings, NonAsciiTextSurvivesTheRoundTrip) {
  struct Case {
    const char* what;
    std::string utf8;
    std::u16string utf16;
  } const cases[] = {
      {"ASCII", "Bolt M4", u"Bolt M4"},
      {"Latin letters", u8"M\u00fcller & S\u00f6hne", u"M\u00fcller & S\u00f6hne"},
      {"three-byte sign", u8"\u20ac 12.50", u"\u20ac 12.50"},
      {"outside the BMP: a surrogate pair", u8"\U0001D11E", u"\U0001D11E"},
      {"empty", "", u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    com::Bstr b(c.utf8);
    // Holds for the empty case too: it yields a BSTR of length 0, not a null pointer.
    ASSERT_NE(nullptr, b.get());
    // Lengths are in UTF-16 units, so the character outside the BMP counts as 2 here and as 4
    // bytes in UTF-8.
    EXPECT_EQ(c.utf16.size(), SysStringLen(b.get()));
    EXPECT_EQ(c.utf16, std::u16string(b.get(), SysStringLen(b.get())));
    EXPECT_EQ(0, b.get()[SysStringLen(b.get())]);  // NUL-terminated as well
    EXPECT_EQ(c.utf8, b.text());

    // The platform calls: ask for the size, then convert.
    int wide_len = MultiByteToWideChar(CP_ACP, 0, c.utf8.c_str(), -1, nullptr, 0);
    // With -1 as the input length the terminating NUL is converted and counted: "Bolt M4" has 7
    // units and gives 8.
    ASSERT_EQ(static_cast<int>(c.utf16.size()) + 1, wide_len);
    std::u16string wide(wide_len, u'\0');
    EXPECT_EQ(wide_len, MultiByteToWideChar(CP_ACP, 0, c.utf8.c_str(), -1, wide.data(), wide_len));
    EXPECT_EQ(c.utf16, wide.substr(0, c.utf16.size()));
    int narrow_len = WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
    ASSERT_EQ(static_cast<int>(c.utf8.size()) + 1, narrow_len);
    std::string narrow(narrow_len, '\0');
    EXPECT_EQ(narrow_len,
              WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, narrow.data(), narrow_len, nullptr, nullptr));
    EXPECT_EQ(c.utf8 + '\0', narrow);
  }
}

TEST(ComStrings, BadInputIsReplacedOrRefused) {
  const char bad[] = "a\xC3(b\xE2\x82";  // a broken two-byte and a truncated three-byte sequence
  WCHAR out[16];
  EXPECT_EQ(0, MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, bad, -1, out, 16));
  int n = MultiByteToWideChar(CP_ACP, 0, bad, -1, out, 16);
  // The lone lead byte becomes one replacement character and the "(" after it is kept. The
  // truncated sequence gives one for each of its two bytes, so n is 7 with the NUL.
  EXPECT_EQ(std::u16string(u"a\uFFFD(b\uFFFD\uFFFD") + u'\0', std::u16string(out, n));
  EXPECT_EQ(0, MultiByteToWideChar(CP_ACP, 0, "abc", -1, out, 3));  // no room for the NUL

  const WCHAR lone[] = {u'x', 0xD800, u'y', 0};
  char narrow[16];
  EXPECT_EQ(0, WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, lone, -1, narrow, 16, nullptr, nullptr));
  n = WideCharToMultiByte(CP_UTF8, 0, lone, -1, narrow, 16, nullptr, nullptr);
  // The unpaired surrogate turns into U+FFFD, three bytes in UTF-8, so n is 1 + 3 + 1 and the NUL,
  // 6.
  EXPECT_EQ(std::string(u8"x\uFFFDy") + '\0', std::string(narrow, n));
  // Asking for the size alone counts the same bytes and refuses the same input.
  EXPECT_EQ(n, WideCharToMultiByte(CP_UTF8, 0, lone, -1, nullptr, 0, nullptr, nullptr));
  EXPECT_EQ(0, WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, lone, -1, nullptr, 0, nullptr, nullptr));

  BSTR with_nul = SysAllocStringLen(u"a\0b", 3);
  EXPECT_EQ(3u, SysStringLen(with_nul));  // the prefix counts, not the first NUL
  SysFreeString(with_nul);
  EXPECT_EQ(0u, SysStringLen(nullptr));
  EXPECT_EQ(nullptr, SysAllocString(nullptr));
  SysFreeString(nullptr);
}

TEST(ComGuids, TextFormRoundTripsAndRejectsMalformed) {
  constexpr GUID g = {0x45F5708E, 0x3B43, 0x4FA8, {0xBE, 0x7E, 0xA5, 0xF1, 0x84, 0x92, 0x14, 0xCB}};
  EXPECT_EQ("{45F5708E-3B43-4FA8-BE7E-A5F1849214CB}", com::guid_text(g));
  // 32 hex digits, 4 hyphens and 2 braces make 38 characters, and the NUL makes 39. One unit less
  // is refused outright below.
  OLECHAR wide[39];
  EXPECT_EQ(39, StringFromGUID2(g, wide, 39));
  EXPECT_EQ(0, StringFromGUID2(g, wide, 38));
  CLSID back;
  ASSERT_EQ(S_OK, CLSIDFromString(u"{45f5708e-3b43-4fa8-be7e-a5f1849214cb}", &back));  // either case
  EXPECT_EQ(g, back);
  const char* const malformed[] = {
      "45F5708E-3B43-4FA8-BE7E-A5F1849214CB",    // no braces
      "{45F5708E-3B43-4FA8-BE7EA5F1849214CB-}",  // hyphen misplaced
      "{45F5708E-3B43-4FA8-BE7E-A5F1849214CG}",  // not hex
      "{45F5708E-3B43-4FA8-BE7E-A5F1849214C}",   // short
  };
  for (const char* text : malformed) {
    SCOPED_TRACE(text);
    // Starts as the null GUID, so digits stored before the parser met the error would show up in
    // the comparison.
    GUID out = GUID_NULL;
    EXPECT_FALSE(com::parse_guid(text, &out));
    EXPECT_EQ(GUID_NULL, out);
  }
  GUID a, b;
  CoCreateGuid(&a);
  CoCreateGuid(&b);
  EXPECT_NE(a, b);
  // The top four bits of Data3 hold the GUID's version; 4 means randomly generated.
  EXPECT_EQ(0x4000, a.Data3 & 0xF000);
}
