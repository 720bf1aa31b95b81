#include "platform/afx/afxfile.h"

#include "platform/win32/winerror.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The class library's texts, by cause; %1 is the file name.
const char* const kFileErrorTexts[] = {
    "No error occurred.",
    "An unknown error occurred while accessing %1.",
    "%1 was not found.",
    "%1 contains an incorrect path.",
    "%1 could not be opened because there are too many open files.",
    "Access to %1 was denied.",
    "An incorrect file handle was associated with %1.",
    "%1 could not be removed because it is the current directory.",
    "%1 could not be created because the directory is full.",
    "Seek failed on %1",
    "A hardware I/O error was reported while accessing %1.",
    "A sharing violation occurred while accessing %1.",
    "A locking violation occurred while accessing %1.",
    "Disk full while accessing %1.",
    "An attempt was made to access %1 past its end.",
};

// Indexed by the causes of CArchiveException, so the order must follow that enum.
const char* const kArchiveErrorTexts[] = {
    "No error occurred.",
    "An unexpected error occurred while reading %1.",
    "Tried to write to %1 while it was open for reading.",
    "An unexpected end of file was found while reading %1.",
    "Tried to read from %1 while it was open for writing.",
    "%1 has an incorrect format.",
    "%1 contained an unexpected object.",
    "%1 contains an incorrect schema.",
};

// One byte is kept for the NUL: with max 5 and the text "Disk full", n is 4 and the buffer ends up
// as "Disk".
BOOL copy_message(const std::string& text, LPTSTR buf, UINT max, PUINT help) {
  if (help) *help = 0;
  if (!buf || max == 0) return FALSE;
  size_t n = std::min<size_t>(text.size(), max - 1);
  std::memcpy(buf, text.data(), n);
  buf[n] = '\0';
  return TRUE;
}

std::string fill_name(const char* pattern, const CString& name) {
  std::string out = pattern;
  const std::string shown = name.IsEmpty() ? "an unnamed file" : name.str();
  size_t at = out.find("%1");
  if (at != std::string::npos) out.replace(at, 2, shown);
  return out;
}

// ENOENT is "file not found" on the platform only when the folder exists;
// a missing folder is a bad path.
LONG os_error_for(int err, const std::string& native) {
  if (err == ENOENT) {
    size_t slash = native.rfind('/');
    if (slash != std::string::npos && slash > 0) {
      struct stat st;
      std::string dir = native.substr(0, slash);
      if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return ERROR_PATH_NOT_FOUND;
    }
    return ERROR_FILE_NOT_FOUND;
  }
  return CFileException::ErrnoToOsError(err);
}

// Derives the cause from the code, so the two fields of the exception agree.
[[noreturn]] void throw_os(LONG os_error, const CString& name) {
  throw new CFileException(CFileException::OsErrorToException(os_error), os_error, name);
}

// What an open uses and what it denies to other opens of the same file.
constexpr UINT kRead = 1;
constexpr UINT kWrite = 2;

// modeRead is 0 and has no bit to test, so it lands in the default.
UINT access_of(UINT flags) {
  switch (flags & 3) {
    case CFile::modeWrite: return kWrite;
    case CFile::modeReadWrite: return kRead | kWrite;
    default: return kRead;
  }
}

// The share modes are numbers in one field, not separate flags: shareDenyRead (0x30) has the bits
// of both shareExclusive (0x10) and shareDenyWrite (0x20), so the whole field must be compared.
UINT denial_of(UINT flags) {
  switch (flags & 0x70) {
    case CFile::shareDenyWrite: return kWrite;
    case CFile::shareDenyRead: return kRead;
    case CFile::shareDenyNone: return 0;
    default: return kRead | kWrite;  // shareExclusive, and shareCompat as the platform treats it
  }
}

