#include "Strikel/strikeldlg.h"

#include "Strikel/strikeldoc.h"
#include "platform/ui/resource.h"

// The tables of strikel_rc.cpp; adding them here also keeps them linked.
extern const ui::Resources kStrikelResources;

namespace {

const char kFileFilter[] = "QuickBooks Company Files (*.qbw)|*.qbw|All Files (*.*)|*.*||";
const char kFailedText[] = "Request failed with the following error message :\n\n";
const char kStartedText[] =
    "File is opened.  No day of it is valued, but its valuation start date is still stored: a removal of all "
    "valuation or a first valuation did not complete.  \"Remove all valuation from the file\" completes the "
    "removal.";

// The controls that belong to the period removal.
const int kPeriodControls[] = {IDC_NEW_UPTO,       IDC_START_LABEL, IDC_UPTO_LABEL,
                               IDC_NEW_UPTO_LABEL, IDC_START,       IDC_UPTO};

}  // namespace

BEGIN_MESSAGE_MAP(CAboutDlg, CDialog)
END_MESSAGE_MAP()

CAboutDlg::CAboutDlg() : CDialog(CAboutDlg::IDD)
{
}

BEGIN_MESSAGE_MAP(CStrikelDlg, CDialog)
    ON_WM_SYSCOMMAND()
    ON_WM_PAINT()
    ON_WM_QUERYDRAGICON()
    ON_BN_CLICKED(IDC_PROCESS, &CStrikelDlg::OnProcess)
    ON_BN_CLICKED(IDC_BROWSE, &CStrikelDlg::OnBrowse)
    ON_BN_CLICKED(IDC_REMOVE_PERIOD, &CStrikelDlg::OnRemovePeriod)
    ON_BN_CLICKED(IDC_REMOVE_ALL, &CStrikelDlg::OnRemoveAll)
END_MESSAGE_MAP()

CStrikelDlg::CStrikelDlg(CWnd* pParent) : CDialog(CStrikelDlg::IDD, pParent), m_hIcon(NULL), m_pDoc(NULL)
{
    // The icon below and the dialog template are both looked up by id, so the tables have to be
    // added before either is asked for.
    ui::add_resources(kStrikelResources);
    m_hIcon = AfxGetApp()->LoadIcon(IDR_MAINFRAME);
}

CStrikelDlg::~CStrikelDlg()
{
    // Null if the dialog was never initialised, in which case the delete does nothing.
    delete m_pDoc;
}

void CStrikelDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    // Ties m_dateCtrl to the date picker. CDialog::OnInitDialog triggers this exchange, so the
    // member can be used once that call has returned.
    DDX_Control(pDX, IDC_NEW_UPTO, m_dateCtrl);
}

BOOL CStrikelDlg::OnInitDialog()
{
    CDialog::OnInitDialog();

    // FALSE asks for this window's own copy of the system menu, which may be changed; TRUE would
    // restore the default menu.
    CMenu* pSysMenu = GetSystemMenu(FALSE);
    if (pSysMenu != NULL) {
        CString strAboutMenu;
        AfxLoadString(IDS_ABOUTBOX, strAboutMenu);
        if (!strAboutMenu.IsEmpty()) {
            pSysMenu->AppendMenu(MF_SEPARATOR);
            pSysMenu->AppendMenu(MF_STRING, IDM_ABOUTBOX, strAboutMenu);
        }
    }

    // The first call sets the large icon, the second the small one.
    SetIcon(m_hIcon, TRUE);
    SetIcon(m_hIcon, FALSE);

    m_pDoc = new CStrikelDoc;
    return TRUE;
}

void CStrikelDlg::OnSysCommand(UINT nID, LPARAM lParam)
{
    // Windows uses the low four bits of a system command itself, so they are masked off before
    // comparing: 0x0012 still matches 0x0010. The id must therefore keep those bits clear and lie
    // below 0xF000, where the system's own commands begin.
    if ((nID & 0xFFF0) == IDM_ABOUTBOX) {
        CAboutDlg dlgAbout;
        dlgAbout.DoModal();
    } else {
        CDialog::OnSysCommand(nID, lParam);
    }
}

