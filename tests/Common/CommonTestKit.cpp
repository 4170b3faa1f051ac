// CommonTestKit.cpp: helpers of the Common tests (see CommonTestKit.h).
#include "CommonTestKit.h"

#include <sstream>

#include "UniqueHandle.h"

namespace CommonTest {

// GetFullPathNameW returns 0 on failure and the needed size when the buffer is too small. In both
// cases the joined path is returned as it stands.
std::wstring TestlibFile(const wchar_t* relative) {
    std::wstring path = std::wstring(WY_TESTLIB_DIR) + L"\\" + relative;
    wchar_t full[MAX_PATH] = {};
    DWORD length = GetFullPathNameW(path.c_str(), MAX_PATH, full, nullptr);
    return length > 0 && length < MAX_PATH ? std::wstring(full) : path;
}

std::wstring FaultLogLibrary() { return TestlibFile(L"faultlog\\WyLogEx.dll"); }
std::wstring ChildHost() { return TestlibFile(L"logchild\\WyLogChild.exe"); }

bool CopyTo(const std::wstring& source, const std::wstring& target) {
    return CopyFileW(source.c_str(), target.c_str(), FALSE) != 0;
}

// A missing calls.txt gives an empty list, the same answer as an empty file.
std::vector<std::string> CallLines(const std::wstring& folder) {
    std::string text;
    std::vector<std::string> lines;
    if (!WyTest::ReadFileBytes(folder + L"\\calls.txt", &text)) return lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
}

// A line shorter than the prefix never matches, because compare stops at the line's end; an empty
// prefix matches every line.
int CountStartingWith(const std::vector<std::string>& lines, const std::string& prefix) {
    int count = 0;
    for (const std::string& line : lines)
        if (line.compare(0, prefix.size(), prefix) == 0) ++count;
    return count;
}

bool AnyContains(const std::vector<std::string>& lines, const std::string& text) {
    for (const std::string& line : lines)
        if (line.find(text) != std::string::npos) return true;
    return false;
}

// The number is stored as its 8 raw bytes in memory order, which ReadStamp copies straight back.
bool WriteStamp(const std::wstring& path, LONGLONG seconds) {
    return WyTest::WriteFileBytes(path, std::string(reinterpret_cast<const char*>(&seconds),
                                                    sizeof(seconds)));
}

bool ReadStamp(const std::wstring& path, LONGLONG* seconds) {
    std::string bytes;
    if (!WyTest::ReadFileBytes(path, &bytes) || bytes.size() < sizeof(*seconds)) return false;
    memcpy(seconds, bytes.data(), sizeof(*seconds));
    return true;
}

// The base must already have the wanted length or be at least two characters shorter, as each part
// needs a backslash and a name. From 20 to 260 characters, the first part has 200 letters (221 so
// far) and the second 38, which makes 260.
std::wstring MakeFolderOfLength(const std::wstring& base, size_t length) {
    std::wstring path = base;
    CreateDirectoryW(path.c_str(), nullptr);
    while (path.size() + 1 < length) {
        size_t remaining = length - path.size();  // a backslash and the part's name
        size_t part = remaining - 1 < 200 ? remaining - 1 : 200;
        // With 201 characters left after the backslash, a part of 200 would leave room for a
        // backslash alone and the path would end one short. Taking 199 leaves two, enough for one
        // more folder.
        if (remaining - 1 - part == 1) --part;    // never leave a single character over
        path += L'\\' + std::wstring(part, L'd');
        CreateDirectoryW(path.c_str(), nullptr);
    }
    return path;
}

WyTest::ProcessResult RunChild(const std::wstring& exe, const std::wstring& arguments,
                               const std::wstring& cwd) {
    // The quotes keep a program path with spaces in one piece; arguments are passed on unchanged,
    // so callers quote their own.
    return WyTest::RunProcess(L"\"" + exe + L"\" " + arguments, cwd);
}

// The comparison ignores case but looks at the text alone, so two spellings of one file, such as a
// short and a long name, count as different.
bool SamePath(const std::wstring& a, const std::wstring& b) {
    return lstrcmpiW(a.c_str(), b.c_str()) == 0;
}

}  // namespace CommonTest
