#pragma once
// Resource ids of the removal tool: its two dialogs, the About item of the
// system menu, the program icon and the main dialog's controls.

#define IDM_ABOUTBOX 0x0010
#define IDD_ABOUTBOX 100
#define IDS_ABOUTBOX 101
#define IDD_STRIKEL_DIALOG 102
#define IDR_MAINFRAME 128

#define IDC_FILE_PATH 1000
#define IDC_BROWSE 1001
#define IDC_REMOVE_ALL 1002
#define IDC_REMOVE_PERIOD 1003
#define IDC_COMPANY_NAME 1004
#define IDC_PROCESS 1005
#define IDC_NEW_UPTO 1006
#define IDC_START_LABEL 1007
#define IDC_UPTO 1008
#define IDC_UPTO_LABEL 1009
#define IDC_START 1010
#define IDC_STATUS 1011
#define IDC_NEW_UPTO_LABEL 1012