void CStrikelDlg::OnPaint()
{
    if (IsIconic()) {
        // Creating the paint context also marks the window as painted; without it Windows would go
        // on sending paint messages. The other branch leaves that to CDialog.
        CPaintDC dc(this);
        SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);

        int cxIcon = GetSystemMetrics(SM_CXICON);
        int cyIcon = GetSystemMetrics(SM_CYICON);
        CRect rect;
        GetClientRect(&rect);
        // Centres the icon: a client width of 36 and an icon width of 32 give (36 - 32 + 1) / 2 =
        // 2.
        int x = (rect.Width() - cxIcon + 1) / 2;
        int y = (rect.Height() - cyIcon + 1) / 2;
        dc.DrawIcon(x, y, m_hIcon);
    } else {
        CDialog::OnPaint();
    }
}

HCURSOR CStrikelDlg::OnQueryDragIcon()
{
    return static_cast<HCURSOR>(m_hIcon);
}

void CStrikelDlg::SetStatusText(const char* pszText)
{
    SetDlgItemText(IDC_STATUS, pszText);
}

void CStrikelDlg::EnablePeriodControls(BOOL bEnable)
{
    for (int id : kPeriodControls) {
        CWnd* pCtrl = GetDlgItem(id);
        if (pCtrl != NULL)
            pCtrl->EnableWindow(bEnable);
    }
}

// "Process" goes with the full removal: it is offered for a file that holds
// a start date, valued or not (a full removal or a first valuation that did
// not complete leaves a start date without a valued day, and the full
// removal finishes it); the period removal needs a valued day.
void CStrikelDlg::EnableRemoval(BOOL bAll, BOOL bPeriod)
{
    GetDlgItem(IDC_PROCESS)->EnableWindow(bAll);
    GetDlgItem(IDC_REMOVE_ALL)->EnableWindow(bAll);
    GetDlgItem(IDC_REMOVE_PERIOD)->EnableWindow(bPeriod);
}

CString CStrikelDlg::FormatDay(const CTime& day)
{
    return FormatShownDate(day);
}

void CStrikelDlg::OnRemovePeriod()
{
    EnablePeriodControls(TRUE);
}

void CStrikelDlg::OnRemoveAll()
{
    EnablePeriodControls(FALSE);
}

void CStrikelDlg::OnBrowse()
{
    CFileDialog dlg(TRUE, NULL, NULL, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_SHAREAWARE, kFileFilter, this);
    if (dlg.DoModal() != IDOK)
        return;

    ShowProgressDlg();

    SetDlgItemText(IDC_FILE_PATH, "");
    SetDlgItemText(IDC_COMPANY_NAME, "");
    m_pDoc->m_strPath = dlg.GetPathName();
    SetDlgItemText(IDC_FILE_PATH, m_pDoc->m_strPath);
    SetStatusText("Opening file...");

    if (m_pDoc->OpenCompanyFile(m_pDoc->m_strPath)) {
        SetDlgItemText(IDC_COMPANY_NAME, m_pDoc->m_pCompany->GetString("CompanyName"));
        const BOOL bStarted = m_pDoc->m_pStartDate != NULL;
        const BOOL bValued = bStarted && m_pDoc->m_pLastUpToDate != NULL;
        if (bValued) {
            SetDlgItemText(IDC_START, FormatDay(*m_pDoc->m_pStartDate));
            SetDlgItemText(IDC_UPTO, FormatDay(*m_pDoc->m_pLastUpToDate));
            SetStatusText("File is opened.");
        } else if (bStarted) {
            SetDlgItemText(IDC_START, FormatDay(*m_pDoc->m_pStartDate));
            SetDlgItemText(IDC_UPTO, "");
            SetStatusText(kStartedText);
        } else {
            SetDlgItemText(IDC_START, "");
            SetDlgItemText(IDC_UPTO, "");
            SetStatusText("FIFO inventory valuation has never been performed on this file.");
        }
        CheckRadioButton(IDC_REMOVE_ALL, IDC_REMOVE_PERIOD, IDC_REMOVE_ALL);
        OnRemoveAll();
        EnableRemoval(bStarted, bValued);
    } else {
        CString strStatus = "File open failed. It has the following error :\n";
        strStatus += m_pDoc->m_strError;
        SetStatusText(strStatus);
        SetDlgItemText(IDC_START, "");
        SetDlgItemText(IDC_UPTO, "");
        GetDlgItem(IDC_NEW_UPTO)->EnableWindow(FALSE);
        GetDlgItem(IDC_PROCESS)->EnableWindow(FALSE);
    }

    HideProgressDlg();
}

