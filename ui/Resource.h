#pragma once
// Ids of the dialogs, their controls, icons and commands. The numbers are the installer's
// resource ids, kept so that a control is named the same way in code, tests and traces.

// Dialog results
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDRETRY_RESULT = 4;  // what the results dialog's Retry returns

constexpr int IDC_STATIC = -1;  // controls the code never addresses

// Dialog templates
constexpr int IDD_ABOUTBOX = 100;
constexpr int IDD_INSTALLER_DIALOG = 102;
constexpr int IDD_SERIAL_NUMBER = 129;
constexpr int IDD_EULA = 130;
constexpr int IDD_PASS_FAIL = 131;

// Icons
constexpr int IDR_MAINFRAME = 128;
constexpr int IDI_PASS = 132;
constexpr int IDI_FAIL = 133;

// Commands
constexpr int IDM_ABOUTBOX = 0x0010;

// Controls
constexpr int IDC_VERSION = 1000;
constexpr int IDC_SERIAL_NUMBER = 1003;
constexpr int IDC_LICENCE = 1004;
constexpr int IDC_PROGRESS = 1005;
constexpr int IDC_RETRY = 1007;
constexpr int IDC_RESULT_TEXT = 1008;
constexpr int IDC_HEADLINE = 1009;
constexpr int IDC_PASS_ICON = 1010;
constexpr int IDC_FAIL_ICON = 1011;
constexpr int IDC_STATUS_LINE = 1012;
constexpr int IDC_INSTRUCTIONS = 1013;
constexpr int IDC_INSTALL = 1014;
constexpr int IDC_ABORT = 1015;
