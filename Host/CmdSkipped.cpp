// CmdSkipped.cpp: "wytrace skipped [--clear]": the engine's skip list, the files it could not
// delete and therefore passes over in every later scan, and a way to empty it.
#include <windows.h>

#include <string>
#include <vector>

#include "FinalPath.h"
#include "UniqueHandle.h"
#include "HostArgs.h"
#include "HostCommand.h"
#include "HostFiles.h"
#include "HostOutput.h"
#include "HostPaths.h"
#include "HostJson.h"
#include "TraceFormat.h"

namespace {

// The common library keeps it in the data folder: UTF-16LE text, a byte-order mark, one entry a
// line: a path, then a tab and when the engine could not remove it (older entries have no date).
const wchar_t kSkipListName[] = L"tracelist.drt";

struct SkipEntry {
    std::wstring path;
    std::wstring since;  // "2024-05-01T12:00:00Z", or empty
};

bool ReadEntries(const std::wstring& path, std::vector<SkipEntry>* entries) {
    std::string bytes;
    DWORD error = ERROR_SUCCESS;
    if (!WyHostFiles::ReadWholeFile(path, &bytes, &error))
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
    std::wstring text(bytes.size() / 2, L'\0');
    if (!text.empty()) memcpy(&text[0], bytes.data(), text.size() * 2);
    if (!text.empty() && text[0] == 0xFEFF) text.erase(0, 1);
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of(L"\r\n", start);
        if (end == std::wstring::npos) end = text.size();
        if (end > start) {
            const std::wstring line = text.substr(start, end - start);
            const size_t tab = line.find(L'\t');
            entries->push_back({line.substr(0, tab),
                                tab == std::wstring::npos ? std::wstring() : line.substr(tab + 1)});
        }
        start = end + 1;
    }
    return true;
}

// Deletes the list through one checked handle: a link in its place is left, and so is the file
// it leads to. Empty when the list is gone, otherwise why not.
std::wstring Clear(const std::wstring& path) {
    UniqueFile file(WyFinalPath::OpenNoFollow(path, DELETE | FILE_READ_ATTRIBUTES, OPEN_EXISTING));
    if (!file) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return std::wstring();
        return L"it cannot be opened (error " + std::to_wstring(error) + L")";
    }
    if (!WyFinalPath::FileIsItself(file.get(), path))
        return L"it is a link to another file; both are left in place";
    if (!WyFinalPath::MarkForDeletion(file.get()))
        return L"it cannot be deleted (error " + std::to_wstring(::GetLastError()) + L")";
    return std::wstring();
}

}  // namespace

int RunSkipped(const CHostArgs& args) {
    const std::wstring path = WyHostPaths::DataFile(kSkipListName);
    std::vector<SkipEntry> entries;
    if (path.empty() || !ReadEntries(path, &entries)) {
        CHostOutput::Err().Line(L"wytrace: cannot read the skip list " + path);
        return kExitFailed;
    }
    if (args.m_bClear && !entries.empty()) {
        const std::wstring error = Clear(path);
        if (!error.empty()) {
            CHostOutput::Err().Line(L"wytrace: cannot empty the skip list " + path + L": " + error);
            return kExitFailed;
        }
    }
    if (args.m_bJson) {
        WyHostJson::Value json;
        json["path"] = path;
        json["cleared"] = args.m_bClear;
        json["files"] = WyHostJson::Value::array();
        json["entries"] = WyHostJson::Value::array();
        for (const SkipEntry& entry : entries) {
            json["files"].push_back(entry.path);
            WyHostJson::Value one;
            one["path"] = entry.path;
            one["since"] = entry.since;
            json["entries"].push_back(std::move(one));
        }
        CHostOutput::Out().Line(FromUtf8(WyHostJson::Dump(json)));
        return kExitOk;
    }
    CHostOutput& out = CHostOutput::Out();
    for (const SkipEntry& entry : entries)
        out.Line(entry.path + (entry.since.empty() ? std::wstring() : L"  (since " + entry.since + L")"));
    const std::wstring files = WyTraceFormat::Plural(entries.size(), L"file", L"files");
    if (entries.empty())
        out.Line(L"The skip list is empty: scans pass over no file.");
    else if (args.m_bClear)
        out.Line(L"Emptied the skip list: the next scan offers " +
                 std::wstring(entries.size() == 1 ? L"this file" : L"these " + files) + L" again.");
    else
        out.Line(files + (entries.size() == 1 ? L" could not be removed and is" : L" could not be removed and are") +
                 L" passed over by scans for seven days after, or until gone; "
                 L"wytrace skipped --clear offers them again.");
    return kExitOk;
}
