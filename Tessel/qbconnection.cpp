// The connection to the request processor and the qbXML envelope.
#include "Tessel/qbconnection.h"

#include <stdint.h>
#include <stdlib.h>

#include "Tessel/qbeventlog.h"
#include "Tessel/qbutils.h"
#include "Tessel/qbxml.h"

XERCES_CPP_NAMESPACE_USE

namespace {

// The first request of a session, sent under qbXML 2.0: its reply names the
// product and the qbXML versions it supports, the highest of which the
// session then speaks.
const char kHostQuery[] = "<HostQueryRq></HostQueryRq>";
const int kOpenSingleUser = 0;
const int kOpenDoNotCare = 2;

BSTR AnsiToBstr(const char* text)
{
    int length = MultiByteToWideChar(CP_ACP, 0, text, -1, NULL, 0);
    if (length <= 0)
        return SysAllocStringLen(NULL, 0);
    BSTR result = SysAllocStringLen(NULL, length - 1);
    MultiByteToWideChar(CP_ACP, 0, text, -1, result, length);
    return result;
}

/// flags WC_ERR_INVALID_CHARS makes text the code page cannot hold a failure.
BOOL BstrToAnsi(BSTR text, CString& out, DWORD flags = 0)
{
    out.Empty();
    int units = (int)SysStringLen(text);
    if (units == 0)
        return TRUE;
    int length = WideCharToMultiByte(CP_ACP, flags, text, units, NULL, 0, NULL, NULL);
    if (length <= 0)
        return FALSE;
    char* buffer = out.GetBuffer(length);
    WideCharToMultiByte(CP_ACP, flags, text, units, buffer, length, NULL, NULL);
    out.ReleaseBuffer(length);
    return TRUE;
}

// Frees a BSTR on every road out of a scope.
class BstrHolder
{
public:
    explicit BstrHolder(BSTR text) : m_text(text) {}
    ~BstrHolder() { SysFreeString(m_text); }
    BSTR Get() const { return m_text; }

private:
    BstrHolder(const BstrHolder&);
    BstrHolder& operator=(const BstrHolder&);
    BSTR m_text;
};

}  // namespace

CQbConnection::CQbConnection(const char* companyFile, const char* appName, const char* appId,
                             const char* logFolder)
    : CQbRequestBase(appName, appId, logFolder),
      m_strCompanyFile(companyFile ? companyFile : ""),
      m_pProcessor(NULL),
      m_hrOpenResult(0)
{
}

CQbConnection::~CQbConnection()
{
    if (m_pProcessor != NULL)
        Close();
}

BOOL CQbConnection::IsOpen()
{
    return m_pProcessor != NULL;
}

void CQbConnection::Open()
{
    Open(TRUE);
}

void CQbConnection::Open(BOOL singleUser)
{
    if (m_pProcessor != NULL)
        return;
    BstrHolder file(AnsiToBstr(m_strCompanyFile));
    BstrHolder appName(AnsiToBstr(m_strAppName));
    BstrHolder appId(AnsiToBstr(m_strAppId));

    HRESULT hr = CoCreateInstance(CLSID_RequestProcessor, NULL, CLSCTX_INPROC_SERVER, IID_IQbRequestProcessor,
                                  reinterpret_cast<void**>(&m_pProcessor));
    // A success without an interface would leave nothing to talk to, and every
    // later request would try to open again; treat it as the failure it is.
    if (SUCCEEDED(hr) && m_pProcessor == NULL)
        hr = E_POINTER;
    if (SUCCEEDED(hr)) {
        hr = m_pProcessor->OpenConnection(appId.Get(), appName.Get());
        if (SUCCEEDED(hr)) {
            hr = m_pProcessor->BeginSession(file.Get(), singleUser ? kOpenSingleUser : kOpenDoNotCare,
                                            &m_bstrTicket);
            if (SUCCEEDED(hr)) {
                BSTR currentFile = NULL;
                hr = m_pProcessor->GetCurrentCompanyFileName(m_bstrTicket, &currentFile);
                SysFreeString(currentFile);
                if (FAILED(hr))
                    throw CQbException("could not get the data file name");
            }
        }
    }
    m_hrOpenResult = hr;
    if (FAILED(hr))
        throw CQbException(GetErrorText(hr));

    m_strVersion = "2.0";
    DeleteLastResponse();
    KeepResponse(SendRequest(kHostQuery));
    // A refused host query names no versions: the session would go on at
    // 2.0, and QuickBooks would reject every later request for it.
    ThrowIfRefused();
    NegotiateVersion();
}

