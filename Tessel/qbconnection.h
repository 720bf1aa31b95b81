#pragma once
// The link to QuickBooks for one company file: creates the qbXML request
// processor through COM, opens a connection and a session, negotiates the
// qbXML version, and sends each request text within that session.

#include "Tessel/stdafx.h"
#include "Tessel/qbrequestbase.h"
#include "platform/com/qbxmlrp.h"

// final: the class has no virtual destructor and is deleted through its own type.
class CQbConnection final : public CQbRequestBase
{
public:
    CQbConnection(const char* companyFile, const char* appName, const char* appId, const char* logFolder);
    ~CQbConnection();

    BOOL IsOpen() override;
    /// Single-user, as Open(TRUE).
    void Open() override;
    void Close() override;
    CString ProcessRequest(const char* request) override;
    CString GetErrorText(HRESULT hr) override;
    CString GetRequestHeader() override;
    CString GetRequestFooter() override;

    /// singleUser FALSE lets QuickBooks keep the file in whatever mode it has it open.
    void Open(BOOL singleUser);
    /// The result of the last request-processor step of Open; 0x80040410
    /// means QuickBooks has the file open in multi-user mode.
    HRESULT GetOpenResult();

protected:
    void NegotiateVersion();

    CString m_strCompanyFile;
    IQbRequestProcessor* m_pProcessor;
    CStringArray m_supportedVersions;
    CString m_strVersion;
    CString m_strProductName;
    HRESULT m_hrOpenResult;
};
