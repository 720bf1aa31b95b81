#pragma once
// The event log "qbevent.log": every request text, reply text and transport
// failure of one connection, each entry stamped with the local time. It is
// recreated for each connection, so it shows the current connection only.

#include "Tessel/stdafx.h"

class CQbEventLog
{
public:
    /// folder may be null: the log then goes to the current folder.
    /// A missing folder is created; when the file still cannot be opened the
    /// log switches itself off, because logging must never fail a request.
    CQbEventLog(const char* folder);
    virtual ~CQbEventLog();

    /// One entry: the time as "%H:%M:%S, %B %d, %Y ", the text, a line feed.
    void Write(const char* text);
    void Enable();
    void Disable();

protected:
    CFile m_file;
    BOOL m_bEnabled;
    BOOL m_bFileOpen;  // a log that could not be opened writes nothing

private:
    // The last stamp and what it was made from (the time and the zone): a
    // connection writes thousands of entries a second.
    CString m_strStamp;
    time_t m_stampTime;
    CString m_strStampZone;
};
