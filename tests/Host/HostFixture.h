// HostFixture.h: what the tests that run wytrace.exe over files share: a folder of scratch
// files with a rules file over it, and reading the JSON document and paths out of the output.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "support/TestSupport.h"

namespace WyHostTest {

inline std::wstring HostExe() { return WyTest::ExeFolder() + L"\\wytrace.exe"; }

inline bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Files touched around the previous run's start are not offered again; an access time far in
// the past keeps scratch files out of that rule, whatever other tests ran just before.
inline bool AgeAccessTime(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    SYSTEMTIME old = {2001, 1, 1, 1, 12, 0, 0, 0};
    FILETIME time;
    bool done = SystemTimeToFileTime(&old, &time) && SetFileTime(file, nullptr, &time, &time);
    CloseHandle(file);
    return done;
}

// Three files of 1000, 2000 and 3000 bytes, one named with a character outside the BMP, and a
// rules file with one item over their folder.
struct ScanFixture {
    ScanFixture() : dir(L"scan"), files(dir.path() + L"\\files") {
        CreateDirectoryW(files.c_str(), nullptr);
        names = {L"plain.tmp", L"caf\x00e9 \xd83d\xde00.tmp", L"it's & more.tmp"};
        for (size_t i = 0; i < names.size(); ++i) ok = ok && AddFile(names[i], 1000 * (i + 1));
        const std::string rules =
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<trace><filters>"
            "<filter name=\"noini\" column=\"filename\" relation=\"is\" value=\"desktop.ini\" "
            "action=\"exclude\"/></filters><tree>"
            "<node name=\"g\" type=\"group\"><title>Group</title><iconurl>i</iconurl>"
            "<node name=\"files\" type=\"item\" recommend=\"true\">"
            "<title>Scratch &quot;files&quot;</title><iconurl>i</iconurl>"
            "<atom type=\"file\" path=\"" + WyTest::ToUtf8(files) + "\" level=\"1\"/>"
            "</node></node></tree></trace>\n";
        ok = ok && WyTest::WriteFileBytes(dir / L"rules.xml", rules);
    }

    bool AddFile(const std::wstring& name, size_t bytes) const {
        const std::wstring path = files + L"\\" + name;
        return WyTest::WriteFileBytes(path, std::string(bytes, 'x')) && AgeAccessTime(path);
    }

    WyTest::ProcessResult Run(const std::wstring& args, const std::string& input = "") const {
        return WyTest::RunProcess(
            L"\"" + HostExe() + L"\" " + args + L" --rules \"" + (dir / L"rules.xml") + L"\"",
            L"", input);
    }
    std::wstring Path(size_t i) const { return files + L"\\" + names[i]; }
    bool AllThere() const {
        for (size_t i = 0; i < names.size(); ++i)
            if (!WyTest::FileExists(Path(i))) return false;
        return true;
    }

    WyTest::TempDir dir;
    std::wstring files;
    std::vector<std::wstring> names;
    bool ok = true;
};

// Where a link that the code under test must not act through leads: a file with text of its
// own, and a name where nothing is, in a folder of their own.
struct LinkTargets {
    LinkTargets()
        : outside(L"victim"), victim(outside / L"victim.txt"), missing(outside / L"missing.txt") {
        made = WyTest::WriteFileBytes(victim, kVictimText);
    }
    // The victim still holds its own text, and nothing stands at the missing name.
    bool Untouched() const {
        std::string text;
        return WyTest::ReadFileBytes(victim, &text) && text == kVictimText &&
               !WyTest::FileExists(missing);
    }
    std::vector<std::wstring> Both() const { return {victim, missing}; }

