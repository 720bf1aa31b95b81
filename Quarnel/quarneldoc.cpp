// The valuation document's life, opening a company file, the stored progress
// in the company's data extensions, the edition tests and the day boundaries.

#include "Quarnel/quarneldoc.h"

#include <memory>

#include "Quarnel/quarneldlg.h"
#include "Quarnel/quarnelitemlist.h"
#include "Quarnel/registry.h"
#include "Quarnel/txnlist.h"
#include "Quarnel/uomset.h"
#include "platform/win32/win32.h"

namespace {

const char kSingleUserText[] = "Please switch your QuickBooks application to single-user mode.\n"
                               "This is a requirement of this software application.";
// The request processor refuses a single-user session on a file that
// QuickBooks has open in multi-user mode with this code.
const HRESULT kOpenInOtherMode = (HRESULT)0x80040410L;
const char kDataExtType[] = "STR255TYPE";

// The owner folder under a system folder (CSIDL_...), then the program's
// folder, each level created in turn. Empty when the system cannot name the
// folder: nothing is then made at the root of the disk.
CString MakeProgramFolder(int nFolder, const char* pszLeaf)
{
    CString strFolder = QbMakeOwnerFolder(nFolder);
    if (strFolder.IsEmpty())
        return strFolder;
    strFolder += "\\";
    strFolder += pszLeaf;
    CreateDirectoryA(strFolder, NULL);
    return strFolder;
}

// The company value that names the run valuing the file: each run stores a
// new one when it starts, so a run that finds another's there knows that a
// later run took the file over.
const char kRunIdName[] = "LastRunID";

// A text no other run will make: a random GUID, and the time should the
// system give none.
CString NewRunId()
{
    GUID g = {};
    CString strId;
    if (SUCCEEDED(CoCreateGuid(&g)))
        strId.Format("{%08lX-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", (unsigned long)g.Data1,
                     (unsigned)g.Data2, (unsigned)g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3],
                     g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
    else {
        CTime now = CTime::GetCurrentTime();
        strId.Format("%s %lu", (LPCTSTR)FormatQbDateTime(&now), (unsigned long)GetTickCount());
    }
    return strId;
}

BOOL SameDay(const CTime& a, const CTime& b)
{
    return a.GetYear() == b.GetYear() && a.GetMonth() == b.GetMonth() && a.GetDay() == b.GetDay();
}

}  // namespace

CQuarnelDoc::CQuarnelDoc()
    : m_pConnection(NULL),
      m_pLastExecTime(NULL),
      m_pLastUpToDate(NULL),
      m_pStartDate(NULL),
      m_pCompany(NULL),
      m_bNoStartDate(1),
      m_pItems(NULL),
      m_pItemReceipts(NULL),
      m_pBills(NULL),
      m_pChecks(NULL),
      m_pAdjustments(NULL),
      m_pTxns(NULL),
      m_pBuilds(NULL),
      m_pDayInvoices(NULL),
      m_pDaySalesReceipts(NULL),
      m_pDayAdjustments(NULL),
      m_pDayCreditMemos(NULL),
      m_pDayBuilds(NULL),
      m_pDayBuildTxns(NULL),
      m_bMultiCurrency(0),
      m_pUnitOfMeasureSets(NULL),
      m_pPurchaseCosts(NULL),
      m_pOpeningItems(NULL),
      m_pOpeningAssemblies(NULL),
      m_pAssemblyItems(NULL),
      m_pDlg(NULL),
      m_bLogOpen(0),
      m_bLogging(1),
      m_bWriting(1),
      m_bReportWriteFailed(0),
      m_nLogBatch(0),
      m_bSharedOpen(0)
{
    m_strEdition = GetRegValue("Edition");
    m_strDataFolder = MakeProgramFolder(CSIDL_APPDATA, QB_APP_NAME);
    m_strReportFolder = MakeProgramFolder(CSIDL_PERSONAL, "Quarnel Reports");
}

CQuarnelDoc::~CQuarnelDoc()
{
    FreeRun();
    delete m_pConnection;
    delete m_pLastExecTime;
    delete m_pLastUpToDate;
    delete m_pStartDate;
    delete m_pCompany;
    delete m_pUnitOfMeasureSets;
    if (m_bLogOpen)
        m_fileLog.Abort();
}

