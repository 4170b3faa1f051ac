// LogLineFormatter.h: turns one LogExRecord into one log line. Messages are formatted with the
// C runtime's own printf family (msvcrt), so formats keep their Microsoft meaning: in a wide
// format "%s" is a wide string and "%S" a narrow one (the other way round in a narrow format),
// and "%I64d" is a 64-bit number.
#pragma once

#include <windows.h>

#include <string>

#include "IWyLogEx.h"

namespace WyLogFormat {

// Longest message kept, terminator included; longer messages are cut.
const size_t kMessageChars = 4096;

// "FATAL" to "DEBUG" for levels 1 to 6, else null.
const wchar_t* LevelName(DWORD level);
// The record's message, formatted with its argument list, cut to kMessageChars - 1.
std::wstring FormatText(const LogExRecord& record);
// The whole line in UTF-8 with its CRLF:
// "YYYY-MM-DD HH:MM:SS.mmm LEVEL [pid:tid] module source(line) function: message".
// Line breaks inside the fields become blanks, so one record is always one line.
std::string FormatLine(const LogExRecord& record, const SYSTEMTIME& time, DWORD processId,
                       DWORD threadId);

}  // namespace WyLogFormat
