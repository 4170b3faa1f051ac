// Resource.h: the identifiers of the desktop app's resources, shared by the resource script and
// the code. Buttons carry the same identifiers as the menu commands they stand for, so that a
// click, a menu pick and an accelerator reach one handler.
#pragma once

#define IDI_APP 1
#define IDR_MAINMENU 100
#define IDR_ACCELERATORS 101
#define IDR_TRACEMENU 102

#define IDD_ABOUT 200
#define IDD_SETTINGS 201
#define IDD_HISTORY 202

// Commands (menu, accelerators, buttons).
#define IDM_ANALYSE 40001
#define IDM_CLEAN 40002
#define IDM_STOP 40003
#define IDM_EXIT 40004
#define IDM_HISTORY 40005
#define IDM_UNDO_REGISTRY 40006
#define IDM_SETTINGS 40007
#define IDM_ABOUT 40008
#define IDM_ALWAYS_KEEP 40009
#define IDM_TICK 40010
#define IDM_UNTICK 40011
#define IDM_FIND 40012
#define IDM_NEXT_PANE 40013
#define IDM_KEEP_SITE 40014

// Controls of the main window.
#define IDC_TREE 1001
#define IDC_FILTER_LABEL 1002
#define IDC_FILTER 1003
#define IDC_LIST 1004
#define IDC_RESULT 1005
#define IDC_PROGRESS 1006
#define IDC_PATH 1007
#define IDC_STATUS 1008
#define IDC_ANALYSE IDM_ANALYSE
#define IDC_CLEAN IDM_CLEAN
#define IDC_STOP IDM_STOP

// Controls of the dialogs.
#define IDC_KEEP_RULES 1101
#define IDC_KEEP_TEXT 1102
#define IDC_KEEP_ADD 1103
#define IDC_KEEP_REMOVE 1104
#define IDC_KEEP_FILE 1105
#define IDC_KEEP_WARNINGS 1106
#define IDC_HISTORY_ROWS 1201
#define IDC_HISTORY_FILE 1202
#define IDC_ABOUT_NAME 1301
#define IDC_ABOUT_ENGINE 1302
#define IDC_ABOUT_RULES 1303

// Strings.
#define IDS_APP_TITLE 1
#define IDS_COL_TRACE 2
#define IDS_COL_SIZE 3
#define IDS_COL_KIND 4
#define IDS_COL_RESULT 5
#define IDS_READY 6
#define IDS_NO_ENGINE 7
#define IDS_NO_RULES 8
#define IDS_NOTHING_TICKED 9
#define IDS_ANALYSING 10
#define IDS_CLEANING 11
#define IDS_STOPPING 12
#define IDS_ANALYSE_FIRST 13
#define IDS_NOTHING_SELECTED 14
#define IDS_CONFIRM_CLEAN 15
#define IDS_CONFIRM_HIDDEN 16
#define IDS_CONFIRM_TITLE 17
#define IDS_STOPPED 20
#define IDS_LEFT_IN_PLACE 21
#define IDS_KEPT_HEADING 22
#define IDS_NOT_REACHED_HEADING 23
#define IDS_UNDO_HINT 24
#define IDS_KEEP_ADDED 25
#define IDS_KEEP_FAILED 26
#define IDS_KEPT_TRACE 27
#define IDS_UNDO_NONE 28
#define IDS_UNDO_CONFIRM 29
#define IDS_UNDO_TITLE 30
#define IDS_UNDO_MISSING 31
#define IDS_UNDO_UNREADABLE 32
#define IDS_UNDO_DONE 33
#define IDS_HISTORY_NONE 34
#define IDS_HISTORY_FAILED 35
#define IDS_COL_NUMBER 36
#define IDS_COL_TIME 37
#define IDS_COL_PLACE 38
#define IDS_KEEP_BAD 39
#define IDS_KEEP_UNREADABLE 40
#define IDS_ITEM_COUNTS 41
#define IDS_FILTER_LABEL 42
#define IDS_BUTTON_ANALYSE 43
#define IDS_BUTTON_CLEAN 44
#define IDS_BUTTON_STOP 45
#define IDS_NOTHING_REMOVED 47
#define IDS_CLEAN_AGAIN 48
#define IDS_NOT_ANALYSED 49
#define IDS_ENGINE_BUSY 50
#define IDS_ABOUT_ENGINE 51
#define IDS_ABOUT_RULES 52
#define IDS_HISTORY_COUNT 57
#define IDS_NOTHING_FOUND 58
#define IDS_FILTER_CUE 59
#define IDS_KEEP_ADDED_MANY 62
#define IDS_ITEM_REMOVED 63
#define IDS_ITEM_FOUND 64
#define IDS_ITEM_FOUND_NOTED 65
#define IDS_ITEM_COUNTS_NOTED 66
#define IDS_CONFIRM_CLEAN_ONE 67
#define IDS_WAITING 68
#define IDS_WAIT_CANCELLED 69
#define IDS_LOCK_FAILED 70
#define IDS_KEEP_NO_SITE 71
#define IDS_KEEP_SITES_ADDED 72
#define IDS_KEEP_NO_WARNINGS 73
#define IDS_ABSENT_ITEMS 74
#define IDS_ITEM_ABSENT 75
