// Shell folders, directories and the thread's last error. Win32 paths come
// in with '\' or '/'; on disk and in the folders handed out, '/' separates.

#include "platform/win32/win32.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <sys/stat.h>

#include "platform/win32/folders.h"

namespace {

thread_local DWORD t_last_error = ERROR_SUCCESS;

}  // namespace

DWORD GetLastError() { return t_last_error; }
void SetLastError(DWORD dwErrCode) { t_last_error = dwErrCode; }

HRESULT SHGetFolderPathA(HWND, int csidl, HANDLE, DWORD, LPSTR pszPath) {
  if (!pszPath) return E_INVALIDARG;
  pszPath[0] = '\0';
  std::string folder;
  unsigned mode = 0;
  switch (csidl & ~CSIDL_FLAG_MASK) {
    case CSIDL_APPDATA:
      folder = win32::data_home();
      mode = 0700;  // what the XDG rules ask of a data folder they create
      break;
    case CSIDL_PERSONAL:
      folder = win32::documents_folder();
      mode = 0777;  // less the umask, as for any folder a user makes
      break;
    default: return E_INVALIDARG;
  }
  // The caller's buffer is MAX_PATH long: a longer path is no answer at all.
  if (folder.empty() || folder.size() >= MAX_PATH) return E_FAIL;
  if (csidl & CSIDL_FLAG_CREATE) {
    if (win32::make_folders(folder, mode) != 0) return E_FAIL;
  } else if (!(csidl & CSIDL_FLAG_DONT_VERIFY)) {
    struct stat st {};
    if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return S_FALSE;
  }
  std::memcpy(pszPath, folder.c_str(), folder.size() + 1);
  return S_OK;
}

BOOL CreateDirectoryA(LPCSTR lpPathName, LPSECURITY_ATTRIBUTES) {
  if (!lpPathName || !*lpPathName) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  const std::string path = win32::disk_path(lpPathName);
  if (::mkdir(path.c_str(), 0777) != 0) {
    // mkdir's ENOENT is a folder missing on the way: a bad path, not a missing file.
    const int err = errno;
    SetLastError(err == ENOENT ? ERROR_PATH_NOT_FOUND : win32::error_from_errno(err));
    return FALSE;
  }
  return TRUE;
}
