// KeepList.cpp: WyKeepList.
#include "KeepList.h"

#include <windows.h>
#include <shlobj.h>

#include <algorithm>

#include "HostFiles.h"
#include "Utf8Text.h"
#include "HostPaths.h"
#include "Wildcard.h"

namespace WyKeepList {

namespace {

const wchar_t kFileName[] = L"\\wytrace-keep.txt";
const wchar_t kBlanks[] = L" \t\r\n\x00A0\xFEFF";

std::wstring Trim(const std::wstring& text) {
    const size_t start = text.find_first_not_of(kBlanks);
    if (start == std::wstring::npos) return std::wstring();
    return text.substr(start, text.find_last_not_of(kBlanks) - start + 1);
}

std::wstring Utf16(const std::string& bytes, size_t start, bool bigEndian) {
    std::wstring text;
    for (size_t i = start; i + 1 < bytes.size(); i += 2) {
        const unsigned char first = static_cast<unsigned char>(bytes[i]);
        const unsigned char second = static_cast<unsigned char>(bytes[i + 1]);
        text.push_back(static_cast<wchar_t>(bigEndian ? (first << 8) | second : (second << 8) | first));
    }
    return text;
}

std::wstring InCodePage(const std::string& bytes, UINT codePage, DWORD flags) {
    if (bytes.empty()) return std::wstring();
    const int size = ::MultiByteToWideChar(codePage, flags, bytes.data(),
                                           static_cast<int>(bytes.size()), nullptr, 0);
    if (size <= 0) return std::wstring();
    std::wstring text(size, L'\0');
    ::MultiByteToWideChar(codePage, flags, bytes.data(), static_cast<int>(bytes.size()), &text[0],
                          size);
    return text;
}

}  // namespace

std::wstring Path() {
    const std::wstring folder = WyHostPaths::UserDataFolder();
    return folder.empty() ? folder : folder + kFileName;
}

std::wstring Decode(const std::string& bytes) {
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) return InCodePage(bytes.substr(3), CP_UTF8, 0);
    if (bytes.compare(0, 2, "\xFF\xFE") == 0) return Utf16(bytes, 2, false);
    if (bytes.compare(0, 2, "\xFE\xFF") == 0) return Utf16(bytes, 2, true);
    const std::wstring utf8 = InCodePage(bytes, CP_UTF8, MB_ERR_INVALID_CHARS);
    return utf8.empty() ? InCodePage(bytes, CP_ACP, 0) : utf8;
}

bool Read(std::vector<Line>* lines, std::wstring* error) {
    lines->clear();
    const std::wstring path = Path();
    if (path.empty()) return true;  // no application-data folder: nothing was ever kept there
    std::string bytes;
    DWORD code = ERROR_SUCCESS;
    if (!WyHostFiles::ReadWholeFile(path, &bytes, &code)) {
        if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return true;
        *error = L"cannot read the keep list " + path + L" (error " + std::to_wstring(code) + L")";
        return false;
    }
    const std::wstring text = Decode(bytes);
    int number = 0;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find(L'\n', start);
        if (end == std::wstring::npos) end = text.size();
        Line line;
        line.number = ++number;
        line.text = Trim(text.substr(start, end - start));
        if (!line.text.empty() && line.text[0] != L'#')
            line.isRule = CKeepPattern::Parse(line.text, false, &line.rule, &line.why);
        lines->push_back(line);
        start = end + 1;
    }
    return true;
}

std::vector<CKeepPattern> Rules(const std::vector<Line>& lines) {
    std::vector<CKeepPattern> rules;
    for (const Line& line : lines)
        if (line.isRule) rules.push_back(line.rule);
    return rules;
}

bool Load(std::vector<CKeepPattern>* rules, std::wstring* error) {
    std::vector<Line> lines;
    if (!Read(&lines, error)) return false;
    *rules = Rules(lines);
    return true;
}

std::vector<std::wstring> Warnings(const std::vector<Line>& lines,
                                   const std::set<std::wstring>* items) {
    std::vector<std::wstring> warnings;
    for (const Line& line : lines) {
        const std::wstring lead = L"keep list line " + std::to_wstring(line.number) + L": ";
        if (!line.why.empty()) {
            warnings.push_back(lead + line.why + L"; it keeps nothing");
            continue;
        }
        // A site rule names no item: it holds for every browser's history and cookies.
        if (!line.isRule || !items || line.rule.IsSite()) continue;
        bool named = false;
        for (const std::wstring& item : *items) named = named || WyWildcard::Matches(line.rule.Item(), item);
        if (!named)
            warnings.push_back(lead + L"no item of the rules is named " + line.rule.Item() + L" (" +
                               line.text + L"); it keeps nothing");
    }
    return warnings;
}

bool Write(const std::vector<std::wstring>& texts, std::wstring* error) {
    const std::wstring folder = WyHostPaths::UserDataFolder();
    if (folder.empty()) {
        *error = L"the application-data folder is unknown";
        return false;
    }
    const int made = ::SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
    if (made != ERROR_SUCCESS && made != ERROR_ALREADY_EXISTS) {
        *error = L"cannot create " + folder;
        return false;
    }
    std::string bytes;
    for (const std::wstring& text : texts) bytes += ToUtf8(text) + "\r\n";
    std::wstring why;
    if (WyHostFiles::WriteFileReplacing(Path(), bytes, &why)) return true;
    *error = L"cannot write " + Path() + L": " + why;
    return false;
}

bool Save(const std::vector<CKeepPattern>& rules, std::wstring* error) {
    std::vector<std::wstring> texts;
    for (const CKeepPattern& rule : rules) texts.push_back(rule.Text());
    return Write(texts, error);
}

bool Holds(const std::vector<Line>& lines, const std::wstring& text) {
    for (const Line& line : lines)
        if (line.isRule && line.text == text) return true;
    return false;
}

std::vector<std::wstring> Texts(const std::vector<Line>& lines) {
    std::vector<std::wstring> texts;
    for (const Line& line : lines) texts.push_back(line.text);
    while (!texts.empty() && texts.back().empty()) texts.pop_back();
    return texts;
}

bool Add(const std::vector<std::wstring>& rules, std::wstring* error) {
    std::vector<Line> lines;
    if (!Read(&lines, error)) return false;
    std::vector<std::wstring> texts = Texts(lines);
    const size_t before = texts.size();
    for (const std::wstring& rule : rules) {
        const bool added = std::find(texts.begin() + before, texts.end(), rule) != texts.end();
        if (!Holds(lines, rule) && !added) texts.push_back(rule);
    }
    return texts.size() == before || Write(texts, error);
}

}  // namespace WyKeepList
