// LogLineFormatter.cpp: one LogExRecord to one UTF-8 line (see LogLineFormatter.h).
#include "LogLineFormatter.h"

#include <cstdarg>
#include <cstdio>
#include <cwchar>
#include <vector>

namespace WyLogFormat {

namespace {

const wchar_t* const kLevelNames[] = {L"FATAL", L"ERROR", L"WARN", L"INFO", L"TRACE", L"DEBUG"};

std::wstring FormatWide(const wchar_t* format, va_list* args) {
    if (!args) return std::wstring(format, wcsnlen(format, kMessageChars - 1));
    std::vector<wchar_t> buffer(kMessageChars, L'\0');
    va_list copy;
    va_copy(copy, *args);
    // msvcrt's _vsnwprintf leaves the buffer unterminated when the text fills it, hence one
    // character less than the buffer and an explicit terminator.
    _vsnwprintf(buffer.data(), kMessageChars - 1, format, copy);
    va_end(copy);
    buffer[kMessageChars - 1] = L'\0';
    return buffer.data();
}

std::wstring FromAnsi(const char* text) {
    int length = static_cast<int>(strnlen(text, kMessageChars - 1));
    if (length == 0) return std::wstring();
    int chars = MultiByteToWideChar(CP_ACP, 0, text, length, nullptr, 0);
    if (chars <= 0) return std::wstring();
    std::wstring wide(static_cast<size_t>(chars), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text, length, &wide[0], chars);
    return wide;
}

std::wstring FormatNarrow(const char* format, va_list* args) {
    if (!args) return FromAnsi(format);
    std::vector<char> buffer(kMessageChars, '\0');
    va_list copy;
    va_copy(copy, *args);
    _vsnprintf(buffer.data(), kMessageChars - 1, format, copy);
    va_end(copy);
    buffer[kMessageChars - 1] = '\0';
    return FromAnsi(buffer.data());
}

void AppendField(std::wstring* line, const wchar_t* field) {
    size_t start = line->size();
    line->append(field && *field ? field : L"-");
    for (size_t i = start; i < line->size(); ++i)
        if ((*line)[i] == L'\r' || (*line)[i] == L'\n') (*line)[i] = L' ';
}

std::string ToUtf8(const std::wstring& text) {
    if (text.empty()) return std::string();
    int bytes = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                    nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) return std::string();
    std::string utf8(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &utf8[0], bytes,
                        nullptr, nullptr);
    return utf8;
}

}  // namespace

const wchar_t* LevelName(DWORD level) {
    const DWORD count = sizeof(kLevelNames) / sizeof(kLevelNames[0]);
    return level >= 1 && level <= count ? kLevelNames[level - 1] : nullptr;
}

std::wstring FormatText(const LogExRecord& record) {
    if (record.formatW) return FormatWide(record.formatW, record.args);
    if (record.formatA) return FormatNarrow(record.formatA, record.args);
    return std::wstring();
}

std::string FormatLine(const LogExRecord& record, const SYSTEMTIME& time, DWORD processId,
                       DWORD threadId) {
    const wchar_t* level = LevelName(record.level);
    wchar_t head[96];
    _snwprintf(head, 95, L"%04u-%02u-%02u %02u:%02u:%02u.%03u %s [%lu:%lu] ", time.wYear,
               time.wMonth, time.wDay, time.wHour, time.wMinute, time.wSecond,
               time.wMilliseconds, level ? level : L"-", processId, threadId);
    head[95] = L'\0';
    wchar_t lineNumber[16];
    _snwprintf(lineNumber, 15, L"(%lu) ", record.line);
    lineNumber[15] = L'\0';

    std::wstring line = head;
    AppendField(&line, record.module);
    line += L' ';
    AppendField(&line, record.sourceFile);
    line += lineNumber;
    AppendField(&line, record.function);
    line += L": ";
    AppendField(&line, FormatText(record).c_str());
    line += L"\r\n";
    return ToUtf8(line);
}

}  // namespace WyLogFormat
