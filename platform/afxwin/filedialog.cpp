// The common file dialog, answered by the back end (the terminal's file
// list, or the test driver).
#include "platform/afxwin/afxdlgs.h"

#include "platform/ui/backend.h"

#include <filesystem>

namespace {

// Accepts both separators, so "docs\a/b.txt" gives "b.txt". A path that ends in a separator gives
// an empty name.
std::string file_name_of(const std::string& path) {
  std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// The base gets template id 0 because DoModal here is answered by the back end and loads no
// template. Null strings are stored as empty ones.
CFileDialog::CFileDialog(BOOL bOpenFileDialog, LPCTSTR lpszDefExt, LPCTSTR lpszFileName, DWORD dwFlags,
                         LPCTSTR lpszFilter, CWnd* pParentWnd, DWORD, BOOL)
    : CDialog(0, pParentWnd),
      m_bOpenFileDialog(bOpenFileDialog),
      m_strDefExt(lpszDefExt ? lpszDefExt : ""),
      m_strFileName(lpszFileName ? lpszFileName : ""),
      m_dwFlags(dwFlags),
      m_strFilter(lpszFilter ? lpszFilter : "") {}

INT_PTR CFileDialog::DoModal() {
  ui::FileDialogRequest request;
  request.open = m_bOpenFileDialog != FALSE;
  request.default_ext = static_cast<LPCTSTR>(m_strDefExt);
  request.file_name = static_cast<LPCTSTR>(m_strFileName);
  request.flags = m_dwFlags;
  request.filters = ui::parse_filter(static_cast<LPCTSTR>(m_strFilter));
  // Unlike CDialog, there is no fallback to the main window: without a parent the request has no
  // owner.
  request.owner = m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr;
  std::string path;
  // A refusal and an empty path both count as cancel, and m_strPath keeps its earlier value.
  if (!ui::backend().file_dialog(request, path) || path.empty()) return IDCANCEL;
  std::error_code error;
  // The error_code overload reports failure without throwing, and the path is then kept as the
  // back end gave it. Normalising works on the text alone: "/home/x/../a.txt" becomes
  // "/home/a.txt".
  std::filesystem::path full = std::filesystem::absolute(path, error);
  m_strPath = (error ? path : full.lexically_normal().string()).c_str();
  return IDOK;
}

CString CFileDialog::GetPathName() const { return m_strPath; }

CString CFileDialog::GetFileName() const { return file_name_of(static_cast<LPCTSTR>(m_strPath)).c_str(); }

CString CFileDialog::GetFileTitle() const {
  std::string name = file_name_of(static_cast<LPCTSTR>(m_strPath));
  std::size_t dot = name.find_last_of('.');
  // Cuts at the last dot, so "data.tar.gz" gives "data.tar". A name whose only dot comes first,
  // such as ".profile", is kept whole.
  return (dot == std::string::npos || dot == 0 ? name : name.substr(0, dot)).c_str();
}

CString CFileDialog::GetFileExt() const {
  std::string name = file_name_of(static_cast<LPCTSTR>(m_strPath));
  std::size_t dot = name.find_last_of('.');
  // The temporary string lives until the returned CString has been built from it, so the pointer
  // is still valid here.
  return dot == std::string::npos ? "" : name.substr(dot + 1).c_str();
}

CString CFileDialog::GetFolderPath() const {
  std::string path = static_cast<LPCTSTR>(m_strPath);
  std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? "" : path.substr(0, slash).c_str();
}
