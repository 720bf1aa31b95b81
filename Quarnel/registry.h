#pragma once
// The valuation program's own settings: two text values under the current
// user's key "Software\Corvane\Quarnel" ("Edition" and "InstallDate"). No
// registry failure is reported; a failed read gives the empty text.

#include "Quarnel/stdafx.h"
#include "platform/win32/win32.h"

/// The program's key below HKEY_CURRENT_USER.
extern CString g_strRegKey;

/// Writes under the program's key; 0 for success, else the system's code.
LONG SetRegValue(const char* pszName, const char* pszValue);
/// Creates the key when missing and stores the text as REG_SZ with its
/// terminating zero; the status of the open, else that of the write.
LONG WriteRegString(HKEY hRoot, const char* pszKey, const char* pszName, const char* pszValue);
/// Stores the date as "%04d-%02d-%02d".
LONG SetRegDate(const char* pszName, const CTime& date);
/// The text under the program's key; empty when missing or unreadable.
CString GetRegValue(const char* pszName);
/// Empty when the key does not open, the value is missing or holds more
/// than 2048 bytes.
CString ReadRegString(HKEY hRoot, const char* pszKey, const char* pszName);
/// A new date at 00:00:00 local time owned by the caller, or null when the
/// value is empty.
CTime* GetRegDate(const char* pszName);

/// Stores the elements joined with ";;".
LONG SetRegStringArray(const char* pszName, const CStringArray& values);
/// A new array owned by the caller: empty for an empty value, else the text
/// split at each ";;".
CStringArray* GetRegStringArray(const char* pszName);
/// Stores the number as "%d".
LONG SetRegInt(const char* pszName, int nValue);
BOOL RegValueExists(HKEY hRoot, const char* pszKey, const char* pszName);

class CQuarnelSettings
{
public:
    virtual ~CQuarnelSettings() {}
};
