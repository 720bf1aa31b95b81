// The valuation program's resources: dialog templates, the main menu, icons,
// pictures and the version block, registered before the main routine runs.
#include "Quarnel/resource.h"

#include "platform/ui/resource.h"

namespace {

// Part of every control's style below, directly or through the two control styles built on it. A
// control is therefore visible from the start unless its entry masks WS_VISIBLE out again.
const DWORD kChild = WS_CHILD | WS_VISIBLE;
// DS_SETFONT makes the dialog use the font name and size given in its template; dialog units are
// measured in that font, so changing it resizes the whole layout.
const DWORD kModalStyle = DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU;
// DS_SETFONT and DS_FIXEDSYS together let "MS Shell Dlg" stand for the system's own dialog font.
const DWORD kShellStyle = kModalStyle | DS_FIXEDSYS;
// Read-only rather than disabled: the user can still select and copy a path, and scroll through
// one longer than the box, while the program sets the text as usual.
const DWORD kReadOnlyEdit = kChild | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL | ES_READONLY;
const DWORD kDatePicker = kChild | WS_TABSTOP | DTS_SHORTDATEFORMAT | DTS_RIGHTALIGN;

// clang-format off
const ui::DialogTemplate kAboutBox = {
    IDD_ABOUTBOX, "About Quarnel", kModalStyle, 0, "MS Sans Serif", 8, 0, 0, 266, 74, 0,
    {{IDC_STATIC, WC_STATIC, "128", 11, 17, 20, 20, kChild | SS_ICON, 0},
     {IDC_STATIC_VERSION, WC_STATIC, "Quarnel v1.10", 40, 10, 122, 8, kChild | SS_NOPREFIX, 0},
     {IDC_STATIC_FORUSE, WC_STATIC, "For use with QuickBooks\xC2\xAE", 47, 22, 98, 8, kChild, 0},
     {IDOK, WC_BUTTON, "OK", 194, 15, 50, 14, kChild | WS_GROUP | WS_TABSTOP | BS_DEFPUSHBUTTON, 0}}};

// The four numbers of a control are its left, top, width and height in dialog units. The up-to
// picker and "Process" start disabled until a company file has been opened. The start date's text
// and its picker share the position 120, 57, so at most one of them may be visible at a time; the
// picker starts hidden.
const ui::DialogTemplate kMainDialog = {
    IDD_QUARNEL_DIALOG, "Quarnel", DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
    0, "MS Sans Serif", 8, 0, 0, 345, 223, IDR_MENU_MAIN,
    {{IDC_STATIC, WC_STATIC, "QuickBooks File :", 14, 15, 60, 10, kChild, 0},
     {IDC_EDIT_FILE, WC_EDIT, "", 75, 15, 239, 12, kReadOnlyEdit, 0},
     {IDC_BUTTON_BROWSE, WC_BUTTON, "...", 319, 14, 15, 10, kChild | WS_TABSTOP | BS_PUSHBUTTON, 0},
     {IDC_STATIC, WC_STATIC, "Company Name :", 14, 35, 55, 10, kChild, 0},
     {IDC_EDIT_COMPANY, WC_EDIT, "", 75, 35, 259, 12, kReadOnlyEdit, 0},
     {IDC_STATIC, WC_STATIC, "Valuation Start Date :", 14, 57, 75, 10, kChild, 0},
     {IDC_STATIC_STARTDATE, WC_STATIC, "", 120, 57, 75, 10, kChild, 0},
     {IDC_STATIC, WC_STATIC, "Current Valuation Up To Date :", 14, 77, 100, 10, kChild, 0},
     {IDC_STATIC_UPTODATE, WC_STATIC, "", 120, 77, 75, 10, kChild, 0},
     {IDC_STATIC, WC_STATIC, "New Valuation Up To Date :", 14, 97, 100, 10, kChild, 0},
     {IDC_DATE_UPTO, DATETIMEPICK_CLASS, "", 120, 97, 76, 13, kDatePicker | WS_DISABLED, 0},
     {IDC_BUTTON_PROCESS, WC_BUTTON, "Process", 205, 96, 60, 15, kChild | WS_TABSTOP | WS_DISABLED | BS_PUSHBUTTON,
      0},
     {IDC_STATIC, WC_BUTTON, "Status", 10, 115, 326, 101, kChild | BS_GROUPBOX, 0},
     {IDC_STATIC_STATUS, WC_STATIC,
      "No QuickBooks file is opened.\n\nIf it is the first time opening the QuickBooks file, please have it "
      "opened in QuickBooks before proceeding.",
      20, 127, 308, 73, kChild, 0},
     // Takes the place of the start date for a file that was never valued.
     {IDC_DATE_START, DATETIMEPICK_CLASS, "", 120, 57, 76, 13, kDatePicker & ~WS_VISIBLE, 0},
     {IDC_STATIC, WC_STATIC, "135", 276, 54, 59, 57, kChild | SS_BITMAP, 0}}};

// No caption, system menu or button: the template shows nothing to close the picture with, and the
// main dialog waits until this one ends. At the common base units of 6 by 13 pixels, 332 by 246
// units come to 498 by about 400 pixels, close to the 500 by 400 of IDB_STARTUP.
const ui::DialogTemplate kStartup = {
    IDD_STARTUP, "", DS_SETFONT | DS_FIXEDSYS | WS_POPUP, 0, "MS Shell Dlg", 8, 0, 0, 332, 246, 0,
    {{IDC_STATIC, WC_STATIC, "1001", 0, 0, 332, 246, kChild | SS_BITMAP, 0}}};

// The button numbers carry the answer: InitInstance goes on only after IDOK, so "I Accept" must
// keep that number. The text box needs its multi-line style and scroll bar because the whole
// agreement is put into it as one text.
const ui::DialogTemplate kLicense = {
    IDD_LICENSE, "License Agreement - Quarnel", kShellStyle, 0, "MS Shell Dlg", 8, 0, 0, 382, 242, 0,
    {{IDC_STATIC, WC_STATIC,
      "Please read the following License Agreement.  You must accept the terms of this agreement before "
      "continuing with the startup of the software.",
      7, 10, 368, 22, kChild, 0},
     {IDC_EDIT_LICENSE, WC_EDIT, "", 14, 38, 354, 171, kChild | WS_BORDER | WS_VSCROLL | WS_TABSTOP | ES_MULTILINE,
      0},
     {IDOK, WC_BUTTON, "I &Accept", 91, 221, 74, 14, kChild | WS_TABSTOP | BS_PUSHBUTTON, 0},
     {IDCANCEL, WC_BUTTON, "I Do &Not Accept", 206, 221, 72, 14, kChild | WS_TABSTOP | BS_PUSHBUTTON, 0}}};

// WS_GROUP on the first radio button opens the group and on OK closes it. Choosing one button
// clears the others only within that group, so a further edition belongs between them, without
// WS_GROUP of its own.
const ui::DialogTemplate kEdition = {
    IDD_EDITION, "Select Quarnel Edition", kShellStyle, 0, "MS Shell Dlg", 8, 0, 0, 257, 145, 0,
    {{IDC_STATIC, WC_STATIC, "Select the Quarnel Edition you want to use", 22, 26, 205, 14, kChild, 0},
     {IDC_RADIO_PRO, WC_BUTTON, "for QuickBooks Pro", 34, 42, 180, 10,
      kChild | WS_GROUP | WS_TABSTOP | BS_AUTORADIOBUTTON, 0},
     {IDC_RADIO_PREMIER, WC_BUTTON, "for QuickBooks Premier", 34, 61, 180, 10, kChild | BS_AUTORADIOBUTTON, 0},
     {IDC_RADIO_ENTERPRISE, WC_BUTTON, "for QuickBooks Enterprise Solutions", 34, 79, 180, 10,
      kChild | BS_AUTORADIOBUTTON, 0},
     {IDOK, WC_BUTTON, "OK", 121, 111, 50, 14, kChild | WS_GROUP | WS_TABSTOP | BS_DEFPUSHBUTTON, 0},
     {IDCANCEL, WC_BUTTON, "Cancel", 189, 111, 50, 14, kChild | WS_TABSTOP | BS_PUSHBUTTON, 0}}};
// clang-format on

const ui::MenuTemplate kMainMenu = {
    IDR_MENU_MAIN,
    {{"&File",
      {{ID_FILE_OPEN, "&Open"}, {ID_FILE_SWITCHEDITION, "&Swtich to Another Edition"}, {ID_FILE_EXIT, "&Exit"}}},
     {"&Help",
      {{ID_HELP_MANUAL, "User &Manual"}, {ID_HELP_TUTORIAL, "&Tutorial"}, {ID_HELP_ABOUT, "&About..."}}}}};

// Only what is listed here gets registered: a new dialog or menu template needs an entry besides
// its definition. The icon lists its sizes in pixels; each bitmap gives its width, height and bits
// per pixel.
const ui::Resources kResources = {
    {kAboutBox, kMainDialog, kStartup, kLicense, kEdition},
    {kMainMenu},
    {},
    {{IDR_MAINFRAME, {16, 32, 48, 64, 128, 256}}},
    {{IDB_LOGO, 86, 90, 24}, {IDB_STARTUP, 500, 400, 24}},
    {{"CompanyName", "Corvane"},
     {"FileDescription", "Quarnel for QuickBooks"},
     {"FileVersion", "1.0.1.0"},
     {"InternalName", "Quarnel"},
     {"OriginalFilename", "Quarnel.exe"},
     {"ProductName", "Quarnel"},
     {"ProductVersion", "1.0.1.0"},
     {"Comments", "Perform inventory valuation based on the FIFO method on QuickBooks company files."}}};

// Defined for the work of its constructor; nothing reads it afterwards. It must follow kResources,
// since objects in one source file are constructed in order. The order between source files is not
// fixed, so a global object elsewhere must not count on the resources during its own construction.
const ui::ResourceRegistration kRegistered(kResources);

}  // namespace
