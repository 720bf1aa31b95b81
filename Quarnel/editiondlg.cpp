/*
 * Lets the user pick one of three editions with radio buttons and hands the choice back as text.
 * The constructor takes the current text, OnInitDialog checks the matching button, and
 * OnBnClickedOk writes the checked one back to m_strEdition, which callers read after DoModal
 * returns IDOK.
 */
#include "Quarnel/editiondlg.h"

IMPLEMENT_DYNAMIC(CEditionDlg, CDialog)

CEditionDlg::CEditionDlg(const char* pszEdition, CWnd* pParent)
    : CDialog(CEditionDlg::IDD, pParent), m_strEdition(pszEdition != NULL ? pszEdition : "")
{
}

CEditionDlg::~CEditionDlg()
{
}

void CEditionDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
}

BEGIN_MESSAGE_MAP(CEditionDlg, CDialog)
    ON_BN_CLICKED(IDOK, &CEditionDlg::OnBnClickedOk)
END_MESSAGE_MAP()

BOOL CEditionDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // An edition text none of the three shows no choice, so that OK without
    // one keeps the text as it was.
    if (m_strEdition.IsEmpty() || m_strEdition == "QB_Pro")
        CheckDlgButton(IDC_RADIO_PRO, BST_CHECKED);
    else if (m_strEdition == "QB_Premier")
        CheckDlgButton(IDC_RADIO_PREMIER, BST_CHECKED);
    else if (m_strEdition == "QBES")
        CheckDlgButton(IDC_RADIO_ENTERPRISE, BST_CHECKED);
    return TRUE;
}

void CEditionDlg::OnBnClickedOk()
{
    if (IsDlgButtonChecked(IDC_RADIO_PRO))
        m_strEdition = "QB_Pro";
    if (IsDlgButtonChecked(IDC_RADIO_PREMIER))
        m_strEdition = "QB_Premier";
    if (IsDlgButtonChecked(IDC_RADIO_ENTERPRISE))
        m_strEdition = "QBES";
    // This handler replaces the default one for OK, so the dialog ends with IDOK only through this
    // call.
    CDialog::OnOK();
}
