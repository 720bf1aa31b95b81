// The event log of one connection.
#include "Tessel/qbeventlog.h"

#include <stdlib.h>
#include <string.h>

#include "platform/win32/win32.h"

namespace {

CString LogPath(const char* folder)
{
    if (folder == NULL)
        return CString("qbevent.log");
    CString path = folder;
    path += "\\qbevent.log";
    return path;
}

// Creates the folder and any missing folder above it, one level at a time.
// The removal tool names a folder that only the valuation program creates,
// so on a machine where that never ran the folder is missing. A failure
// (also a level that exists already) shows as the open failing after it.
void CreateFolders(const char* folder)
{
    CString path = folder;
    for (int i = 1; i <= path.GetLength(); i++) {
        if (i == path.GetLength() || path[i] == '\\' || path[i] == '/')
            CreateDirectoryA(path.Left(i), NULL);
    }
}

}  // namespace

CQbEventLog::CQbEventLog(const char* folder) : m_bEnabled(TRUE), m_bFileOpen(FALSE), m_stampTime(-1)
{
    CString path = LogPath(folder);
    try {
        CFile::Remove(path);
    } catch (CFileException* e) {
        e->Delete();  // above all: no log there yet
    }
    const UINT mode = CFile::modeCreate | CFile::modeNoTruncate | CFile::modeWrite | CFile::shareExclusive;
    m_bFileOpen = m_file.Open(path, mode);
    if (!m_bFileOpen && folder != NULL) {
        CreateFolders(folder);
        m_bFileOpen = m_file.Open(path, mode);
    }
    // Logging must never fail a request: without a file the log stays quiet.
    m_bEnabled = m_bFileOpen;
}

CQbEventLog::~CQbEventLog()
{
    if (m_bFileOpen)
        m_file.Close();
}

void CQbEventLog::Write(const char* text)
{
    if (!m_bEnabled || !m_bFileOpen || text == NULL)
        return;
    // The file is written through to the system at every call: a short
    // entry goes in one write, a long one (a reply of megabytes) in three
    // rather than copied first.
    const CTime now = CTime::GetCurrentTime();
    const char* zone = getenv("TZ");
    if (m_stampTime == -1 || now.GetTime() != m_stampTime || m_strStampZone != (zone != NULL ? zone : "")) {
        m_strStamp = now.Format("%H:%M:%S, %B %d, %Y ");
        m_stampTime = now.GetTime();
        m_strStampZone = zone != NULL ? zone : "";
    }
    CString entry = m_strStamp;
    const size_t length = strlen(text);
    try {
        if (length < 16384) {
            entry += text;
            entry += "\n";
            m_file.Write((const char*)entry, entry.GetLength());
        } else {
            m_file.Write((const char*)entry, entry.GetLength());
            m_file.Write(text, (UINT)length);
            m_file.Write("\n", 1);
        }
    } catch (CFileException* e) {
        // A full disk ends the log, not the request it records.
        e->Delete();
        m_bEnabled = FALSE;
    }
}

void CQbEventLog::Enable()
{
    m_bEnabled = TRUE;
}

void CQbEventLog::Disable()
{
    m_bEnabled = FALSE;
}
