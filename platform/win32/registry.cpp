// The registry calls over the current user's hive file. Every call reads the
// file afresh and every change writes it whole, so two programs see each
// other's settings at once; open keys are handles naming a key path.

#include "platform/win32/win32.h"

#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "platform/win32/folders.h"
#include "platform/win32/hive.h"

namespace win32 {
namespace {

enum class Root { CurrentUser, LocalMachine };

struct OpenKey {
  Root root;
  std::string path;
  REGSAM access;
};

std::mutex g_mutex;  // the handle table and every read-change-write of the hive
std::map<ULONG_PTR, OpenKey> g_handles;
ULONG_PTR g_next_handle = 0x1000;

bool find_key(HKEY h, OpenKey& out) {
  if (h == HKEY_CURRENT_USER) {
    out = OpenKey{Root::CurrentUser, "", KEY_ALL_ACCESS};
    return true;
  }
  if (h == HKEY_LOCAL_MACHINE) {
    out = OpenKey{Root::LocalMachine, "", KEY_READ};
    return true;
  }
  auto it = g_handles.find(reinterpret_cast<ULONG_PTR>(h));
  if (it == g_handles.end()) return false;
  out = it->second;
  return true;
}

HKEY add_handle(OpenKey key) {
  const ULONG_PTR id = g_next_handle;
  g_next_handle += 4;
  g_handles.emplace(id, std::move(key));
  return reinterpret_cast<HKEY>(id);
}

bool is_predefined(HKEY h) { return h == HKEY_CURRENT_USER || h == HKEY_LOCAL_MACHINE; }

// A subkey below `parent`; one trailing '\' is allowed, an empty component is not.
LSTATUS join_path(const std::string& parent, const char* sub, std::string& out) {
  std::string s = sub ? sub : "";
  if (!s.empty() && s.back() == '\\') s.pop_back();
  if (!s.empty() && (s.front() == '\\' || s.back() == '\\' || s.find("\\\\") != std::string::npos))
    return ERROR_BAD_PATHNAME;
  out = parent.empty() ? s : (s.empty() ? parent : parent + "\\" + s);
  return ERROR_SUCCESS;
}

// The open key `h` and the path of its subkey `sub`, for a call that changes
// the hive: the local machine's keys are read-only. Call with g_mutex held.
LSTATUS changeable_subkey(HKEY h, const char* sub, OpenKey& parent, std::string& path) {
  if (!find_key(h, parent)) return ERROR_INVALID_HANDLE;
  if (parent.root == Root::LocalMachine) return ERROR_ACCESS_DENIED;
  return join_path(parent.path, sub, path);
}

HiveFile current_user_file() {
  const std::string config = config_home();
  // No home at all: a path that cannot be made, so every call fails cleanly.
  return HiveFile(config.empty() ? std::string() : config + "/registry/HKEY_CURRENT_USER.reg");
}

LSTATUS load(Hive& hive) {
  HiveFile file = current_user_file();
  if (file.path().empty()) return ERROR_CANTOPEN;
  return file.load(hive);
}

// Runs `change` on the freshly read hive under the write lock and writes the
// hive back when `change` says it changed something.
template <class Change>
LSTATUS change_hive(Change&& change) {
  HiveFile file = current_user_file();
  if (file.path().empty()) return ERROR_CANTOPEN;
  HiveFile::WriteLock lock(file);
  if (lock.status() != ERROR_SUCCESS) return lock.status();
  Hive hive;
  if (LSTATUS status = file.load(hive)) return status;
  bool changed = false;
  if (LSTATUS status = change(hive, changed)) return status;
  return changed ? file.save(hive) : ERROR_SUCCESS;
}

// Runs `change` on the values of the open key `h`, which must allow setting
// them; the hive is written back when `change` succeeds.
template <class Change>
LSTATUS change_values(HKEY h, Change&& change) {
  std::lock_guard<std::mutex> guard(g_mutex);
  OpenKey key;
  if (!find_key(h, key)) return ERROR_INVALID_HANDLE;
  if (key.root == Root::LocalMachine || !(key.access & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
  return change_hive([&](Hive& hive, bool& changed) -> LSTATUS {
    RegKey* k = hive.find(key.path);
    if (!k) return ERROR_KEY_DELETED;
    if (LSTATUS status = change(*k)) return status;
    changed = true;
    return ERROR_SUCCESS;
  });
}

}  // namespace
}  // namespace win32

using namespace win32;

LSTATUS RegCreateKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD, LPSTR, DWORD dwOptions, REGSAM samDesired,
                        const LPSECURITY_ATTRIBUTES, PHKEY phkResult, LPDWORD lpdwDisposition) {
  if (!phkResult) return ERROR_INVALID_PARAMETER;
  *phkResult = nullptr;
  if (!lpSubKey) return ERROR_INVALID_PARAMETER;
  if (dwOptions & REG_OPTION_VOLATILE) return ERROR_INVALID_PARAMETER;
  std::lock_guard<std::mutex> guard(g_mutex);
  OpenKey parent;
  std::string path;
  if (LSTATUS status = changeable_subkey(hKey, lpSubKey, parent, path)) return status;
  DWORD disposition = REG_OPENED_EXISTING_KEY;
  LSTATUS status = change_hive([&](Hive& hive, bool& changed) -> LSTATUS {
    if (!hive.find(parent.path)) return ERROR_KEY_DELETED;
    if (hive.find(path)) return ERROR_SUCCESS;
    if (!(parent.access & KEY_CREATE_SUB_KEY)) return ERROR_ACCESS_DENIED;
    hive.create(path);
    disposition = REG_CREATED_NEW_KEY;
    changed = true;
    return ERROR_SUCCESS;
  });
  if (status != ERROR_SUCCESS) return status;
  *phkResult = add_handle(OpenKey{Root::CurrentUser, path, samDesired});
  if (lpdwDisposition) *lpdwDisposition = disposition;
  return ERROR_SUCCESS;
}

LSTATUS RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD, REGSAM samDesired, PHKEY phkResult) {
  if (!phkResult) return ERROR_INVALID_PARAMETER;
  *phkResult = nullptr;
  std::lock_guard<std::mutex> guard(g_mutex);
  OpenKey parent;
  if (!find_key(hKey, parent)) return ERROR_INVALID_HANDLE;
  const bool same_key = !lpSubKey || !*lpSubKey;
  if (same_key && is_predefined(hKey)) {
    *phkResult = hKey;
    return ERROR_SUCCESS;
  }
  if (parent.root == Root::LocalMachine) return ERROR_FILE_NOT_FOUND;
  std::string path;
  if (LSTATUS status = join_path(parent.path, lpSubKey, path)) return status;
  Hive hive;
  if (LSTATUS status = load(hive)) return status;
  if (!hive.find(parent.path)) return ERROR_KEY_DELETED;
  if (!hive.find(path)) return ERROR_FILE_NOT_FOUND;
  *phkResult = add_handle(OpenKey{Root::CurrentUser, path, samDesired});
  return ERROR_SUCCESS;
}

