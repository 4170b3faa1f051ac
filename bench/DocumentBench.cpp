// DocumentBench.cpp: the document benchmark (bench/run-documents drives it). An XML document of
// 5,000 entries (an editor's list of recent files) and an INI document of 20,000 keys are
// scanned by the engine's atoms; every trace is chosen, and the atom's clean (one rewrite of the
// document through its checked copy) is timed beside the platform's floor: writing the expected
// document once, durably, with bare Win32 calls (CreateFileW, WriteFile, FlushFileBuffers,
// CloseHandle) in the same folder; and beside that the floor of a safe rewrite: a bare read of
// the document, the expected text written durably to a copy beside it and moved over it. The
// result is checked against the expected text byte for byte. The clean-history rows go to a
// sink that keeps nothing, so that the document work is what is measured. Best of ROUNDS each.
//   DocumentBench FOLDER [XML_ENTRIES [INI_KEYS [ROUNDS]]]
// Prints "key=value" lines.
#include <windows.h>
#include <tinyxml2.h>

#include <stdio.h>
#include <stdlib.h>

#include <chrono>
#include <memory>
#include <string>

#include "BenchKit.h"
#include "Common/CleanHistorySink.h"
#include "TraceAtoms/TraceAtomIni.h"
#include "TraceAtoms/TraceAtomXml.h"
#include "TraceMgr/LastCleanTime.h"

namespace {

using WyBench::Clock;

class NoHistory : public ICleanHistorySink {
public:
    BOOL AddCleanRecord(const std::string&, const std::wstring&, long long) override {
        return TRUE;
    }
    void CommitAndClose() override {}
};

bool WriteBytes(const std::wstring& path, const std::string& bytes, bool flush) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                              nullptr) &&
                    written == bytes.size() && (!flush || FlushFileBuffers(file));
    CloseHandle(file);
    return ok;
}

std::string ReadBytes(const std::wstring& path) {
    std::string bytes;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return bytes;
    LARGE_INTEGER size = {};
    GetFileSizeEx(file, &size);
    bytes.resize(static_cast<size_t>(size.QuadPart));
    DWORD read = 0;
    if (!bytes.empty()) ReadFile(file, &bytes[0], static_cast<DWORD>(bytes.size()), &read, nullptr);
    CloseHandle(file);
    return bytes;
}

std::string Narrow(const std::wstring& text) {
    return std::string(text.begin(), text.end());  // ASCII only here
}

struct Document {
    const char* name;  // "xml" or "ini"
    std::wstring file;
    std::string text;
    std::string expected;  // the text without every entry
    std::string attributes;
    size_t entries;
};

Document XmlDocument(const std::wstring& folder, size_t entries) {
    Document d{"xml", L"config.xml", "", "", "nodepath=\"NotepadPlus/History/File\" "
               "attribute=\"filename\" ", entries};
    const std::string head =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<NotepadPlus>\r\n"
        "    <!-- the editor's recent files -->\r\n"
        "    <History nbMaxFile=\"5000\" inSubMenu=\"no\" customLength=\"-1\">\r\n";
    const std::string tail =
        "\r\n    </History>\r\n    <GUIConfigs>\r\n"
        "        <GUIConfig name=\"ToolBar\" visible=\"yes\">standard</GUIConfig>\r\n"
        "    </GUIConfigs>\r\n</NotepadPlus>\r\n";
    d.text = head;
    for (size_t i = 0; i < entries; ++i) {
        char line[160];
        snprintf(line, sizeof(line), "%s        <File filename=\"C:\\Users\\demo\\Documents\\"
                 "project-%03u\\notes-%05u.txt\" />", i ? "\r\n" : "",
                 static_cast<unsigned>(i / 100), static_cast<unsigned>(i));
        d.text += line;
    }
    d.text += tail;
    // Every element goes with its line break and indent; the first has none before it.
    d.expected = head.substr(0, head.size() - 2) + tail;
    (void)folder;
    return d;
}

// Sections of 100 keys (the profile functions read no section longer than 32,767 characters),
// then one of the program's own: every key is chosen, the headers, comments and blank lines stay.
Document IniDocument(size_t keys) {
    Document d{"ini", L"settings.ini", "", "", "", keys};
    d.text = "; the program's settings\r\n";
    for (size_t i = 0; i < keys; ++i) {
        char line[128];
        if (i % 100 == 0) {
            snprintf(line, sizeof(line), "%s[Recent%03u]\r\n", i ? "\r\n" : "",
                     static_cast<unsigned>(i / 100));
            d.text += line;
        }
        snprintf(line, sizeof(line), "File%05u=C:\\Users\\demo\\Documents\\notes-%05u.txt\r\n",
                 static_cast<unsigned>(i), static_cast<unsigned>(i));
        d.text += line;
    }
    d.text += "\r\n[Window]\r\nLeft = 10\r\nTop = 20\r\n";
    d.entries = keys + 2;
    // The lines without "=" are what stays.
    for (size_t at = 0; at < d.text.size();) {
        const size_t end = d.text.find('\n', at) + 1;
        const std::string line = d.text.substr(at, end - at);
        if (line.find('=') == std::string::npos) d.expected += line;
        at = end;
    }
    return d;
}