int CQuarnelDoc::OpenCompanyFile(const char* pszPath)
{
    m_strError.Empty();
    if (m_pConnection != NULL) {
        delete m_pConnection;
        m_pConnection = NULL;
    }

    try {
        // Without a data folder the event log goes to the working folder
        // rather than to the root of the disk.
        m_pConnection = new CQbConnection(pszPath, QB_APP_NAME, QB_APP_ID,
                                          m_strDataFolder.IsEmpty() ? NULL : (LPCTSTR)m_strDataFolder);
        m_bSharedOpen = IsEnterpriseEdition();
        m_pConnection->Open(m_bSharedOpen ? FALSE : TRUE);
    } catch (CQbException e) {
        if (m_pConnection != NULL && m_pConnection->GetOpenResult() == kOpenInOtherMode)
            m_strError = kSingleUserText;
        else
            m_strError = e.GetErrorMessage();
        delete m_pConnection;
        m_pConnection = NULL;
        return 0;
    }

    delete m_pCompany;
    m_pCompany = NULL;
    try {
        m_pCompany = m_pConnection->QueryCompany();
    } catch (CQbException e) {
        m_strError = e.GetErrorMessage();
        return 0;
    }
    if (m_pCompany == NULL)
        return 0;

    try {
        LoadProgress();
        if (!ReadPreferences())
            return 0;
    } catch (CQbException e) {
        m_strError = e.GetErrorMessage();
        return 0;
    }
    return 1;
}

int CQuarnelDoc::LoadProgress()
{
    m_bNoStartDate = QbLoadProgress(m_pCompany, m_pStartDate, m_pLastUpToDate, &m_pLastExecTime) ? 0 : 1;
    return 1;
}

int CQuarnelDoc::ReadPreferences()
{
    if (m_pConnection == NULL) {
        m_strError = QB_NO_FILE_TEXT;
        return 0;
    }
    CQbObject* pPreferences = NULL;
    CQbObjectList* pAssemblies = NULL;
    try {
        pPreferences = m_pConnection->GetPreferences();
        if (pPreferences == NULL) {
            m_strError = "Fail to retrieve the file configuration.";
            return 0;
        }
        CString strOn = pPreferences->GetString("MultiCurrencyPreferences", "IsMultiCurrencyOn");
        m_bMultiCurrency = (strOn == "true" || strOn == "1") ? 1 : 0;
        if (m_bMultiCurrency)
            m_strHomeCurrency = pPreferences->GetString("MultiCurrencyPreferences", "HomeCurrencyRef", "ListID");
        else
            m_strHomeCurrency.Empty();

        if (m_pStartDate == NULL && IsProEdition()) {
            // The probe only decides the warning: an edition without
            // assemblies may refuse the query, and then has none to warn of.
            // A failure of the connection itself still fails the open.
            try {
                pAssemblies = m_pConnection->QueryItemInventoryAssembly(NULL);
            } catch (CQbException e) {
                if (e.GetStatusCode() == 0)
                    throw;
            }
            if (pAssemblies != NULL && pAssemblies->GetSize() > 0)
                m_strError =
                    "Assembly items are not supported in this edition and no calculation will be performed on "
                    "them.  You can select to continue with this edition but calculation will only be "
                    "performed on items other than the assembly item.";
            delete pAssemblies;
            pAssemblies = NULL;
        }
    } catch (CQbException e) {
        m_strError = e.GetErrorMessage();
        delete pAssemblies;
        delete pPreferences;
        return 0;
    }
    delete pPreferences;
    return 1;
}

int CQuarnelDoc::DefineDataExtensions()
{
    if (m_pConnection == NULL) {
        m_strError = QB_NO_FILE_TEXT;
        return 0;
    }
    static const struct
    {
        const char* pszName;
        const char* pszAssignTo;
    } kDefinitions[] = {
        {QB_START_DATE, "Company"},
        {QB_LAST_EXEC_TIME, "Company"},
        {QB_LAST_UP_TO_DATE, "Company"},
        {"BuildValue", "BuildAssembly"},
    };
    try {
        for (const auto& def : kDefinitions) {
            if (!m_pConnection->OwnDataExtDefExists(def.pszName, kDataExtType, def.pszAssignTo))
                m_pConnection->EnsureOwnDataExtDef(def.pszName, kDataExtType, def.pszAssignTo);
        }
    } catch (CQbException e) {
        m_strError = e.GetErrorMessage();
        return 0;
    }
    return 1;
}