    static constexpr const char* kVictimText = "victim's own text";
    WyTest::TempDir outside;
    std::wstring victim, missing;
    bool made = false;
};

// The lock that keeps one scan or clean of the user at a time, held by the test as another run
// of wytrace would hold it; asClean also makes the mark by which waiters know a clean holds it.
struct RunLockHolder {
    explicit RunLockHolder(bool asClean) {
        const std::wstring name = L"Local\\WyTraceClear.Run." + WyTest::CurrentUserSidText();
        mutex = CreateMutexW(nullptr, FALSE, name.c_str());
        // Other tests' runs take it too: wait for them.
        const DWORD got = mutex ? WaitForSingleObject(mutex, 60000) : WAIT_FAILED;
        held = got == WAIT_OBJECT_0 || got == WAIT_ABANDONED;
        if (asClean) mark = CreateEventW(nullptr, TRUE, FALSE, (name + L".clean").c_str());
    }
    ~RunLockHolder() { Release(); }
    void Release() {
        if (mark) CloseHandle(mark);
        if (mutex) {
            if (held) ReleaseMutex(mutex);
            CloseHandle(mutex);
        }
        mark = mutex = nullptr;
    }
    HANDLE mutex = nullptr;
    HANDLE mark = nullptr;
    bool held = false;
};

// wytrace.exe started on a console of the test's own, so that Ctrl+C can be sent to it; its
// output goes to a file that the test reads while it runs.
class ConsoleChild {
public:
    ConsoleChild(const std::wstring& args, const std::wstring& outputFile) : m_output(outputFile) {
        FreeConsole();
        AllocConsole();  // the child shares it; Ctrl+C reaches every process on it
        SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
        HANDLE out = CreateFileW(outputFile.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                 &inherit, CREATE_ALWAYS, 0, nullptr);
        STARTUPINFOW startup = {};
        startup.cb = sizeof(startup);
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdOutput = startup.hStdError = out;
        std::wstring line = L"\"" + HostExe() + L"\" " + args;
        started = out != INVALID_HANDLE_VALUE &&
                  CreateProcessW(nullptr, &line[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                 &startup, &m_process);
        if (out != INVALID_HANDLE_VALUE) CloseHandle(out);
    }
    ~ConsoleChild() {
        if (!started) return;
        TerminateProcess(m_process.hProcess, 1);  // only when a test failed before its end
        CloseHandle(m_process.hThread);
        CloseHandle(m_process.hProcess);
    }
    // Waits up to timeoutMs for text in the output.
    bool WaitFor(const std::string& text, DWORD timeoutMs = 20000) {
        for (DWORD waited = 0; waited < timeoutMs; waited += 50) {
            if (Contains(Output(), text)) return true;
            Sleep(50);
        }
        return false;
    }
    // Ctrl+C to the console's processes; the test's own handler lets it pass the test by.
    bool SendCtrlC() {
        SetConsoleCtrlHandler(Swallow, TRUE);
        const BOOL sent = GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
        return sent != FALSE;
    }
    DWORD Wait(DWORD timeoutMs = 30000) {
        DWORD code = STILL_ACTIVE;
        if (WaitForSingleObject(m_process.hProcess, timeoutMs) == WAIT_OBJECT_0)
            GetExitCodeProcess(m_process.hProcess, &code);
        return code;
    }
    std::string Output() const {
        std::string text;
        WyTest::ReadFileBytes(m_output, &text);
        return text;
    }
    bool started = false;

private:
    static BOOL WINAPI Swallow(DWORD) { return TRUE; }
    std::wstring m_output;
    PROCESS_INFORMATION m_process = {};
};

// A path as it must appear inside a JSON string: UTF-8, backslashes doubled.
inline std::string JsonPath(const std::wstring& path) {
    std::string out;
    for (char c : WyTest::ToUtf8(path)) {
        if (c == '\\') out += '\\';
        out += c;
    }
    return out;
}

// The one line of the output that holds the JSON document (progress lines share the stream).
inline std::string JsonLine(const std::string& output) {
    size_t start = output.find("\n{");
    start = output.compare(0, 1, "{") == 0 ? 0 : (start == std::string::npos ? start : start + 1);
    if (start == std::string::npos) return std::string();
    return output.substr(start, output.find('\n', start) - start);
}

// The "filepath" of the trace with the given index, searched from the section named by key.
inline std::wstring PathOfIndex(const std::string& json, const char* key, int index) {
    size_t at = json.find(std::string("\"") + key + "\":[");
    if (at == std::string::npos) return std::wstring();
    at = json.find("\"index\":" + std::to_string(index) + ",", at);
    if (at == std::string::npos) return std::wstring();
    const std::string field = "\"filepath\":\"";
    at = json.find(field, at);
    if (at == std::string::npos) return std::wstring();
    std::string value;
    for (size_t i = at + field.size(); i < json.size() && json[i] != '"'; ++i)
        value += json[i] == '\\' ? json[++i] : json[i];
    return WyTest::FromUtf8(value);
}

}  // namespace WyHostTest
