// CmdImport.cpp: "wytrace import winapp2|cleanerml FILE|FOLDER [--out RULES]": a community
// cleaner file made into one rules document of ours, and the report of what was carried over.
#include <windows.h>

#include <tinyxml2.h>

#include <algorithm>

#include "CleanerMlImporter.h"
#include "FinalPath.h"
#include "HostArgs.h"
#include "HostCommand.h"
#include "HostFiles.h"
#include "HostOutput.h"
#include "ImportReport.h"
#include "RulesDocumentWriter.h"
#include "Winapp2Importer.h"

namespace {

const unsigned long long kMaxSourceBytes = 256ull << 20;  // a winapp2.ini is a few MB

void Fail(const std::wstring& text) { CHostOutput::Err().Line(L"wytrace import: " + text); }

// A text file as its byte-order mark says (UTF-8 or UTF-16 LE), else UTF-8 when it is, else
// the system's code page, as Windows editors save such files.
std::wstring DecodeText(const std::string& bytes) {
    if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0)
        return FromUtf8(bytes.substr(3));
    if (bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE') {
        std::wstring text((bytes.size() - 2) / 2, L'\0');
        if (!text.empty()) memcpy(&text[0], bytes.data() + 2, text.size() * sizeof(wchar_t));
        return text;
    }
    if (bytes.empty()) return std::wstring();
    const int size = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(),
                                           static_cast<int>(bytes.size()), nullptr, 0);
    if (size > 0) return FromUtf8(bytes);
    const int ansi = ::MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()),
                                           nullptr, 0);
    std::wstring text(ansi > 0 ? ansi : 0, L'\0');
    if (ansi > 0)
        ::MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), &text[0],
                              ansi);
    return text;
}

bool Read(const std::wstring& path, std::string* bytes) {
    DWORD error = ERROR_SUCCESS;
    if (WyHostFiles::ReadWholeFile(path, bytes, &error, kMaxSourceBytes)) return true;
    Fail(path + (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND
                     ? L": not found"
                     : L": cannot be read (error " + std::to_wstring(error) + L")"));
    return false;
}

bool IsFolder(const std::wstring& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The cleaners of a folder: its *.xml files, in name order.
std::vector<std::wstring> CleanerFiles(const std::wstring& folder) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW data;
    HANDLE find = ::FindFirstFileW((folder + L"\\*.xml").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(data.cFileName);
    } while (::FindNextFileW(find, &data));
    ::FindClose(find);
    std::sort(names.begin(), names.end());
    return names;
}

bool ImportCleanerMl(const std::wstring& source, ImportResult* result) {
    if (!IsFolder(source)) {
        std::string bytes;
        if (!Read(source, &bytes)) return false;
        CCleanerMlImporter::Import(bytes, source, result);
        return true;
    }
    for (const std::wstring& name : CleanerFiles(source)) {
        std::string bytes;
        if (!Read(source + L"\\" + name, &bytes)) return false;
        CCleanerMlImporter::Import(bytes, name, result);
    }
    return true;
}

std::wstring FullPath(const std::wstring& path) {
    wchar_t full[MAX_PATH * 4] = {};
    const DWORD chars = ::GetFullPathNameW(path.c_str(), MAX_PATH * 4, full, nullptr);
    return chars > 0 && chars < MAX_PATH * 4 ? WyFinalPath::PlainForm(full) : path;
}

// NAME-rules.xml in the current folder, NAME the source's own name without its extension.
std::wstring DefaultOut(const std::wstring& source) {
    std::wstring name = WyFinalPath::PlainForm(FullPath(source));
    name = name.substr(name.find_last_of(L"\\/") + 1);
    const size_t dot = name.rfind(L'.');
    if (dot != std::wstring::npos && dot > 0) name.resize(dot);
    return name + L"-rules.xml";
}

// The document parses and holds an item node for every item: written by us, it needs no more
// than that check (check-rules would look at every path on this machine, for thousands).
bool HoldsEveryItem(const std::string& document, size_t items) {
    tinyxml2::XMLDocument parsed;
    if (parsed.Parse(document.c_str(), document.size()) != tinyxml2::XML_SUCCESS) return false;
    const tinyxml2::XMLElement* trace = parsed.FirstChildElement("trace");
    const tinyxml2::XMLElement* tree = trace ? trace->FirstChildElement("tree") : nullptr;
    if (!tree || !trace->FirstChildElement("filters")) return false;
    size_t found = 0;
    for (const tinyxml2::XMLElement* group = tree->FirstChildElement("node"); group;
         group = group->NextSiblingElement("node"))
        for (const tinyxml2::XMLElement* item = group->FirstChildElement("node"); item;
             item = item->NextSiblingElement("node"))
            ++found;
    return found == items;
}

}  // namespace

int RunImport(const CHostArgs& args) {
    if (args.m_vecItems.size() != 2 ||
        (args.m_vecItems[0] != L"winapp2" && args.m_vecItems[0] != L"cleanerml")) {
        Fail(L"wants winapp2 FILE or cleanerml FILE|FOLDER");
        return kExitUsage;
    }
    const std::wstring& format = args.m_vecItems[0];
    const std::wstring& source = args.m_vecItems[1];
    ImportResult result;
    if (format == L"winapp2") {
        std::string bytes;
        if (!Read(source, &bytes)) return kExitFailed;
        CWinapp2Importer::Import(DecodeText(bytes), &result);
    } else if (!ImportCleanerMl(source, &result)) {
        return kExitFailed;
    }

    const std::wstring out = args.m_strOut.empty() ? DefaultOut(source) : args.m_strOut;
    const bool write = !result.items.empty();
    if (write) {
        if (WyFinalPath::IsSame(FullPath(out), FullPath(source))) {
            Fail(out + L" is the file read; name another with --out");
            return kExitUsage;
        }
        const std::string document = CRulesDocumentWriter::Write(
            result.items, L"Made by wytrace import " + format + L" from " + source +
                              L". The entries are the community's; check them before you clean.");
        if (!HoldsEveryItem(document, result.items.size())) {
            Fail(L"the document made would not load; this is a fault of the importer");
            return kExitFailed;
        }
        std::wstring why;
        if (!WyHostFiles::WriteFileReplacing(out, document, &why)) {
            Fail(L"cannot write " + out + L": " + why);
            return kExitFailed;
        }
    }
    const CImportReport report(format, source, write ? out : std::wstring(), result);
    if (args.m_bJson) CHostOutput::Out().Line(FromUtf8(report.Json()));
    else report.PrintText();
    if (!write) {
        Fail(L"nothing of " + source + L" could be carried over; no rules written");
        return kExitFailed;
    }
    return kExitOk;
}