LSTATUS RegCloseKey(HKEY hKey) {
  std::lock_guard<std::mutex> guard(g_mutex);
  if (is_predefined(hKey)) return ERROR_SUCCESS;
  return g_handles.erase(reinterpret_cast<ULONG_PTR>(hKey)) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LSTATUS RegSetValueExA(HKEY hKey, LPCSTR lpValueName, DWORD, DWORD dwType, const BYTE* lpData, DWORD cbData) {
  if (!lpData && cbData) return ERROR_NOACCESS;
  const std::string name = lpValueName ? lpValueName : "";
  std::string data(reinterpret_cast<const char*>(lpData), lpData ? cbData : 0);
  return change_values(hKey, [&](RegKey& k) -> LSTATUS {
    k.set_value(name, dwType, std::move(data));
    return ERROR_SUCCESS;
  });
}

LSTATUS RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData) {
  if (lpData && !lpcbData) return ERROR_INVALID_PARAMETER;
  std::lock_guard<std::mutex> guard(g_mutex);
  OpenKey key;
  if (!find_key(hKey, key)) return ERROR_INVALID_HANDLE;
  if (!(key.access & KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
  if (key.root == Root::LocalMachine) return ERROR_FILE_NOT_FOUND;
  Hive hive;
  if (LSTATUS status = load(hive)) return status;
  RegKey* k = hive.find(key.path);
  if (!k) return ERROR_KEY_DELETED;
  const RegValue* v = k->find_value(lpValueName ? lpValueName : "");
  if (!v) return ERROR_FILE_NOT_FOUND;
  if (lpType) *lpType = static_cast<DWORD>(v->type);
  const DWORD size = static_cast<DWORD>(v->data.size());
  if (!lpcbData) return ERROR_SUCCESS;
  if (!lpData) {
    *lpcbData = size;
    return ERROR_SUCCESS;
  }
  if (*lpcbData < size) {
    *lpcbData = size;
    return ERROR_MORE_DATA;
  }
  if (size) std::memcpy(lpData, v->data.data(), size);
  *lpcbData = size;
  return ERROR_SUCCESS;
}

LSTATUS RegDeleteValueA(HKEY hKey, LPCSTR lpValueName) {
  const std::string name = lpValueName ? lpValueName : "";
  return change_values(
      hKey, [&](RegKey& k) -> LSTATUS { return k.erase_value(name) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND; });
}

LSTATUS RegDeleteKeyA(HKEY hKey, LPCSTR lpSubKey) {
  if (!lpSubKey) return ERROR_INVALID_PARAMETER;
  std::lock_guard<std::mutex> guard(g_mutex);
  OpenKey parent;
  std::string path;
  if (LSTATUS status = changeable_subkey(hKey, lpSubKey, parent, path)) return status;
  // The hive's root is no subkey of anything.
  if (path.empty()) return ERROR_ACCESS_DENIED;
  return change_hive([&](Hive& hive, bool& changed) -> LSTATUS {
    if (!hive.find(parent.path)) return ERROR_KEY_DELETED;
    if (!hive.find(path)) return ERROR_FILE_NOT_FOUND;
    if (hive.has_subkeys(path)) return ERROR_ACCESS_DENIED;
    hive.erase(path);
    changed = true;
    return ERROR_SUCCESS;
  });
}