void CStrikelDlg::OnProcess()
{
    if (IsDlgButtonChecked(IDC_REMOVE_ALL)) {
        if (m_pDoc->m_pStartDate == NULL)
            return;
        ShowProgressDlg();
        if (m_pDoc->RemoveAllValuation()) {
            SetStatusText("Request succeeded.  All FIFO inventory valuation has been removed from the file.");
            // The file holds no progress any more: nothing is left to remove
            // until it is opened again.
            if (m_pDoc->m_pStartDate == NULL) {
                // The keyboard must not stay with the button that goes grey.
                GetDlgItem(IDC_BROWSE)->SetFocus();
                OnRemoveAll();
                EnableRemoval(FALSE, FALSE);
            }
        } else {
            SetStatusText(CString(kFailedText) + m_pDoc->m_strError);
            // A removal that set the last valued day back before it failed
            // leaves a file started with nothing valued: only the full
            // removal, which finishes it, stays on offer.
            if (m_pDoc->m_pLastUpToDate == NULL) {
                SetDlgItemText(IDC_UPTO, "");
                EnableRemoval(m_pDoc->m_pStartDate != NULL, FALSE);
            }
        }
    } else {
        if (m_pDoc->m_pStartDate == NULL || m_pDoc->m_pLastUpToDate == NULL)
            return;
        CTime oldUpTo = *m_pDoc->m_pLastUpToDate;
        CTime picked;
        m_dateCtrl.GetTime(picked);
        CTime newUpTo = CStrikelDoc::EndOfDay(picked);

        if (*m_pDoc->m_pStartDate > newUpTo) {
            SetStatusText("Request failed.  The Up To Date cannot be before the Start Date.  Please change the Up "
                          "To Date to a later date.");
        } else if (newUpTo > oldUpTo) {
            SetStatusText("Request failed.  The new Up To Date cannot be after the current Up to Date.  Please "
                          "change it to an earlier date.");
        } else {
            // The current up-to date itself is accepted: it deletes what a
            // removal after it that failed part way left behind.
            ShowProgressDlg();
            int nDone = m_pDoc->RemoveValuationAfter(newUpTo);
            // A removal that stored the new day before it failed shows that day.
            if (m_pDoc->m_pLastUpToDate != NULL && *m_pDoc->m_pLastUpToDate != oldUpTo)
                SetDlgItemText(IDC_UPTO, FormatDay(*m_pDoc->m_pLastUpToDate));
            if (nDone) {
                CTime from = CStrikelDoc::NextDay(newUpTo);
                CString strStatus;
                if (newUpTo < oldUpTo)
                    strStatus.Format("Request succeeded.  All FIFO inventory valuation from %s to %s has been "
                                     "removed from the file.",
                                     (LPCTSTR)FormatShownDate(from), (LPCTSTR)FormatShownDate(oldUpTo));
                else
                    strStatus.Format("Request succeeded.  All FIFO inventory valuation after %s has been removed "
                                     "from the file.",
                                     (LPCTSTR)FormatShownDate(newUpTo));
                SetStatusText(strStatus);
            } else {
                SetStatusText(CString(kFailedText) + m_pDoc->m_strError);
            }
        }
    }

    HideProgressDlg();
}
