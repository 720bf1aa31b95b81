/*
 * Takes the user from choosing a company file to a finished valuation. OnBrowse has the document
 * open the file, and the start date found there decides which controls are shown; OnProcess checks
 * the chosen days, stores a first start date where none exists and hands the run to the document.
 * The document keeps the connection, the dates and the last error text, which the handlers read
 * back after their calls. OnProcess needs an opened file, so its button is enabled only at the end
 * of a successful OnBrowse.
 */
#include "Quarnel/quarneldlg.h"

#include "Quarnel/aboutdlg.h"
#include "Quarnel/editiondlg.h"
#include "Quarnel/quarneldoc.h"
#include "Quarnel/registry.h"
#include "platform/afxwin/afxdlgs.h"

// Pairs of shown text and pattern, separated by bars; the double bar ends the list.
static const char s_szFileFilter[] = "QuickBooks Company Files (*.qbw)|*.qbw|All Files (*.*)|*.*||";

CQuarnelDlg::CQuarnelDlg(CWnd* pParent) : CDialog(CQuarnelDlg::IDD, pParent), m_pDoc(NULL), m_hIcon(NULL)
{
    CWinApp* pApp = AfxGetApp();
    if (pApp != NULL)
        m_hIcon = pApp->LoadIcon(IDR_MAINFRAME);
}

CQuarnelDlg::~CQuarnelDlg()
{
    // The document is made in OnInitDialog, so a dialog that was never shown has none.
    if (m_pDoc != NULL)
        delete m_pDoc;
}

void CQuarnelDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    // Ties the members to their windows during CDialog::OnInitDialog; before that the pickers
    // cannot be read or set.
    DDX_Control(pDX, IDC_DATE_UPTO, m_upToDateCtrl);
    DDX_Control(pDX, IDC_DATE_START, m_startDateCtrl);
}

BEGIN_MESSAGE_MAP(CQuarnelDlg, CDialog)
    ON_WM_SYSCOMMAND()
    ON_WM_PAINT()
    ON_WM_QUERYDRAGICON()
    ON_BN_CLICKED(IDC_BUTTON_PROCESS, &CQuarnelDlg::OnProcess)
    ON_BN_CLICKED(IDC_BUTTON_BROWSE, &CQuarnelDlg::OnBrowse)
    ON_COMMAND(ID_FILE_OPEN, &CQuarnelDlg::OnFileOpen)
    ON_COMMAND(ID_FILE_SWITCHEDITION, &CQuarnelDlg::OnSwitchEdition)
    ON_COMMAND(ID_FILE_EXIT, &CQuarnelDlg::OnFileExit)
    ON_COMMAND(ID_HELP_MANUAL, &CQuarnelDlg::OnHelpManual)
    ON_COMMAND(ID_HELP_TUTORIAL, &CQuarnelDlg::OnHelpTutorial)
    ON_COMMAND(ID_HELP_ABOUT, &CQuarnelDlg::OnHelpAbout)
END_MESSAGE_MAP()

BOOL CQuarnelDlg::OnInitDialog()
{
    CDialog::OnInitDialog();

    SetIcon(m_hIcon, TRUE);
    SetIcon(m_hIcon, FALSE);

    m_pDoc = new CQuarnelDoc;
    // Lets the document's ShowStatus reach this window; without the pointer it shows nothing.
    m_pDoc->m_pDlg = this;
    return TRUE;
}

void CQuarnelDlg::SetStatusText(const char* pszText)
{
    SetDlgItemText(IDC_STATIC_STATUS, pszText);
}

CString CQuarnelDlg::FormatDay(const CTime& t)
{
    return FormatShownDate(t);
}

void CQuarnelDlg::OnSysCommand(UINT nID, LPARAM lParam)
{
    if ((nID & 0xFFF0) == IDM_ABOUTBOX) {
        CAboutDlg dlgAbout;
        dlgAbout.DoModal();
    } else {
        CDialog::OnSysCommand(nID, lParam);
    }
}

void CQuarnelDlg::OnPaint()
{
    if (IsIconic()) {
        CPaintDC dc(this);
        SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);

        int cxIcon = GetSystemMetrics(SM_CXICON);
        int cyIcon = GetSystemMetrics(SM_CYICON);
        CRect rect;
        GetClientRect(&rect);
        // Centres the icon, an odd spare pixel going to the left: width 37 and icon 32 give (37 -
        // 32 + 1) / 2 = 3.
        int x = (rect.Width() - cxIcon + 1) / 2;
        int y = (rect.Height() - cyIcon + 1) / 2;
        dc.DrawIcon(x, y, m_hIcon);
    } else {
        CDialog::OnPaint();
    }
}

