#pragma once
// The class library's exceptions and its unbuffered binary file. Paths may
// use '\' or '/'; '/' is used on disk. Errors are thrown as the class library
// throws them: a pointer to a new exception object, which the catcher ends
// with Delete():
//
//   try { CFile::Remove(path); } catch (CFileException* e) { e->Delete(); }
//
// Sharing follows the platform within this process: an open is refused with
// a sharing violation when its access conflicts with what an earlier open
// denies, or when it denies what an earlier open uses (shareExclusive and
// shareCompat deny reading and writing). Across processes an open that
// denies anything takes an exclusive advisory lock (flock), so two such opens
// of one file in different processes exclude each other.

#include "platform/afx/afxobj.h"
#include "platform/afx/afxstr.h"

class CException : public CObject {
  DECLARE_DYNAMIC(CException)

 public:
  CException() = default;
  ~CException() override = default;

  /// Ends an exception that was thrown by pointer (deletes it).
  void Delete();
  /// Copies the exception's text (cut to nMaxError - 1 bytes, always NUL
  /// terminated) and gives FALSE when it has none. pnHelpContext, when
  /// given, is set to 0.
  virtual BOOL GetErrorMessage(LPTSTR lpszError, UINT nMaxError, PUINT pnHelpContext = nullptr) const;
};

class CFileException : public CException {
  DECLARE_DYNAMIC(CFileException)

 public:
  enum {
    none = 0,
    genericException = 1,
    fileNotFound = 2,
    badPath = 3,
    tooManyOpenFiles = 4,
    accessDenied = 5,
    invalidFile = 6,
    removeCurrentDir = 7,
    directoryFull = 8,
    badSeek = 9,
    hardIO = 10,
    sharingViolation = 11,
    lockViolation = 12,
    diskFull = 13,
    endOfFile = 14,
  };

  explicit CFileException(int cause = none, LONG lOsError = -1, LPCTSTR lpszArchiveName = nullptr);
  ~CFileException() override = default;

  /// The class library's text for m_cause with the file name in place of %1
  /// ("Access to %1 was denied."); "an unnamed file" stands in for an empty
  /// name. A cause outside the list gives the generic text. FALSE only when
  /// there is no buffer to write to.
  BOOL GetErrorMessage(LPTSTR lpszError, UINT nMaxError, PUINT pnHelpContext = nullptr) const override;

  /// The cause for a Win32 error code (ERROR_ACCESS_DENIED -> accessDenied).
  static int OsErrorToException(LONG lOsError);
  /// The cause for a C run-time errno value.
  static int ErrnoToException(int nErrno);
  /// The Win32 error code that an errno value stands for.
  static LONG ErrnoToOsError(int nErrno);
  static void ThrowOsError(LONG lOsError, LPCTSTR lpszFileName = nullptr);
  static void ThrowErrno(int nErrno, LPCTSTR lpszFileName = nullptr);

  void Dump(CDumpContext& dc) const override;

  int m_cause;
  /// The Win32 error code behind the cause (ERROR_SHARING_VIOLATION, ...), -1
  /// when none.
  LONG m_lOsError;
  CString m_strFileName;
};

/// Thrown by CArchive when a load runs past the end of its file.
class CArchiveException : public CException {
  DECLARE_DYNAMIC(CArchiveException)

 public:
  enum {
    none = 0,
    genericException = 1,
    readOnly = 2,
    endOfFile = 3,
    writeOnly = 4,
    badIndex = 5,
    badClass = 6,
    badSchema = 7
  };
  explicit CArchiveException(int cause = none, LPCTSTR lpszArchiveName = nullptr);
  BOOL GetErrorMessage(LPTSTR lpszError, UINT nMaxError, PUINT pnHelpContext = nullptr) const override;

  int m_cause;
  CString m_strFileName;
};

/// An unbuffered file: every Write reaches the system at once. Read, Write,
/// Seek, GetLength and Flush on a file that is not open throw a
/// CFileException* with cause invalidFile (the platform fails the call on the
/// null handle); Close of a file that is not open does nothing.
class CFile : public CObject {
  DECLARE_DYNAMIC(CFile)

 public:
  enum OpenFlags {
    modeRead = 0x0000,
    modeWrite = 0x0001,
    modeReadWrite = 0x0002,
    shareCompat = 0x0000,
    shareExclusive = 0x0010,
    shareDenyWrite = 0x0020,
    shareDenyRead = 0x0030,
    shareDenyNone = 0x0040,
    modeNoInherit = 0x0080,
    modeCreate = 0x1000,
    modeNoTruncate = 0x2000,
    typeText = 0x4000,  // accepted and ignored: bytes are written as given
    typeBinary = 0x8000,
  };
  enum SeekPosition { begin = 0x0, current = 0x1, end = 0x2 };

  static const HANDLE hFileNull;

  CFile();
  /// Opens as Open does; throws CFileException* on failure.
  CFile(LPCTSTR lpszFileName, UINT nOpenFlags);
  /// Closes the file when open; never throws.
  ~CFile() override;
  CFile(const CFile&) = delete;
  CFile& operator=(const CFile&) = delete;

  /// modeCreate makes the file when absent and empties it unless
  /// modeNoTruncate is given; without modeCreate a missing file fails.
  /// On failure gives FALSE and fills pError (cause, Win32 code, file name)
  /// when given. A file that is already open is closed first.
  virtual BOOL Open(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError = nullptr);
  /// Closes the file; throws CFileException* when the system reports a
  /// failure (the file is closed all the same).
  virtual void Close();
  /// Closes without throwing.
  virtual void Abort();

  /// The number of bytes read; 0 at the end of the file.
  virtual UINT Read(void* lpBuf, UINT nCount);
  /// Writes all nCount bytes or throws (diskFull, accessDenied, ...).
  virtual void Write(const void* lpBuf, UINT nCount);
  /// The new position; a position before the start throws badSeek.
  virtual ULONGLONG Seek(LONGLONG lOff, UINT nFrom);
  void SeekToBegin() { Seek(0, begin); }
  ULONGLONG SeekToEnd() { return Seek(0, end); }
  virtual ULONGLONG GetPosition() const;
  virtual ULONGLONG GetLength() const;
  virtual void SetLength(ULONGLONG dwNewLen);
  /// Forces the written bytes to the disk.
  virtual void Flush();

  /// The path as given to Open, and its last part.
  CString GetFilePath() const { return m_strFileName; }
  CString GetFileName() const;
  BOOL IsOpen() const { return m_hFile != hFileNull; }

  /// Deletes a file; throws CFileException* (fileNotFound, accessDenied,
  /// sharingViolation while a CFile of this process holds it open, ...).
  static void Remove(LPCTSTR lpszFileName);
  /// Renames a file; throws CFileException* on failure, also when the new
  /// name exists already (as the platform does).
  static void Rename(LPCTSTR lpszOldName, LPCTSTR lpszNewName);

  /// The open handle (the descriptor as a HANDLE), hFileNull when closed.
  HANDLE m_hFile;

 protected:
  CString m_strFileName;

 private:
  int fd() const;
  void release(bool report_errors);
  void throw_errno(int err) const;
  bool holds_lock_ = false;
  unsigned long long key_dev_ = 0, key_ino_ = 0;
};

namespace afx {

/// A path as the disk wants it: every '\' becomes '/'.
CString native_path(LPCTSTR path);

}  // namespace afx
