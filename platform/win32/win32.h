#pragma once
// The Win32 registry, shell-folder and directory interface the programs keep
// their settings and files with, over Linux: the current user's registry hive
// is a text file under $XDG_CONFIG_HOME, the shell folders are XDG folders and
// paths may use '\' or '/'. ShellExecuteA lives with the window system
// (platform/ui/winuser.h); the error codes are in platform/win32/winerror.h.

#include "platform/win32/windef.h"
#include "platform/win32/winerror.h"

struct HWND__;
typedef HWND__* HWND;
struct HKEY__;
typedef HKEY__* HKEY;
typedef HKEY* PHKEY;
typedef LONG LSTATUS;
typedef DWORD ACCESS_MASK;
typedef ACCESS_MASK REGSAM;

typedef struct _SECURITY_ATTRIBUTES {
  DWORD nLength;
  LPVOID lpSecurityDescriptor;
  BOOL bInheritHandle;
} SECURITY_ATTRIBUTES, *PSECURITY_ATTRIBUTES, *LPSECURITY_ATTRIBUTES;

DWORD GetLastError();
void SetLastError(DWORD dwErrCode);

// Registry. Only HKEY_CURRENT_USER holds keys. HKEY_LOCAL_MACHINE is treated
// as a machine hive that an ordinary user may not change: it has no keys,
// opening under it gives ERROR_FILE_NOT_FOUND and creating ERROR_ACCESS_DENIED.
// Any other root gives ERROR_INVALID_HANDLE.
#define HKEY_CLASSES_ROOT ((HKEY)(ULONG_PTR)((LONG)0x80000000))
#define HKEY_CURRENT_USER ((HKEY)(ULONG_PTR)((LONG)0x80000001))
#define HKEY_LOCAL_MACHINE ((HKEY)(ULONG_PTR)((LONG)0x80000002))
#define HKEY_USERS ((HKEY)(ULONG_PTR)((LONG)0x80000003))

#define DELETE 0x00010000L
#define READ_CONTROL 0x00020000L
#define SYNCHRONIZE 0x00100000L
#define STANDARD_RIGHTS_READ READ_CONTROL
#define STANDARD_RIGHTS_WRITE READ_CONTROL
#define STANDARD_RIGHTS_ALL 0x001F0000L
#define KEY_QUERY_VALUE 0x0001
#define KEY_SET_VALUE 0x0002
#define KEY_CREATE_SUB_KEY 0x0004
#define KEY_ENUMERATE_SUB_KEYS 0x0008
#define KEY_NOTIFY 0x0010
#define KEY_CREATE_LINK 0x0020
#define KEY_WOW64_64KEY 0x0100
#define KEY_WOW64_32KEY 0x0200
#define KEY_READ ((STANDARD_RIGHTS_READ | KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS | KEY_NOTIFY) & (~SYNCHRONIZE))
#define KEY_WRITE ((STANDARD_RIGHTS_WRITE | KEY_SET_VALUE | KEY_CREATE_SUB_KEY) & (~SYNCHRONIZE))
#define KEY_EXECUTE ((KEY_READ) & (~SYNCHRONIZE))
#define KEY_ALL_ACCESS                                                                                                 \
  ((STANDARD_RIGHTS_ALL | KEY_QUERY_VALUE | KEY_SET_VALUE | KEY_CREATE_SUB_KEY | KEY_ENUMERATE_SUB_KEYS | KEY_NOTIFY | \
    KEY_CREATE_LINK) &                                                                                                 \
   (~SYNCHRONIZE))

#define REG_OPTION_RESERVED 0x00000000L
#define REG_OPTION_NON_VOLATILE 0x00000000L
#define REG_OPTION_VOLATILE 0x00000001L
#define REG_CREATED_NEW_KEY 0x00000001L
#define REG_OPENED_EXISTING_KEY 0x00000002L

#define REG_NONE 0
#define REG_SZ 1
#define REG_EXPAND_SZ 2
#define REG_BINARY 3
#define REG_DWORD 4
#define REG_DWORD_LITTLE_ENDIAN 4
#define REG_DWORD_BIG_ENDIAN 5
#define REG_LINK 6
#define REG_MULTI_SZ 7
#define REG_QWORD 11