int CQuarnelDoc::SaveStartDate()
{
    if (m_pStartDate == NULL)
        return 0;
    ASSERT(*m_pStartDate == StartOfDay(*m_pStartDate));
    if (m_pConnection == NULL) {
        m_strError = QB_NO_FILE_TEXT;
        return 0;
    }
    if (m_pLastExecTime == NULL)
        m_pLastExecTime = new CTime;
    *m_pLastExecTime = CTime::GetCurrentTime();

    try {
        // The day before the start: nothing is valued yet.
        CTime dayBefore = QbPreviousDay(*m_pStartDate);
        if (!StoreCompanyTime(QB_START_DATE, m_pStartDate))
            return 0;
        // Held from here on, also when a later value is refused: the next
        // store modifies it.
        const int bFirst = m_bNoStartDate;
        m_bNoStartDate = 0;
        if (!StoreCompanyTime(QB_LAST_EXEC_TIME, m_pLastExecTime))
            return 0;
        // A started file keeps its last valued day; a first start, or one
        // whose day was never stored, begins the day before.
        if ((bFirst || !HoldsCompanyValue(QB_LAST_UP_TO_DATE)) &&
            !StoreCompanyTime(QB_LAST_UP_TO_DATE, &dayBefore))
            return 0;
    } catch (CQbException e) {
        m_strError = e.GetErrorMessage();
        return 0;
    }
    return 1;
}

int CQuarnelDoc::SaveUpToDate()
{
    if (m_pLastUpToDate == NULL)
        return 0;
    ASSERT(*m_pLastUpToDate == EndOfDay(*m_pLastUpToDate));
    if (!m_bWriting)
        return 1;
    if (m_pConnection == NULL) {
        m_strError = QB_NO_FILE_TEXT;
        return 0;
    }
    try {
        // A start whose storing failed part way holds no moment of the
        // start; it is completed here so that the file reads as started.
        if (!HoldsCompanyValue(QB_LAST_EXEC_TIME)) {
            if (m_pLastExecTime == NULL)
                m_pLastExecTime = new CTime(CTime::GetCurrentTime());
            if (!StoreCompanyTime(QB_LAST_EXEC_TIME, m_pLastExecTime))
                return 0;
        }
        if (!StoreCompanyTime(QB_LAST_UP_TO_DATE, m_pLastUpToDate))
            return 0;
    } catch (CQbException e) {
        m_strError = e.GetErrorMessage();
        return 0;
    }
    PumpWaitingMessages();
    return 1;
}

BOOL CQuarnelDoc::HoldsCompanyValue(const char* pszName)
{
    // Without a company record only the start date's state is known: the
    // three values are stored together.
    if (m_pCompany == NULL)
        return m_bNoStartDate ? FALSE : TRUE;
    return m_pCompany->FindOwnDataExt(pszName) != NULL ? TRUE : FALSE;
}

BOOL CQuarnelDoc::StoreCompanyTime(const char* pszName, CTime* pTime)
{
    // A value the file does not hold cannot be modified, and one it holds
    // cannot be added again: a store that failed part way leaves some of the
    // values, and the next store must complete them.
    const BOOL bHeld = HoldsCompanyValue(pszName);
    BOOL bSent = bHeld ? m_pConnection->ModOwnCompanyDataExtTime(pszName, pTime)
                       : m_pConnection->AddOwnCompanyDataExtTime(pszName, pTime);
    if (!QbStoredOrError(m_pConnection, bSent, m_strError))
        return FALSE;
    if (m_pCompany != NULL) {
        const CString strText = FormatQbDateTime(pTime);
        CQbField* pValue = m_pCompany->FindOwnDataExt(pszName);
        if (pValue == NULL)
            m_pCompany->Add(new CQbField(pszName, strText, QB_OWNER_ID, kDataExtType, ""));
        else
            pValue->GetChildren()->Set("DataExtValue", strText);
    }
    return TRUE;
}

CQbObject* CQuarnelDoc::ReadCompanyNow()
{
    if (m_pConnection == NULL) {
        m_strError = QB_NO_FILE_TEXT;
        return NULL;
    }
    CQbObject* pCompany = NULL;
    try {
        pCompany = m_pConnection->QueryCompany();
    } catch (CQbException e) {
        m_strError = e.GetErrorMessage();
        return NULL;
    }
    if (pCompany == NULL) {
        m_strError = m_pConnection->GetStatusMessage();
        if (m_strError.IsEmpty())
            m_strError = "The stored progress of the company file could not be read.";
    }
    return pCompany;
}