// The process's open files, by device and inode: the in-process half of the
// sharing rules. One descriptor per file carries the cross-process lock for
// all of this process's denying opens.
struct OpenRecord {
  // Serves only as an identity: release finds its record by comparing this pointer and never
  // follows it.
  const CFile* file;
  UINT access;
  UINT denial;
};

// Whenever the mutex is free, lock_fd is valid exactly while lock_users is above 0, and an entry
// exists only while opens has a record. held_by_this_process depends on the latter, since it asks
// only whether the entry is there.
struct SharedFile {
  std::vector<OpenRecord> opens;
  int lock_fd = -1;
  int lock_users = 0;
};

using FileKey = std::pair<unsigned long long, unsigned long long>;

// Guards the registry and its entries. It is created on first use, so a CFile opened during static
// initialisation finds it ready. The mutex is not recursive: release takes it too and must not be
// called while it is held.
std::mutex& registry_mutex() {
  static std::mutex m;
  return m;
}

std::map<FileKey, SharedFile>& registry() {
  static std::map<FileKey, SharedFile> r;
  return r;
}

bool held_by_this_process(const struct stat& st) {
  std::lock_guard<std::mutex> lock(registry_mutex());
  return registry().count(FileKey(st.st_dev, st.st_ino)) != 0;
}

// TRUE when another process holds the file with a denying open.
bool held_by_another_process(const std::string& native) {
  // O_NONBLOCK keeps the open from waiting for a writer when the path is a named pipe.
  int fd = ::open(native.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  // A flock belongs to the open file description, so this fresh descriptor conflicts with a lock
  // taken through any other open. LOCK_NB makes the attempt fail instead of wait, and closing the
  // descriptor gives up a lock that was gained. The answer is kept first because close may change
  // errno.
  bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd);
  return held;
}

// The checks the platform makes before it deletes or renames a file that
// exists: an open file cannot be deleted, a folder is not a file.
void check_can_replace(const char* name, const std::string& native) {
  struct stat st;
  if (::stat(native.c_str(), &st) != 0) throw_os(os_error_for(errno, native), name);
  if (S_ISDIR(st.st_mode)) throw_os(ERROR_ACCESS_DENIED, name);
  if (held_by_this_process(st) || held_by_another_process(native)) throw_os(ERROR_SHARING_VIOLATION, name);
}

}  // namespace

CString afx::native_path(LPCTSTR path) {
  CString p(path);
  p.Replace('\\', '/');
  return p;
}

// --------------------------------------------------------------- exceptions

IMPLEMENT_DYNAMIC(CException, CObject)
IMPLEMENT_DYNAMIC(CFileException, CException)
IMPLEMENT_DYNAMIC(CArchiveException, CException)

void CException::Delete() { delete this; }

// The base class has no text; emptying the buffer keeps a caller that ignores the FALSE from
// showing stale bytes.
BOOL CException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, PUINT pnHelpContext) const {
  if (pnHelpContext) *pnHelpContext = 0;
  if (lpszError && nMaxError > 0) lpszError[0] = '\0';
  return FALSE;
}

CFileException::CFileException(int cause, LONG lOsError, LPCTSTR lpszArchiveName)
    : m_cause(cause), m_lOsError(lOsError), m_strFileName(lpszArchiveName) {}

BOOL CFileException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, PUINT pnHelpContext) const {
  const int count = static_cast<int>(sizeof kFileErrorTexts / sizeof kFileErrorTexts[0]);
  // m_cause is public and can hold any int, so it is checked before it indexes the table; 20, for
  // instance, gives the genericException text.
  const int cause = (m_cause >= 0 && m_cause < count) ? m_cause : genericException;
  return copy_message(fill_name(kFileErrorTexts[cause], m_strFileName), lpszError, nMaxError, pnHelpContext);
}