// The bare Win32 steps of a safe rewrite: read, write a copy, move it over the document.
bool SafeRewrite(const std::wstring& path, const std::string& expected) {
    const std::string read = ReadBytes(path);
    const std::wstring copy = path + L".floor";
    if (read.empty() || !WriteBytes(copy, expected, true)) return false;
    return MoveFileExW(copy.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING) != FALSE;
}

struct Result {
    double clean = 1e9;
    double floor = 1e9;
    double rewrite = 1e9;  // the floor of a safe rewrite
    size_t traces = 0;
    bool exact = true;
};

Result Run(const std::wstring& folder, const Document& d, int rounds) {
    Result result;
    const std::wstring path = folder + L"\\" + d.file;
    const std::wstring floorPath = folder + L"\\floor-" + d.file;
    for (int round = 0; round < rounds; ++round) {
        if (!WriteBytes(path, d.text, false)) {
            fprintf(stderr, "cannot write %ls\n", path.c_str());
            exit(1);
        }
        std::unique_ptr<CTraceAtomFile> atom;
        if (std::string(d.name) == "xml") atom.reset(new CTraceAtomXml);
        else atom.reset(new CTraceAtomIni);
        tinyxml2::XMLDocument rule;
        const std::string xml = std::string("<atom type=\"") + d.name + "\" path=\"" +
                                Narrow(folder) + "\" filename=\"" + Narrow(d.file) + "\" " +
                                d.attributes + "/>";
        rule.Parse(xml.c_str());
        WyBench::NullCallBack taker;
        atom->Parse(L"bench", rule.FirstChildElement("atom"));
        atom->m_pCallBack = &taker;
        atom->Scan();
        result.traces = atom->m_vecTrace.size();
        TraceStatMap totals = {{L"tracecount", result.traces}};

        Clock::time_point start = Clock::now();
        atom->Clean(totals);
        const double clean = WyBench::SecondsSince(start);
        result.exact = result.exact && ReadBytes(path) == d.expected;

        start = Clock::now();
        WriteBytes(floorPath, d.expected, true);
        const double floor = WyBench::SecondsSince(start);
        DeleteFileW(floorPath.c_str());
        WriteBytes(path, d.text, false);
        start = Clock::now();
        SafeRewrite(path, d.expected);
        const double rewrite = WyBench::SecondsSince(start);
        if (clean < result.clean) result.clean = clean;
        if (floor < result.floor) result.floor = floor;
        if (rewrite < result.rewrite) result.rewrite = rewrite;
    }
    DeleteFileW(path.c_str());
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: DocumentBench FOLDER [XML_ENTRIES [INI_KEYS [ROUNDS]]]\n");
        return 2;
    }
    wchar_t folderText[MAX_PATH] = {};
    MultiByteToWideChar(CP_ACP, 0, argv[1], -1, folderText, MAX_PATH - 1);
    const std::wstring folder = folderText;
    const size_t xmlEntries = argc > 2 ? strtoul(argv[2], nullptr, 10) : 5000;
    const size_t iniKeys = argc > 3 ? strtoul(argv[3], nullptr, 10) : 20000;
    const int rounds = argc > 4 ? atoi(argv[4]) : 5;
    // No clean has just run: the guard for recently touched files stays out of the way.
    g_llTraceLastCleanTime = 0;
    g_dTraceHoursSinceLastClean = 1000.0;
    NoHistory none;
    CleanHistory::SetSink(&none);

    const Document documents[] = {XmlDocument(folder, xmlEntries), IniDocument(iniKeys)};
    for (const Document& d : documents) {
        const Result r = Run(folder, d, rounds);
        printf("%s entries=%u traces=%u bytes=%u clean_s=%.4f write_once_s=%.4f "
               "clean_over_write_once=%.2f safe_rewrite_s=%.4f clean_over_safe_rewrite=%.2f "
               "clean_us_per_trace=%.2f exact=%s\n",
               d.name, static_cast<unsigned>(d.entries), static_cast<unsigned>(r.traces),
               static_cast<unsigned>(d.text.size()), r.clean, r.floor, r.clean / r.floor,
               r.rewrite, r.clean / r.rewrite, r.clean * 1e6 / (r.traces ? r.traces : 1),
               r.exact ? "yes" : "NO");
    }
    CleanHistory::SetSink(nullptr);
    return 0;
}