/// Volatile keys are not kept: REG_OPTION_VOLATILE gives ERROR_INVALID_PARAMETER.
LSTATUS RegCreateKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD Reserved, LPSTR lpClass, DWORD dwOptions, REGSAM samDesired,
                        const LPSECURITY_ATTRIBUTES lpSecurityAttributes, PHKEY phkResult, LPDWORD lpdwDisposition);
LSTATUS RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD ulOptions, REGSAM samDesired, PHKEY phkResult);
LSTATUS RegCloseKey(HKEY hKey);
/// A value of any type is kept as the bytes given.
LSTATUS RegSetValueExA(HKEY hKey, LPCSTR lpValueName, DWORD Reserved, DWORD dwType, const BYTE* lpData, DWORD cbData);
/// Null lpData asks for the size; a buffer too small gives ERROR_MORE_DATA and the size.
LSTATUS RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData,
                         LPDWORD lpcbData);
LSTATUS RegDeleteValueA(HKEY hKey, LPCSTR lpValueName);
/// A key that has subkeys is not deleted (ERROR_ACCESS_DENIED).
LSTATUS RegDeleteKeyA(HKEY hKey, LPCSTR lpSubKey);

inline LSTATUS RegCreateKeyEx(HKEY k, LPCSTR s, DWORD r, LPSTR c, DWORD o, REGSAM a, const LPSECURITY_ATTRIBUTES sa,
                              PHKEY out, LPDWORD d) {
  return RegCreateKeyExA(k, s, r, c, o, a, sa, out, d);
}
inline LSTATUS RegOpenKeyEx(HKEY k, LPCSTR s, DWORD o, REGSAM a, PHKEY out) { return RegOpenKeyExA(k, s, o, a, out); }
inline LSTATUS RegSetValueEx(HKEY k, LPCSTR n, DWORD r, DWORD t, const BYTE* d, DWORD cb) {
  return RegSetValueExA(k, n, r, t, d, cb);
}
inline LSTATUS RegQueryValueEx(HKEY k, LPCSTR n, LPDWORD r, LPDWORD t, LPBYTE d, LPDWORD cb) {
  return RegQueryValueExA(k, n, r, t, d, cb);
}
inline LSTATUS RegDeleteValue(HKEY k, LPCSTR n) { return RegDeleteValueA(k, n); }
inline LSTATUS RegDeleteKey(HKEY k, LPCSTR s) { return RegDeleteKeyA(k, s); }

// Shell folders. CSIDL_APPDATA is $XDG_DATA_HOME (default ~/.local/share),
// CSIDL_PERSONAL is $XDG_DOCUMENTS_DIR when set, else ~/Documents.
#define CSIDL_PERSONAL 0x0005
#define CSIDL_MYDOCUMENTS CSIDL_PERSONAL
#define CSIDL_APPDATA 0x001a
#define CSIDL_FLAG_DONT_VERIFY 0x4000
#define CSIDL_FLAG_CREATE 0x8000
#define CSIDL_FLAG_MASK 0xFF00
#define SHGFP_TYPE_CURRENT 0
#define SHGFP_TYPE_DEFAULT 1

/// Fills pszPath (MAX_PATH bytes) with the folder, '/' separated and without
/// a trailing separator. S_OK when the folder is there (or was created with
/// CSIDL_FLAG_CREATE); S_FALSE and an empty path when it is missing; E_FAIL
/// and an empty path when it cannot be created or its path does not fit;
/// E_INVALIDARG for a folder not kept here.
HRESULT SHGetFolderPathA(HWND hwnd, int csidl, HANDLE hToken, DWORD dwFlags, LPSTR pszPath);
inline HRESULT SHGetFolderPath(HWND h, int csidl, HANDLE t, DWORD f, LPSTR p) {
  return SHGetFolderPathA(h, csidl, t, f, p);
}

// Directories.
/// One level; '\' and '/' both separate. FALSE with GetLastError
/// ERROR_ALREADY_EXISTS when the name is taken, ERROR_PATH_NOT_FOUND when the
/// parent is missing.
BOOL CreateDirectoryA(LPCSTR lpPathName, LPSECURITY_ATTRIBUTES lpSecurityAttributes);
inline BOOL CreateDirectory(LPCSTR p, LPSECURITY_ATTRIBUTES sa) { return CreateDirectoryA(p, sa); }