int CFileException::OsErrorToException(LONG lOsError) {
  switch (lOsError) {
    case 0: return none;
    case ERROR_FILE_NOT_FOUND: return fileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE: return badPath;
    case ERROR_TOO_MANY_OPEN_FILES: return tooManyOpenFiles;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return accessDenied;
    case ERROR_INVALID_HANDLE: return invalidFile;
    case ERROR_CURRENT_DIRECTORY: return removeCurrentDir;
    case ERROR_CANNOT_MAKE: return directoryFull;
    case ERROR_SEEK:
    case ERROR_NEGATIVE_SEEK:
    case ERROR_SEEK_ON_DEVICE: return badSeek;
    case ERROR_CRC:
    case ERROR_IO_DEVICE: return hardIO;
    case ERROR_SHARING_VIOLATION: return sharingViolation;
    case ERROR_LOCK_VIOLATION: return lockViolation;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return diskFull;
    case ERROR_HANDLE_EOF: return endOfFile;
    default: return genericException;
  }
}

LONG CFileException::ErrnoToOsError(int nErrno) { return static_cast<LONG>(win32::error_from_errno(nErrno)); }

int CFileException::ErrnoToException(int nErrno) { return OsErrorToException(ErrnoToOsError(nErrno)); }

void CFileException::ThrowOsError(LONG lOsError, LPCTSTR lpszFileName) {
  throw new CFileException(OsErrorToException(lOsError), lOsError, lpszFileName);
}

void CFileException::ThrowErrno(int nErrno, LPCTSTR lpszFileName) {
  LONG os = ErrnoToOsError(nErrno);
  throw new CFileException(OsErrorToException(os), os, lpszFileName);
}

void CFileException::Dump(CDumpContext& dc) const {
  CObject::Dump(dc);
  dc << "m_cause = " << m_cause << "\nm_lOsError = " << m_lOsError << "\nm_strFileName = " << m_strFileName << "\n";
}

CArchiveException::CArchiveException(int cause, LPCTSTR lpszArchiveName)
    : m_cause(cause), m_strFileName(lpszArchiveName) {}

BOOL CArchiveException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, PUINT pnHelpContext) const {
  const int count = static_cast<int>(sizeof kArchiveErrorTexts / sizeof kArchiveErrorTexts[0]);
  const int cause = (m_cause >= 0 && m_cause < count) ? m_cause : genericException;
  return copy_message(fill_name(kArchiveErrorTexts[cause], m_strFileName), lpszError, nMaxError, pnHelpContext);
}

// --------------------------------------------------------------------- CFile

IMPLEMENT_DYNAMIC(CFile, CObject)

const HANDLE CFile::hFileNull = INVALID_HANDLE_VALUE;

CFile::CFile() : m_hFile(hFileNull) {}

CFile::CFile(LPCTSTR lpszFileName, UINT nOpenFlags) : m_hFile(hFileNull) {
  // Open fills this local object and a heap copy is thrown, since the catcher deletes what it
  // catches. No destructor runs after a throwing constructor, but a failed Open has already closed
  // its descriptor.
  CFileException e;
  if (!Open(lpszFileName, nOpenFlags, &e)) throw new CFileException(e.m_cause, e.m_lOsError, e.m_strFileName);
}

// An exception leaving a destructor would end the program, so a failed close goes unreported here;
// call Close first where it matters.
CFile::~CFile() { release(false); }

int CFile::fd() const { return IsOpen() ? static_cast<int>(reinterpret_cast<intptr_t>(m_hFile)) : -1; }

void CFile::throw_errno(int err) const {
  // A descriptor opened for the other direction answers EBADF; the platform
  // calls that a denied access.
  LONG os = (err == EBADF && IsOpen()) ? ERROR_ACCESS_DENIED : CFileException::ErrnoToOsError(err);
  throw_os(os, m_strFileName);
}

