// The library's exception and its value conversions.
#include "Tessel/qbutils.h"

#include <stdlib.h>
#include <string.h>
#include <time.h>

CQbException::CQbException(CString message, int statusCode) : m_strMessage(message), m_nStatusCode(statusCode)
{
}

CQbException::CQbException(const CQbException& other)
    : m_strMessage(other.m_strMessage), m_nStatusCode(other.m_nStatusCode)
{
}

CQbException::~CQbException()
{
}

CString CQbException::GetErrorMessage()
{
    return m_strMessage;
}

CString MakeRetName(const char* name)
{
    return CString(name) + "Ret";
}

CString MakeModName(const char* name)
{
    return CString(name) + "Mod";
}

CString MakeAddName(const char* name)
{
    return CString(name) + "Add";
}

CString MakeQueryRqName(const char* name)
{
    return CString(name) + "QueryRq";
}

CString MakeModRqName(const char* name)
{
    return CString(name) + "ModRq";
}

CString MakeAddRqName(const char* name)
{
    return CString(name) + "AddRq";
}

CString StripRetName(const char* name)
{
    ASSERT(name != NULL);
    CString text(name);
    if (text.GetLength() < 3)
        return CString();
    return text.Left(text.GetLength() - 3);
}

CString FormatShownDate(const CTime& date)
{
    CString text;
    text.Format("%02d/%02d/%04d", date.GetMonth(), date.GetDay(), date.GetYear());
    return text;
}

CTime QbEndOfDay(const CTime& t)
{
    return CTime(t.GetYear(), t.GetMonth(), t.GetDay(), 23, 59, 59, -1);
}

CTime QbStartOfDay(const CTime& t)
{
    return CTime(t.GetYear(), t.GetMonth(), t.GetDay(), 0, 0, 0, -1);
}

// From noon a day of 23 or 25 hours still lands on the neighbouring date.
CTime QbNextDay(const CTime& t)
{
    const CTime noon(t.GetYear(), t.GetMonth(), t.GetDay(), 12, 0, 0, -1);
    return QbEndOfDay(noon + CTimeSpan(1, 0, 0, 0));
}

CTime QbPreviousDay(const CTime& t)
{
    const CTime noon(t.GetYear(), t.GetMonth(), t.GetDay(), 12, 0, 0, -1);
    return QbEndOfDay(noon - CTimeSpan(1, 0, 0, 0));
}

CString FormatQbDateValue(const CTime& date, BOOL withTime)
{
    CString text;
    if (withTime)
        text.Format("%04d-%02d-%02dT%02d:%02d:%02d", date.GetYear(), date.GetMonth(), date.GetDay(),
                    date.GetHour(), date.GetMinute(), date.GetSecond());
    else
        text.Format("%04d-%02d-%02d", date.GetYear(), date.GetMonth(), date.GetDay());
    return text;
}

CString FormatQbDate(CTime* date)
{
    if (date == NULL)
        return "0";
    return FormatQbDateValue(*date, FALSE);
}

CString FormatQbDateTime(CTime* date)
{
    if (date == NULL)
        return "0";
    // The stored progress carries the zone's standard offset all year round;
    // nothing reads the suffix back, but existing company files hold it so.
    tzset();
    long offset = timezone;  // seconds west of UTC
    long absolute = offset < 0 ? -offset : offset;
    int hours = (int)(absolute / 3600);
    int minutes = (int)((absolute % 3600) / 60);
    CString text;
    text.Format("%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d", date->GetYear(), date->GetMonth(), date->GetDay(),
                date->GetHour(), date->GetMinute(), date->GetSecond(), offset > 0 ? '-' : '+', hours, minutes);
    return text;
}

int QbTextPart(const char* text, int first, int count)
{
    char piece[16];
    int length = (int)strlen(text);
    int n = 0;
    for (int i = first; i < length && n < count && n < (int)sizeof(piece) - 1; i++)
        piece[n++] = text[i];
    piece[n] = '\0';
    return atoi(piece);
}

CTime* NewQbTime(int year, int month, int day, int hour, int minute, int second)
{
    // The time type turns impossible parts into its invalid time; callers
    // expect a date or nothing, so those become no date.
    CTime time(year, month, day, hour, minute, second, -1);
    if (!CTime::IsValidTime(time.GetTime()))
        return NULL;
    return new CTime(time);
}

CTime* ParseQbDateTime(const char* text)
{
    ASSERT(text != NULL);
    if (strlen(text) < 25)
        return NULL;
    return NewQbTime(QbTextPart(text, 0, 4), QbTextPart(text, 5, 2), QbTextPart(text, 8, 2),
                     QbTextPart(text, 11, 2), QbTextPart(text, 14, 2), QbTextPart(text, 17, 2));
}

CTime* ParseQbDate(const char* text)
{
    ASSERT(text != NULL);
    if (strlen(text) < 10)
        return NULL;
    return NewQbTime(QbTextPart(text, 0, 4), QbTextPart(text, 5, 2), QbTextPart(text, 8, 2), 0, 0, 0);
}

CString FormatAmount(float value)
{
    CString text;
    text.Format("%.2f", (double)value);
    return text;
}

float TextToFloat(const char* text)
{
    ASSERT(text != NULL);
    return (float)atof(text);
}

CString EscapeXml(const char* text)
{
    ASSERT(text != NULL);
    CString escaped(text);
    // Byte-wise passes are safe in UTF-8: no byte of a multibyte character is
    // below 0x80, so none is taken for one of the five.
    if (escaped.FindOneOf("&'\"<>") < 0)
        return escaped;
    escaped.Replace("&", "&amp;");
    escaped.Replace("'", "&apos;");
    escaped.Replace("\"", "&quot;");
    escaped.Replace("<", "&lt;");
    escaped.Replace(">", "&gt;");
    return escaped;
}

CString EscapeXmlAttribute(const char* text)
{
    CString escaped = EscapeXml(text);
    if (escaped.FindOneOf("\t\n\r") < 0)
        return escaped;
    escaped.Replace("\t", "&#9;");
    escaped.Replace("\n", "&#10;");
    escaped.Replace("\r", "&#13;");
    return escaped;
}