BOOL CQuarnelDoc::StoredProgressLeadsTo(CQbObject* pCompany, const CTime& day)
{
    // None: a started file holds the day before its start, a removed one "0".
    std::unique_ptr<CTime> pStored(QbReadUpToDate(pCompany, m_pStartDate));
    BOOL bLeads;
    if (m_pStartDate != NULL && SameDay(day, *m_pStartDate))
        bLeads = !pStored;
    else
        bLeads = pStored && SameDay(NextDay(*pStored), day);
    if (bLeads)
        return TRUE;
    m_strError = "Another valuation of this company file is running: ";
    if (pStored)
        m_strError += "the file is now valued up to " + FormatShownDate(*pStored) + ".";
    else
        m_strError += "the file's stored progress has changed.";
    m_strError += "\nThis valuation stopped before valuing " + FormatShownDate(day) +
                  "; open the file again to see how far it is valued.";
    return FALSE;
}

BOOL CQuarnelDoc::ClaimFile(const CTime& firstDay)
{
    m_strRunID.Empty();
    // A file opened single-user is this run's alone.
    if (!m_bWriting || !m_bSharedOpen)
        return TRUE;
    std::unique_ptr<CQbObject> pCompany(ReadCompanyNow());
    if (!pCompany || !StoredProgressLeadsTo(pCompany.get(), firstDay))
        return FALSE;
    const CString strId = NewRunId();
    try {
        const BOOL bHeld = pCompany->FindOwnDataExt(kRunIdName) != NULL;
        if (!bHeld && !m_pConnection->OwnDataExtDefExists(kRunIdName, kDataExtType, "Company"))
            m_pConnection->EnsureOwnDataExtDef(kRunIdName, kDataExtType, "Company");
        const BOOL bSent = bHeld ? m_pConnection->ModOwnCompanyDataExt(kRunIdName, strId)
                                 : m_pConnection->AddOwnCompanyDataExt(kRunIdName, strId);
        if (!QbStoredOrError(m_pConnection, bSent, m_strError))
            return FALSE;
    } catch (CQbException e) {
        m_strError = e.GetErrorMessage();
        return FALSE;
    }
    m_strRunID = strId;
    return TRUE;
}

BOOL CQuarnelDoc::CheckNoOtherValuation(const CTime& day)
{
    if (!m_bWriting || !m_bSharedOpen)
        return TRUE;
    std::unique_ptr<CQbObject> pCompany(ReadCompanyNow());
    if (!pCompany || !StoredProgressLeadsTo(pCompany.get(), day))
        return FALSE;
    // Two runs that started together store the same days: only the mark
    // tells them apart. The run whose mark was replaced gives way.
    if (!m_strRunID.IsEmpty()) {
        CQbField* pMark = pCompany->FindOwnDataExt(kRunIdName);
        if (pMark == NULL || pMark->GetChildString("DataExtValue") != m_strRunID) {
            m_strError = "Another valuation of this company file is running: it started after this one.\n"
                         "This valuation stopped before valuing " +
                         FormatShownDate(day) + ".";
            return FALSE;
        }
    }
    return TRUE;
}

int CQuarnelDoc::IsEnterpriseEdition()
{
    return m_strEdition == "QBES" ? 1 : 0;
}

int CQuarnelDoc::IsPremierEdition()
{
    return m_strEdition == "QB_Premier" ? 1 : 0;
}

int CQuarnelDoc::IsProEdition()
{
    return (m_strEdition.IsEmpty() || m_strEdition == "QB_Pro") ? 1 : 0;
}

int CQuarnelDoc::ValuesAssemblies()
{
    return (IsPremierEdition() || IsEnterpriseEdition()) ? 1 : 0;
}

CString CQuarnelDoc::GetEdition()
{
    return m_strEdition;
}

void CQuarnelDoc::SetEdition(const char* pszEdition)
{
    m_strEdition = pszEdition != NULL ? pszEdition : "";
}

// The removal tool walks and bounds days with the same functions.
CTime CQuarnelDoc::EndOfDay(const CTime& t)
{
    return QbEndOfDay(t);
}

CTime CQuarnelDoc::StartOfDay(const CTime& t)
{
    return QbStartOfDay(t);
}

CTime CQuarnelDoc::NextDay(const CTime& t)
{
    return QbNextDay(t);
}

CString CQuarnelDoc::GetDataFolder()
{
    return m_strDataFolder;
}

void CQuarnelDoc::ShowStatus(const char* pszText)
{
    if (m_pDlg != NULL)
        m_pDlg->SetStatusText(pszText);
}