BOOL CFile::Open(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError) {
  release(false);
  m_strFileName = lpszFileName;
  const std::string native = afx::native_path(lpszFileName).str();

  auto fail = [&](LONG os_error) {
    if (pError) {
      pError->m_cause = CFileException::OsErrorToException(os_error);
      pError->m_lOsError = os_error;
      pError->m_strFileName = lpszFileName;
    }
    return FALSE;
  };

  const UINT access = access_of(nOpenFlags);
  const UINT denial = denial_of(nOpenFlags);
  int oflags = O_CLOEXEC;
  oflags |= access == (kRead | kWrite) ? O_RDWR : (access == kWrite ? O_WRONLY : O_RDONLY);
  if (nOpenFlags & modeCreate) oflags |= O_CREAT;
  // Never O_TRUNC: a file that another open holds must not be emptied before
  // the sharing check refuses this one.
  int fd = ::open(native.c_str(), oflags, 0666);
  if (fd < 0) return fail(os_error_for(errno, native));

  struct stat st;
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    return fail(ERROR_ACCESS_DENIED);
  }

  const FileKey key(st.st_dev, st.st_ino);
  {
    std::lock_guard<std::mutex> lock(registry_mutex());
    SharedFile& shared = registry()[key];
    for (const OpenRecord& other : shared.opens) {
      if ((access & other.denial) || (other.access & denial)) {
        ::close(fd);
        return fail(ERROR_SHARING_VIOLATION);
      }
    }
    if (denial) {
      if (shared.lock_fd < 0) {
        // Close-on-exec: a program started later must not keep the lock alive.
        int lock_fd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
        if (lock_fd < 0 || ::flock(lock_fd, LOCK_EX | LOCK_NB) != 0) {
          const int err = lock_fd < 0 ? errno : EWOULDBLOCK;
          if (lock_fd >= 0) ::close(lock_fd);
          if (shared.opens.empty()) registry().erase(key);
          ::close(fd);
          return fail(CFileException::ErrnoToOsError(err));
        }
        shared.lock_fd = lock_fd;
      }
      ++shared.lock_users;
    }
    shared.opens.push_back(OpenRecord{this, access, denial});
  }

  m_hFile = reinterpret_cast<HANDLE>(static_cast<intptr_t>(fd));
  holds_lock_ = denial != 0;
  key_dev_ = key.first;
  key_ino_ = key.second;

  if ((nOpenFlags & modeCreate) && !(nOpenFlags & modeNoTruncate)) {
    if (::ftruncate(fd, 0) != 0 && ::truncate(native.c_str(), 0) != 0) {
      const LONG os = CFileException::ErrnoToOsError(errno);
      release(false);
      return fail(os);
    }
  }
  return TRUE;
}

void CFile::release(bool report_errors) {
  if (!IsOpen()) return;
  const int descriptor = fd();
  {
    std::lock_guard<std::mutex> lock(registry_mutex());
    auto it = registry().find(FileKey(key_dev_, key_ino_));
    if (it != registry().end()) {
      SharedFile& shared = it->second;
      shared.opens.erase(std::remove_if(shared.opens.begin(), shared.opens.end(),
                                        [this](const OpenRecord& r) { return r.file == this; }),
                         shared.opens.end());
      // Only denying opens are counted. With two of them, the first release goes from 2 to 1 and
      // keeps the lock; the second reaches 0 and closes lock_fd.
      if (holds_lock_ && --shared.lock_users == 0 && shared.lock_fd >= 0) {
        ::close(shared.lock_fd);
        shared.lock_fd = -1;
      }
      if (shared.opens.empty()) registry().erase(it);
    }
  }
  // Cleared before the close, so the object counts as closed even when throw_errno throws, and the
  // descriptor number, which may soon be reused, is not closed twice.
  m_hFile = hFileNull;
  holds_lock_ = false;
  // On Linux the descriptor is gone even when close is interrupted, so EINTR is neither reported
  // nor retried.
  if (::close(descriptor) != 0 && report_errors && errno != EINTR) throw_errno(errno);
}

void CFile::Close() { release(true); }

void CFile::Abort() { release(false); }

