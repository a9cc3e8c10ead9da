// Control and resource numbers shared by the resource script, the windows and their tests.
// The settings dialog's controls are numbered by page (2000s, 3000s, 4000s, 5000s) so that a page
// switch shows and hides them by range; Edit n and Button n keep their numbers inside it.
#pragma once

#define IDI_VELTRANO 1
#define IDD_FORM2 100

// Settings dialog: page 1 (groups), page 2 (layers), page 3 (other), page 4 (rules), common strip and set row.
#define IDC_FORM2_PAGE1 2000
#define IDC_FORM2_PAGE2 3000
#define IDC_FORM2_PAGE3 4000
#define IDC_FORM2_PAGE4 5000
#define IDC_FORM2_PAGE_END 6000
#define IDC_FORM2_EDIT(page, n) ((page) + (n))            // Edit n on its page
#define IDC_FORM2_BUTTON(page, n) ((page) + 100 + (n))    // Button n on its page
#define IDC_FORM2_COMBO 3200                              // ComboBox1 (layer page)
#define IDC_FORM2_CHECK1 4201
#define IDC_FORM2_CHECK2 4202
#define IDC_FORM2_CHECK3 1203
#define IDC_FORM2_TABS 1300
#define IDC_FORM2_LABEL47 1304
#define IDC_FORM2_MARK(n) (IDC_FORM2_EDIT((n) <= 16 ? IDC_FORM2_PAGE1 : IDC_FORM2_PAGE2, n) + 600)  // beside Edit n
#define IDC_FORM2_FAULTS1 2521
#define IDC_FORM2_FAULTS2 3523
#define IDC_FORM2_SETLIST 1402
#define IDC_FORM2_SETLOAD 1403
#define IDC_FORM2_SETSAVE 1404
#define IDC_FORM2_SETREMOVE 1405
#define IDC_FORM2_SETDRAWING 1406
#define IDC_FORM2_SETCSVIN 1407
#define IDC_FORM2_SETCSVOUT 1408
#define IDC_FORM2_KEEPEMPTY 4203
#define IDC_FORM2_CONFIRM 4204
#define IDC_FORM2_BACKUPS 4205       // the backup generations, a drop-down list 1..10
#define IDC_FORM2_BACKUPSLABEL 4505
#define IDC_FORM2_BACKUPSNOTE 4506
#define IDC_FORM2_RULESON 5201
#define IDC_FORM2_RULES 5300
#define IDC_FORM2_RULEADD 5101
#define IDC_FORM2_RULEDELETE 5102
#define IDC_FORM2_RULEUP 5103
#define IDC_FORM2_RULEDOWN 5104
#define IDC_FORM2_RULESCOPE 5202
#define IDC_FORM2_RULEFROM 5001
#define IDC_FORM2_RULETO 5002
#define IDC_FORM2_RULEFAULTS 5501
#define IDC_FORM2_RULENOTE 5502

// Main window.
#define IDC_LABEL1 10
#define IDC_TREE 11
#define IDC_LABEL2 12
#define IDC_COMBO1 13
#define IDC_BUTTON1 14
#define IDC_EDIT1 15
#define IDC_BUTTON2 16
#define IDC_LABEL3 17
#define IDC_LABEL4 18
#define IDC_BUTTONT 19
#define IDC_BUTTONX 20
#define IDC_LIST 21
#define IDC_STATUS 22
#define IDC_PROGRESS 23
#define IDC_CANCEL 24

// The batch's report.
#define IDD_REPORT 200
#define IDC_REPORT_SUMMARY 201
#define IDC_REPORT_LIST 202
#define IDC_REPORT_COPY 203
#define IDC_REPORT_SAVE 204

// The preview pane and the layer overview in the main window.
#define IDC_PREVIEW_BUTTON 30
#define IDC_PREVIEW 31
#define IDC_PREVIEW_DARK 32
#define IDC_OVERVIEW 33
#define IDC_PREVIEW_HIDDEN 34

// "変換の確認".
#define IDD_CONFIRM 300
#define IDC_CONFIRM_SUMMARY 301
#define IDC_CONFIRM_LIST 302
