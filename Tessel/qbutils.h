#pragma once
// The library's exception and the free conversions between program values
// and the texts qbXML carries: element names derived by suffix, dates and
// date-times both ways, amounts, and the escaping of text written into XML.
//
// Dates: a date or date-time text long enough to be read but whose parts do
// not make a calendar date (a month 13, letters where digits belong, which
// read as 0) gives no date (null), never a date normalised into another day.

#include "Tessel/stdafx.h"

/// The system's owner identifier for its own data extensions.
#ifndef QB_OWNER_ID
#define QB_OWNER_ID "{04C1726A-9530-49E2-927F-91F5477CE3D0}"
#endif

// The one exception type of the library; thrown and caught by value. A
// request that QuickBooks refused carries QuickBooks' status code and message;
// every other failure has status code 0.
class CQbException
{
public:
    CQbException(CString message, int statusCode = 0);
    CQbException(const CQbException& other);
    ~CQbException();

    CString GetErrorMessage();
    int GetStatusCode() const { return m_nStatusCode; }

private:
    CString m_strMessage;
    int m_nStatusCode;
};

CString MakeRetName(const char* name);
CString MakeModName(const char* name);
CString MakeAddName(const char* name);
CString MakeQueryRqName(const char* name);
CString MakeModRqName(const char* name);
CString MakeAddRqName(const char* name);
/// Drops the last three characters whatever they are; shorter names give "".
CString StripRetName(const char* name);

/// "%04d-%02d-%02d" of the local date; "0" for null.
CString FormatQbDate(CTime* date);
/// The local date and time followed by the local standard-time offset from
/// UTC ("+05:30", "-05:00"; daylight saving never applied); "0" for null.
CString FormatQbDateTime(CTime* date);
/// New CTime of the local date and clock time in the first 19 characters of
/// a text of at least 25; null for shorter texts or an invalid date.
CTime* ParseQbDateTime(const char* text);
/// New CTime at 00:00:00 of the date in the first 10 characters; null for
/// shorter texts or an invalid date.
CTime* ParseQbDate(const char* text);
/// "%.2f".
CString FormatAmount(float value);
/// atof, as single precision.
float TextToFloat(const char* text);
/// The five XML special characters as entity references, the ampersand
/// first, so an entity already in the text is escaped again.
CString EscapeXml(const char* text);
/// An attribute value: EscapeXml, and tab, line feed and carriage return as
/// character references, which a reader's attribute normalisation would
/// otherwise turn into spaces.
CString EscapeXmlAttribute(const char* text);

// The days both programs walk and show.

/// A date as the programs show it: "%02d/%02d/%04d", month, day and year.
CString FormatShownDate(const CTime& date);
/// 23:59:59 and 00:00:00 of t's local day; daylight saving is left to the C
/// run time.
CTime QbEndOfDay(const CTime& t);
CTime QbStartOfDay(const CTime& t);
/// 23:59:59 of the calendar day after (before) t's day, also across a change
/// of daylight-saving time, where stepping by 24 hours lands a day off.
CTime QbNextDay(const CTime& t);
CTime QbPreviousDay(const CTime& t);

// Shared by the field and attribute constructors and getters.

/// "%04d-%02d-%02d", or with withTime "%04d-%02d-%02dT%02d:%02d:%02d" (no zone).
CString FormatQbDateValue(const CTime& date, BOOL withTime);
/// New CTime of local parts with the daylight-saving decision left to the C
/// run time; null when the parts make no valid time.
CTime* NewQbTime(int year, int month, int day, int hour, int minute, int second);
/// atoi of count characters from position first (fewer at the end).
int QbTextPart(const char* text, int first, int count);