UINT CFile::Read(void* lpBuf, UINT nCount) {
  if (!IsOpen()) throw_os(ERROR_INVALID_HANDLE, m_strFileName);
  if (nCount == 0) return 0;
  for (;;) {
    ssize_t n = ::read(fd(), lpBuf, nCount);
    if (n >= 0) return static_cast<UINT>(n);
    if (errno != EINTR) throw_errno(errno);
  }
}

void CFile::Write(const void* lpBuf, UINT nCount) {
  if (!IsOpen()) throw_os(ERROR_INVALID_HANDLE, m_strFileName);
  const char* p = static_cast<const char*>(lpBuf);
  while (nCount > 0) {
    ssize_t n = ::write(fd(), p, nCount);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw_errno(errno);
    }
    if (n == 0) throw_os(ERROR_DISK_FULL, m_strFileName);
    p += n;
    nCount -= static_cast<UINT>(n);
  }
}

ULONGLONG CFile::Seek(LONGLONG lOff, UINT nFrom) {
  if (!IsOpen()) throw_os(ERROR_INVALID_HANDLE, m_strFileName);
  const int whence = nFrom == end ? SEEK_END : (nFrom == current ? SEEK_CUR : SEEK_SET);
  off_t pos = ::lseek(fd(), static_cast<off_t>(lOff), whence);
  if (pos < 0) throw_os(errno == EINVAL ? ERROR_NEGATIVE_SEEK : CFileException::ErrnoToOsError(errno), m_strFileName);
  return static_cast<ULONGLONG>(pos);
}

ULONGLONG CFile::GetPosition() const {
  if (!IsOpen()) throw_os(ERROR_INVALID_HANDLE, m_strFileName);
  off_t pos = ::lseek(fd(), 0, SEEK_CUR);
  if (pos < 0) throw_errno(errno);
  return static_cast<ULONGLONG>(pos);
}

ULONGLONG CFile::GetLength() const {
  if (!IsOpen()) throw_os(ERROR_INVALID_HANDLE, m_strFileName);
  struct stat st;
  if (::fstat(fd(), &st) != 0) throw_errno(errno);
  return static_cast<ULONGLONG>(st.st_size);
}

void CFile::SetLength(ULONGLONG dwNewLen) {
  if (!IsOpen()) throw_os(ERROR_INVALID_HANDLE, m_strFileName);
  if (::ftruncate(fd(), static_cast<off_t>(dwNewLen)) != 0) throw_errno(errno == EINVAL ? EBADF : errno);
}

void CFile::Flush() {
  if (!IsOpen()) throw_os(ERROR_INVALID_HANDLE, m_strFileName);
  // Pipes and terminals cannot be synced; there is nothing to flush then.
  if (::fsync(fd()) != 0 && errno != EINVAL && errno != EROFS) throw_errno(errno);
}

CString CFile::GetFileName() const {
  // Without a slash both searches give -1 and Mid(0) returns the whole name. In "a\b/c.txt" the
  // larger index, 3, leaves "c.txt".
  int cut = std::max(m_strFileName.ReverseFind('\\'), m_strFileName.ReverseFind('/'));
  return m_strFileName.Mid(cut + 1);
}

void CFile::Remove(LPCTSTR lpszFileName) {
  const std::string native = afx::native_path(lpszFileName).str();
  check_can_replace(lpszFileName, native);
  if (::unlink(native.c_str()) != 0) throw_os(os_error_for(errno, native), lpszFileName);
}

void CFile::Rename(LPCTSTR lpszOldName, LPCTSTR lpszNewName) {
  const std::string from = afx::native_path(lpszOldName).str();
  const std::string to = afx::native_path(lpszNewName).str();
  check_can_replace(lpszOldName, from);
  struct stat st;
  if (::lstat(to.c_str(), &st) == 0) throw_os(ERROR_ALREADY_EXISTS, lpszOldName);
  if (::rename(from.c_str(), to.c_str()) != 0) throw_os(os_error_for(errno, to), lpszOldName);
}
