#pragma once
// The common file dialog. The filter is the class library's: description and
// pattern pairs separated by "|", ended by "||"; a pattern may list several
// separated by ";".

#include "platform/afxwin/afxwin.h"

class CFileDialog : public CDialog {
 public:
  explicit CFileDialog(BOOL bOpenFileDialog, LPCTSTR lpszDefExt = nullptr, LPCTSTR lpszFileName = nullptr,
                       DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCTSTR lpszFilter = nullptr,
                       CWnd* pParentWnd = nullptr, DWORD dwSize = 0, BOOL bVistaStyle = TRUE);
  ~CFileDialog() override = default;

  /// IDOK with the chosen file, or IDCANCEL.
  INT_PTR DoModal() override;
  /// The chosen file's full path.
  CString GetPathName() const;
  /// Its name with the extension.
  CString GetFileName() const;
  /// Its name without the extension.
  CString GetFileTitle() const;
  CString GetFileExt() const;
  CString GetFolderPath() const;

 private:
  BOOL m_bOpenFileDialog;
  CString m_strDefExt;
  CString m_strFileName;
  DWORD m_dwFlags;
  CString m_strFilter;
  CString m_strPath;
};
