// The removal tool's resources as data: the main dialog, the About box, the
// About item's text and the program icon.

#include "Strikel/resource.h"
#include "platform/ui/resource.h"

// A const object at namespace scope is private to its source file by default. This earlier extern
// declaration gives the definition below external linkage, which the main dialog's source needs to
// refer to the table.
extern const ui::Resources kStrikelResources;

namespace {

using ui::DialogTemplate;

// WS_GROUP makes each label start a new control group, so a label placed between the two radio
// buttons would split them and break their mutual exclusion and arrow-key movement.
const DWORD kLabel = WS_CHILD | WS_VISIBLE | WS_GROUP | SS_LEFT;
// Read-only but still a tab stop, so the user can reach the text and copy it; ES_AUTOHSCROLL lets
// a path longer than the box be scrolled.
const DWORD kReadOnlyEdit = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL | ES_READONLY;

// clang-format off
const DialogTemplate kAboutDialog = {
    IDD_ABOUTBOX, "About Strikel", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_FIXEDSYS, 0,
    "MS Shell Dlg", 8, 0, 0, 235, 55, 0,
    {{IDC_STATIC, WC_STATIC, "128", 11, 17, 20, 20, WS_CHILD | WS_VISIBLE | SS_ICON, 0},
     {IDC_STATIC, WC_STATIC, "Strikel Version 1.0", 40, 10, 119, 8, WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 0},
     {IDOK, WC_BUTTON, "OK", 178, 7, 50, 16, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0}}};

// Tab order as listed. The radio buttons share the group that "Company
// Name :" starts, up to the date picker; 1007 starts the next one.
const DialogTemplate kMainDialog = {
    IDD_STRIKEL_DIALOG,
    "Remove Quarnel",
    WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | DS_MODALFRAME | DS_SETFONT | DS_FIXEDSYS,
    WS_EX_APPWINDOW,
    "MS Shell Dlg",
    8,
    0,
    0,
    347,
    246,
    0,
    {{IDC_FILE_PATH, WC_EDIT, "", 74, 15, 239, 12, kReadOnlyEdit, 0},
     {IDC_BROWSE, WC_BUTTON, "...", 317, 15, 15, 10, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0},
     {IDC_STATIC, WC_STATIC, "QuickBooks File :", 11, 15, 60, 10, kLabel, 0},
     {IDC_STATIC, WC_STATIC, "Company Name :", 11, 37, 55, 10, kLabel, 0},
     {IDC_COMPANY_NAME, WC_EDIT, "", 74, 35, 259, 12, kReadOnlyEdit, 0},
     {IDC_REMOVE_ALL, WC_BUTTON, "Remove all valuation from the file", 21, 56, 150, 12,
      WS_CHILD | WS_VISIBLE | WS_DISABLED | BS_AUTORADIOBUTTON, 0},
     {IDC_REMOVE_PERIOD, WC_BUTTON, "Remove the valuation within the specified period as below", 21, 73, 205, 12,
      WS_CHILD | WS_VISIBLE | WS_DISABLED | BS_AUTORADIOBUTTON, 0},
     {IDC_PROCESS, WC_BUTTON, "Process", 245, 62, 60, 15,
      WS_CHILD | WS_VISIBLE | WS_DISABLED | WS_TABSTOP | BS_PUSHBUTTON, 0},
     {IDC_NEW_UPTO, DATETIMEPICK_CLASS, "", 140, 132, 76, 13,
      WS_CHILD | WS_VISIBLE | WS_DISABLED | WS_TABSTOP | DTS_SHORTDATEFORMAT | DTS_RIGHTALIGN, 0},
     {IDC_START_LABEL, WC_STATIC, "Valuation Start Date :", 34, 92, 75, 10, kLabel | WS_DISABLED, 0},
     {IDC_UPTO_LABEL, WC_STATIC, "Current Valuation Up To Date :", 34, 112, 100, 10, kLabel | WS_DISABLED, 0},
     {IDC_NEW_UPTO_LABEL, WC_STATIC, "New Valuation Up To Date :", 34, 132, 100, 10, kLabel | WS_DISABLED, 0},
     {IDC_UPTO, WC_STATIC, "", 140, 112, 75, 10, kLabel | WS_DISABLED, 0},
     {IDC_START, WC_STATIC, "", 140, 91, 75, 10, kLabel | WS_DISABLED, 0},
     {IDC_STATIC, WC_BUTTON, "Status", 14, 150, 326, 90, WS_CHILD | WS_VISIBLE | BS_GROUPBOX, 0},
     {IDC_STATUS, WC_STATIC,
      "No QuickBooks file is opened.\n\nIf it is the first time opening the QuickBooks file, please have it "
      "opened in QuickBooks before proceeding.",
      23, 164, 308, 65, kLabel, 0}}};
// clang-format on

}  // namespace

const ui::Resources kStrikelResources = {{kMainDialog, kAboutDialog}, {}, {{IDS_ABOUTBOX, "&About Strikel..."}},
                                         {{IDR_MAINFRAME, {16, 32}}}, {}, {}};

// Registers the tables during static initialisation, and stands after them so that they are
// complete by then.
static const ui::ResourceRegistration kRegistered(kStrikelResources);
