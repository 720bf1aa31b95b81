/*
 * Fills the agreement box with a text file's contents, read piece by piece before the dialog
 * appears; the two buttons are left to the base dialog, whose result the caller compares with
 * IDOK.
 */
#include "Quarnel/licensedlg.h"

IMPLEMENT_DYNAMIC(CLicenseDlg, CDialog)

CLicenseDlg::CLicenseDlg(CWnd* pParent) : CDialog(CLicenseDlg::IDD, pParent)
{
}

CLicenseDlg::~CLicenseDlg()
{
}

void CLicenseDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
}

BEGIN_MESSAGE_MAP(CLicenseDlg, CDialog)
END_MESSAGE_MAP()

BOOL CLicenseDlg::OnInitDialog()
{
    CDialog::OnInitDialog();

    // A missing agreement file leaves the text empty; the dialog shows all
    // the same.
    CString strText;
    CFile file;
    if (file.Open("license.txt", CFile::modeRead)) {
        // One byte more than a read may fill, so a full piece of 4096 bytes still has room for its
        // closing zero.
        char buffer[4097];
        try {
            for (;;) {
                UINT nRead = file.Read(buffer, 4096);
                if (nRead == 0)
                    break;
                buffer[nRead] = 0;
                strText += buffer;
            }
        } catch (CFileException* e) {
            e->Delete();
        }
        file.Close();
    }
    SetDlgItemText(IDC_EDIT_LICENSE, strText);
    return TRUE;
}