void CQbConnection::NegotiateVersion()
{
    // Versions are compared as numbers ("10.0" beats "9.0"); the first of
    // equal ones stays, and a text that is no number counts as 0.
    CPtrArray* versions = m_pLastResponse->FindAll("SupportedQBXMLVersion");
    if (versions != NULL) {
        for (int i = 0; i < versions->GetSize(); i++) {
            CString text = m_pLastResponse->GetText(static_cast<DOMNode*>(versions->GetAt(i)));
            m_supportedVersions.Add(text);
            if (atof(m_strVersion) < atof(text))
                m_strVersion = text;
        }
        delete versions;
    }
    m_strProductName = m_pLastResponse->GetText(m_pLastResponse->FindFirst("ProductName"));
}

void CQbConnection::Close()
{
    if (m_pProcessor == NULL)
        return;
    HRESULT hr = m_pProcessor->EndSession(m_bstrTicket);
    if (SUCCEEDED(hr))
        m_pProcessor->CloseConnection();
    // Whether or not the session ended cleanly, this connection lets go of
    // the processor and the ticket: nothing half open stays behind.
    m_pProcessor->Release();
    m_pProcessor = NULL;
    SysFreeString(m_bstrTicket);
    m_bstrTicket = NULL;
}

CString CQbConnection::ProcessRequest(const char* request)
{
    m_strLastRequest = request;
    BstrHolder text(AnsiToBstr(request));
    BOOL openedHere = FALSE;
    if (!IsOpen()) {
        Open();
        openedHere = TRUE;
        m_strLastRequest = request;  // the host query of Open passed through here
    }
    m_pEventLog->Write(request);

    BSTR reply = NULL;
    HRESULT hr = m_pProcessor->ProcessRequest(m_bstrTicket, text.Get(), &reply);
    if (FAILED(hr)) {
        SysFreeString(reply);
        // The error information belongs to the failed call; read it before
        // closing calls into the processor again.
        CString message = "Failure in sending XML : ";
        message += GetErrorText(hr);
        if (openedHere)
            Close();
        SetLastError(message);
        throw CQbException(message);
    }
    CString replyText;
    BstrToAnsi(reply, replyText);
    SysFreeString(reply);
    if (openedHere)
        Close();
    m_pEventLog->Write(replyText);
    return replyText;
}

CString CQbConnection::GetErrorText(HRESULT hr)
{
    CString text;
    if (SUCCEEDED(hr))
        return text;
    // A failure code is printed as its eight hexadecimal digits, also where
    // long is wider than the 32-bit code.
    unsigned long code = (unsigned long)(uint32_t)hr;
    IErrorInfo* info = NULL;
    if (GetErrorInfo(0, &info) != S_OK || info == NULL) {
        text.Format("Error = %lx\n", code);
        return text;
    }
    BSTR description = NULL;
    CString converted;
    if (SUCCEEDED(info->GetDescription(&description)) && BstrToAnsi(description, converted, WC_ERR_INVALID_CHARS))
        text.Format("Error = %lx, %s\n", code, (const char*)converted);
    else
        text.Format("Error = %lx, %s\n", code, "error getting error text.");
    SysFreeString(description);
    info->Release();
    return text;
}

CString CQbConnection::GetRequestHeader()
{
    CString header = "<?xml version=\"1.0\"?>";
    header += "<?qbxml version=\"";
    header += m_strVersion;
    header += "\"?>";
    header += "<QBXML>";
    header += "<QBXMLMsgsRq onError=\"stopOnError\">";
    return header;
}

CString CQbConnection::GetRequestFooter()
{
    CString footer = "</QBXMLMsgsRq>";
    footer += "</QBXML>";
    return footer;
}

HRESULT CQbConnection::GetOpenResult()
{
    return m_hrOpenResult;
}
