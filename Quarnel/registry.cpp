/*
 * Stores and reads text values in the Windows registry, with dates, string lists and integers laid
 * over them as formatted text. The typed setters build a string and hand it to SetRegValue, the
 * typed getters parse what GetRegValue returns; these two fix the root and g_strRegKey and pass on
 * to WriteRegString and ReadRegString, which take any key. Each access opens and closes the key
 * for itself, so no handle is kept between calls.
 */
#include "Quarnel/registry.h"

#include <stdlib.h>
#include <string.h>

CString g_strRegKey = "Software\\" QB_APP_ID "\\" QB_APP_NAME;

// Values longer than this read as empty rather than cut short.
#define REG_BUFFER_SIZE 2048

LONG WriteRegString(HKEY hRoot, const char* pszKey, const char* pszName, const char* pszValue)
{
    HKEY hKey = NULL;
    DWORD dwDisposition = 0;
    // Opens the key when it is already there and leaves its values alone. The handle is closed at
    // once, since the write goes through the open below, whose status replaces this one.
    LONG lResult = RegCreateKeyExA(hRoot, pszKey, 0, NULL, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, NULL, &hKey,
                                   &dwDisposition);
    if (lResult == ERROR_SUCCESS)
        RegCloseKey(hKey);
    lResult = RegOpenKeyExA(hRoot, pszKey, 0, KEY_ALL_ACCESS, &hKey);
    if (lResult != ERROR_SUCCESS)
        return lResult;
    // REG_SZ data is counted with its terminating zero: "abc" is stored as 4 bytes. The text must
    // not be null, as strlen reads it.
    lResult = RegSetValueExA(hKey, pszName, 0, REG_SZ, (const BYTE*)pszValue, (DWORD)(strlen(pszValue) + 1));
    RegCloseKey(hKey);
    return lResult;
}

namespace {

// Reads the value into szBuffer (REG_BUFFER_SIZE bytes); dwSize gets the
// bytes read.
LONG QueryRegValue(HKEY hRoot, const char* pszKey, const char* pszName, char* szBuffer, DWORD& dwSize)
{
    HKEY hKey = NULL;
    LONG lResult = RegOpenKeyExA(hRoot, pszKey, 0, KEY_ALL_ACCESS, &hKey);
    if (lResult != ERROR_SUCCESS)
        return lResult;
    DWORD dwType = 0;
    // Goes in as the room in the buffer and comes back as the bytes of the value, so it has to be
    // set before the query.
    dwSize = REG_BUFFER_SIZE;
    lResult = RegQueryValueExA(hKey, pszName, NULL, &dwType, (LPBYTE)szBuffer, &dwSize);
    RegCloseKey(hKey);
    return lResult;
}

}  // namespace

CString ReadRegString(HKEY hRoot, const char* pszKey, const char* pszName)
{
    CString strValue;
    char szBuffer[REG_BUFFER_SIZE];
    DWORD dwSize = 0;
    if (QueryRegValue(hRoot, pszKey, pszName, szBuffer, dwSize) == ERROR_SUCCESS) {
        // The stored bytes need not end with a zero byte: stop at the first
        // zero or at the end of what was read.
        const char* pEnd = (const char*)memchr(szBuffer, 0, dwSize);
        strValue = CString(szBuffer, pEnd != NULL ? (int)(pEnd - szBuffer) : (int)dwSize);
    }
    return strValue;
}

BOOL RegValueExists(HKEY hRoot, const char* pszKey, const char* pszName)
{
    // The text read is dropped and only the status counts: a value holding the empty text exists
    // here, while ReadRegString gives the same empty result for it as for a missing one.
    char szBuffer[REG_BUFFER_SIZE];
    DWORD dwSize = 0;
    return QueryRegValue(hRoot, pszKey, pszName, szBuffer, dwSize) == ERROR_SUCCESS;
}

LONG SetRegValue(const char* pszName, const char* pszValue)
{
    return WriteRegString(HKEY_CURRENT_USER, g_strRegKey, pszName, pszValue);
}

CString GetRegValue(const char* pszName)
{
    return ReadRegString(HKEY_CURRENT_USER, g_strRegKey, pszName);
}

LONG SetRegDate(const char* pszName, const CTime& date)
{
    CString strDate;
    // The zero padding puts year, month and day at offsets 0, 5 and 8, where GetRegDate cuts them
    // out.
    strDate.Format("%04d-%02d-%02d", date.GetYear(), date.GetMonth(), date.GetDay());
    return SetRegValue(pszName, strDate);
}

CTime* GetRegDate(const char* pszName)
{
    CString strDate = GetRegValue(pszName);
    if (strDate.IsEmpty())
        return NULL;
    // Any text counts as a date being there; one that is no yyyy-mm-dd gives
    // the invalid time, which no caller reads.
    int nYear = atoi(strDate.Left(4));
    // The length is tested before each cut: "2024-03" gives month 3 and day 0.
    int nMonth = strDate.GetLength() >= 7 ? atoi(strDate.Mid(5, 2)) : 0;
    int nDay = strDate.GetLength() >= 10 ? atoi(strDate.Mid(8, 2)) : 0;
    return new CTime(nYear, nMonth, nDay, 0, 0, 0, -1);
}

LONG SetRegStringArray(const char* pszName, const CStringArray& values)
{
    CString strJoined;
    for (INT_PTR i = 0; i < values.GetSize(); i++) {
        if (i > 0)
            strJoined += ";;";
        strJoined += values.GetAt(i);
    }
    return SetRegValue(pszName, strJoined);
}

CStringArray* GetRegStringArray(const char* pszName)
{
    CStringArray* pValues = new CStringArray;
    CString strText = GetRegValue(pszName);
    if (strText.IsEmpty())
        return pValues;
    int nStart = 0;
    for (;;) {
        int nSep = strText.Find(";;", nStart);
        // The last piece has no separator behind it. "a;;b" gives "a" from the separator at 1,
        // then goes on at 3 and adds "b" here; a text ending in ";;" gives an empty last element.
        if (nSep < 0) {
            pValues->Add(strText.Mid(nStart));
            break;
        }
        pValues->Add(strText.Mid(nStart, nSep - nStart));
        nStart = nSep + 2;
    }
    return pValues;
}

LONG SetRegInt(const char* pszName, int nValue)
{
    CString strValue;
    strValue.Format("%d", nValue);
    return SetRegValue(pszName, strValue);
}