HCURSOR CQuarnelDlg::OnQueryDragIcon()
{
    return static_cast<HCURSOR>(m_hIcon);
}

void CQuarnelDlg::OnBrowse()
{
    CFileDialog dlgFile(TRUE, NULL, NULL, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_SHAREAWARE, s_szFileFilter,
                        this);
    if (dlgFile.DoModal() != IDOK)
        return;

    // Shown only after the file dialog was confirmed; both ways out below hide it again.
    ShowProgressDlg();

    SetDlgItemText(IDC_EDIT_FILE, "");
    SetDlgItemText(IDC_EDIT_COMPANY, "");
    m_pDoc->m_strPath = dlgFile.GetPathName();
    m_pDoc->m_strTitle = dlgFile.GetFileTitle();
    SetDlgItemText(IDC_EDIT_FILE, m_pDoc->m_strPath);
    SetStatusText("Opening file...");

    if (!m_pDoc->OpenCompanyFile(m_pDoc->m_strPath)) {
        SetStatusText("File open failed. It has the following error :\n" + m_pDoc->m_strError);
        GetDlgItem(IDC_DATE_START)->ShowWindow(SW_HIDE);
        GetDlgItem(IDC_STATIC_STARTDATE)->ShowWindow(SW_HIDE);
        SetDlgItemText(IDC_STATIC_UPTODATE, "");
        GetDlgItem(IDC_DATE_UPTO)->EnableWindow(FALSE);
        // After a failed open the document may still hold the dates of the file before, so a run
        // must not start from them.
        GetDlgItem(IDC_BUTTON_PROCESS)->EnableWindow(FALSE);
        HideProgressDlg();
        return;
    }

    // A successful open guarantees a company record, so it needs no test here.
    SetDlgItemText(IDC_EDIT_COMPANY, m_pDoc->m_pCompany->GetString("CompanyName"));

    if (m_pDoc->m_pStartDate == NULL) {
        // The picker may still hold the date chosen for the file opened before.
        m_startDateCtrl.SetTime(CTime::GetCurrentTime());
        GetDlgItem(IDC_DATE_START)->ShowWindow(SW_SHOW);
        GetDlgItem(IDC_STATIC_STARTDATE)->ShowWindow(SW_HIDE);
        SetDlgItemText(IDC_STATIC_UPTODATE, "");
        CString strStatus;
        // A successful open can still leave a text: ReadPreferences warns of assembly items under
        // the Pro edition while no start date is stored.
        if (!m_pDoc->m_strError.IsEmpty())
            strStatus = "Warning : " + m_pDoc->m_strError + "\n\n";
        strStatus +=
            "FIFO inventory valuation has never been performed on this file. You are required to select a "
            "start date before clicking the \"Process\" button to perform the valuation.\n\nIMPORTANT : The "
            "valuation will MODIFY your current QuickBooks Company file.  You are recommended to backup "
            "before proceeding.";
        SetStatusText(strStatus);
    } else {
        ShowStoredDates();
        SetStatusText("File is opened.\n\nIMPORTANT : Transactions have to be finalized before processing up to "
                      "their dates.");
    }

    GetDlgItem(IDC_DATE_UPTO)->EnableWindow(TRUE);
    GetDlgItem(IDC_BUTTON_PROCESS)->EnableWindow(TRUE);
    HideProgressDlg();
}

