#pragma once
// Resource ids of the valuation program: dialog templates, controls, menu
// commands, icons and pictures (held as data in quarnel_resources.cpp).

#define IDD_ABOUTBOX 100
#define IDD_QUARNEL_DIALOG 102
#define IDR_MAINFRAME 128
#define IDR_MENU_MAIN 129
#define IDD_STARTUP 131
#define IDB_LOGO 135
#define IDD_LICENSE 136
#define IDD_EDITION 137
#define IDB_STARTUP 1001

// Main dialog.
#define IDC_EDIT_FILE 1000
#define IDC_BUTTON_BROWSE 1001
#define IDC_BUTTON_PROCESS 1002
#define IDC_DATE_UPTO 1003
#define IDC_EDIT_COMPANY 1004
#define IDC_STATIC_STATUS 1005
#define IDC_STATIC_STARTDATE 1006
#define IDC_STATIC_UPTODATE 1007
#define IDC_DATE_START 1008

// Agreement dialog.
#define IDC_EDIT_LICENSE 1007

// About box.
#define IDC_STATIC_VERSION 1008
#define IDC_STATIC_FORUSE 1009

// Edition dialog.
#define IDC_RADIO_PRO 1010
#define IDC_RADIO_PREMIER 1011
#define IDC_RADIO_ENTERPRISE 1012

// Menu commands of the main dialog.
#define ID_FILE_EXIT 32772
#define ID_FILE_OPEN 32775
#define ID_HELP_ABOUT 32778
#define ID_HELP_MANUAL 32779
#define ID_HELP_TUTORIAL 32781
#define ID_FILE_SWITCHEDITION 32783

// The About command of the system menu.
#define IDM_ABOUTBOX 0x0010