void CQuarnelDlg::OnProcess()
{
    static const char szBeforeStart[] =
        "Request failed.  The Up To Date cannot be before the Start Date.  Please change the Up To Date to a "
        "later date.";

    // Every early return below has to hide this again.
    ShowProgressDlg();

    CTime chosen;
    m_upToDateCtrl.GetTime(chosen);
    CTime upTo = CQuarnelDoc::EndOfDay(chosen);

    if (m_pDoc->m_pStartDate == NULL) {
        CTime start;
        m_startDateCtrl.GetTime(start);
        // The up-to moment was moved to the end of its day, so a start on that same day passes
        // whatever time its picker holds.
        if (start > upTo) {
            SetStatusText(szBeforeStart);
            HideProgressDlg();
            return;
        }
        // The fields must exist in the company file before SaveStartDate can store values in them.
        // Definitions already present are skipped, so pressing "Process" again after a failure
        // repeats this without harm.
        if (!m_pDoc->DefineDataExtensions()) {
            SetStatusText("Internal Error : " + m_pDoc->m_strError);
            HideProgressDlg();
            return;
        }
        // SaveStartDate asserts a start-of-day value. The document owns the new object and deletes
        // it in its destructor.
        m_pDoc->m_pStartDate = new CTime(CQuarnelDoc::StartOfDay(start));
        if (!m_pDoc->SaveStartDate()) {
            // A start date that was not stored must not be valued from: the
            // next "Process" asks to store it again.
            delete m_pDoc->m_pStartDate;
            m_pDoc->m_pStartDate = NULL;
            SetStatusText("Internal Error : " + m_pDoc->m_strError);
            HideProgressDlg();
            return;
        }
    } else {
        if (*m_pDoc->m_pStartDate > upTo) {
            SetStatusText(szBeforeStart);
            HideProgressDlg();
            return;
        }
        // Equal counts as too early, so no day is valued twice: with both moments at the end of
        // their days, a file valued up to 10 March refuses 10 March and accepts 11 March.
        if (m_pDoc->m_pLastUpToDate != NULL && *m_pDoc->m_pLastUpToDate >= upTo) {
            SetStatusText("Request failed.  The new Up To Date has to be after the current Up to Date.  Please "
                          "change it to a later date.");
            HideProgressDlg();
            return;
        }
    }

    BOOL bDone = m_pDoc->Process(&upTo);
    HideProgressDlg();

    // The start date is stored now, and a run that stops part way keeps the
    // days before it valued and stored: either way the dates shown are the
    // document's, as for a valued file, and the start date is no longer
    // offered for editing since the next run would not use it.
    ShowStoredDates();
    if (bDone)
        SetStatusText("Process completed\n\nA report of the calculation is created at " + m_pDoc->m_strReportPath);
    else
        SetStatusText(m_pDoc->m_strError);
}

void CQuarnelDlg::ShowStoredDates()
{
    // Needs a start date: OnBrowse calls this only when one was loaded, and OnProcess only once
    // one is present.
    SetDlgItemText(IDC_STATIC_STARTDATE, FormatDay(*m_pDoc->m_pStartDate));
    GetDlgItem(IDC_STATIC_STARTDATE)->ShowWindow(SW_SHOW);
    GetDlgItem(IDC_DATE_START)->ShowWindow(SW_HIDE);
    // The empty text clears a day left from an earlier file.
    SetDlgItemText(IDC_STATIC_UPTODATE,
                   m_pDoc->m_pLastUpToDate != NULL ? FormatDay(*m_pDoc->m_pLastUpToDate) : CString());
}

void CQuarnelDlg::OnFileOpen()
{
    OnBrowse();
}

void CQuarnelDlg::OnSwitchEdition()
{
    CEditionDlg dlgEdition(m_pDoc->GetEdition(), NULL);
    if (dlgEdition.DoModal() != IDOK)
        return;
    // The edition tests change at once, but an open connection keeps the single-user or shared
    // mode it was opened with until the next open.
    m_pDoc->SetEdition(dlgEdition.GetEdition());
    // The document's constructor reads this value at the next start.
    SetRegValue("Edition", dlgEdition.GetEdition());
}

void CQuarnelDlg::OnFileExit()
{
    // Goes the same way as the window's close button, ending DoModal and with it the program.
    SendMessage(WM_CLOSE, 0, 0);
}

void CQuarnelDlg::OnHelpManual()
{
    MessageBox("The user manual will be displayed in the Adobe Reader", "User Manual", MB_OK);
    // The relative name is looked up from the working folder, and the system picks the program
    // that opens it.
    ShellExecuteA(m_hWnd, "open", "manual.pdf", NULL, NULL, SW_SHOWNORMAL);
}

void CQuarnelDlg::OnHelpTutorial()
{
    MessageBox("The tutorial will be displayed in the default browser", "Tutorial", MB_OK);
    ShellExecuteA(m_hWnd, "open", "tutorial/tutorial.html", NULL, NULL, SW_SHOWNORMAL);
}

void CQuarnelDlg::OnHelpAbout()
{
    CAboutDlg dlgAbout;
    dlgAbout.DoModal();
}
