// TestSupport.cpp: shared test fixtures (see TestSupport.h).
#include "support/TestSupport.h"

#include <sddl.h>
#include <shlwapi.h>

#include <thread>

#include "UniqueHandle.h"

namespace WyTest {

std::wstring UniqueName(const wchar_t* tag) {
    static volatile LONG counter = 0;
    wchar_t buffer[128];
    swprintf(buffer, 128, L"%ls_%lu_%lu_%ld", tag, GetCurrentProcessId(), GetTickCount(),
             InterlockedIncrement(&counter));
    return buffer;
}

TempDir::TempDir(const wchar_t* tag) {
    wchar_t temp[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH, temp);
    m_path = std::wstring(temp) + UniqueName(tag);
    CreateDirectoryW(m_path.c_str(), nullptr);
}

TempDir::~TempDir() { RemoveTree(m_path); }

std::wstring TempDir::operator/(const std::wstring& relative) const {
    return m_path + L"\\" + relative;
}

ScratchKey::ScratchKey(const wchar_t* tag)
    : m_subKey(L"Software\\WyTraceTests\\" + UniqueName(tag)), m_key(nullptr) {
    RegDeleteTreeW(HKEY_CURRENT_USER, m_subKey.c_str());
    RegCreateKeyExW(HKEY_CURRENT_USER, m_subKey.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                    &m_key, nullptr);
}

ScratchKey::~ScratchKey() {
    if (m_key) RegCloseKey(m_key);
    RegDeleteTreeW(HKEY_CURRENT_USER, m_subKey.c_str());
}

bool RemoveTree(const std::wstring& path) {
    DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return true;
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY) || (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        if (attributes & FILE_ATTRIBUTE_DIRECTORY) return RemoveDirectoryW(path.c_str()) != 0;
        return DeleteFileW(path.c_str()) != 0;
    }
    WIN32_FIND_DATAW data;
    UniqueFind find(FindFirstFileW((path + L"\\*").c_str(), &data));
    if (find) {
        do {
            std::wstring name = data.cFileName;
            if (name == L"." || name == L"..") continue;
            RemoveTree(path + L"\\" + name);
        } while (FindNextFileW(find.get(), &data));
    }
    find.Close();
    return RemoveDirectoryW(path.c_str()) != 0;
}

static void CreateParents(const std::wstring& path) {
    size_t slash = path.find_last_of(L"\\/");
    if (slash == std::wstring::npos || slash < 3) return;
    std::wstring folder = path.substr(0, slash);
    if (GetFileAttributesW(folder.c_str()) != INVALID_FILE_ATTRIBUTES) return;
    CreateParents(folder);
    CreateDirectoryW(folder.c_str(), nullptr);
}

bool WriteFileBytes(const std::wstring& path, const std::string& bytes) {
    CreateParents(path);
    UniqueFile file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    DWORD written = 0;
    return WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                     nullptr) &&
           written == bytes.size();
}

bool ReadFileBytes(const std::wstring& path, std::string* bytes) {
    UniqueFile file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file) return false;
    bytes->clear();
    char buffer[65536];
    DWORD read = 0;
    while (ReadFile(file.get(), buffer, sizeof(buffer), &read, nullptr) && read > 0)
        bytes->append(buffer, read);
    return true;
}

bool FileExists(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

UniqueHandle DuplicateForWait(HANDLE handle) {
    HANDLE copy = nullptr;
    DuplicateHandle(GetCurrentProcess(), handle, GetCurrentProcess(), &copy, SYNCHRONIZE, FALSE,
                    0);
    return UniqueHandle(copy);
}

std::wstring ExeFolder() {
    wchar_t path[MAX_PATH + 1] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    PathRemoveFileSpecW(path);
    return path;
}

std::wstring CurrentUserSidText() {
    HANDLE raw = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &raw)) return std::wstring();
    UniqueHandle token(raw);
    DWORD size = 0;
    GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
    std::vector<BYTE> buffer(size ? size : 1);
    if (!GetTokenInformation(token.get(), TokenUser, buffer.data(), size, &size))
        return std::wstring();
    wchar_t* text = nullptr;
    if (!ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &text))
        return std::wstring();
    std::wstring result = text;
    LocalFree(text);
    return result;
}

std::string ToUtf8(const std::wstring& text) {
    if (text.empty()) return std::string();
    int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                   nullptr, 0, nullptr, nullptr);
    std::string out(size, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &out[0], size,
                        nullptr, nullptr);
    return out;
}

std::wstring FromUtf8(const std::string& text) {
    if (text.empty()) return std::wstring();
    int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                   nullptr, 0);
    std::wstring out(size, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &out[0], size);
    return out;
}

ProcessResult RunProcess(const std::wstring& commandLine, const std::wstring& cwd,
                         const std::string& input, DWORD timeoutMs) {
    ProcessResult result;
    SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
    HANDLE outRead = nullptr, outWrite = nullptr, inRead = nullptr, inWrite = nullptr;
    if (!CreatePipe(&outRead, &outWrite, &inherit, 0)) return result;
    if (!CreatePipe(&inRead, &inWrite, &inherit, 0)) {
        CloseHandle(outRead);
        CloseHandle(outWrite);
        return result;
    }
    UniqueHandle outReadOwner(outRead), outWriteOwner(outWrite);
    UniqueHandle inReadOwner(inRead), inWriteOwner(inWrite);
    SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(inWrite, HANDLE_FLAG_INHERIT, 0);

    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = inRead;
    startup.hStdOutput = outWrite;
    startup.hStdError = outWrite;
    PROCESS_INFORMATION info = {};
    std::wstring mutableLine = commandLine;
    if (!CreateProcessW(nullptr, &mutableLine[0], nullptr, nullptr, TRUE, 0, nullptr,
                        cwd.empty() ? nullptr : cwd.c_str(), &startup, &info))
        return result;
    result.started = true;
    UniqueHandle process(info.hProcess), thread(info.hThread);
    outWriteOwner.Close();
    inReadOwner.Close();

    // A grandchild may inherit the pipe and outlive the child (a rundll32 that Wine's crash
    // handling keeps alive): once the child is gone, its output is read for a short while more,
    // not until every holder of the pipe has closed it.
    volatile LONG childGone = 0;
    std::thread reader([&] {
        char buffer[4096];
        DWORD goneAt = 0;
        for (;;) {
            DWORD available = 0, read = 0;
            if (!PeekNamedPipe(outRead, nullptr, 0, nullptr, &available, nullptr)) break;
            if (available > 0) {
                if (!ReadFile(outRead, buffer, sizeof(buffer), &read, nullptr) || read == 0) break;
                result.output.append(buffer, read);
                continue;
            }
            if (childGone) {
                if (!goneAt) goneAt = GetTickCount();
                if (GetTickCount() - goneAt > 3000) break;
            }
            Sleep(5);
        }
    });
    if (!input.empty()) {
        DWORD written = 0;
        WriteFile(inWrite, input.data(), static_cast<DWORD>(input.size()), &written, nullptr);
    }
    inWriteOwner.Close();
    if (WaitForSingleObject(info.hProcess, timeoutMs) != WAIT_OBJECT_0) {
        result.timedOut = true;
        TerminateProcess(info.hProcess, 1);
        WaitForSingleObject(info.hProcess, 5000);
    }
    GetExitCodeProcess(info.hProcess, &result.exitCode);
    InterlockedExchange(&childGone, 1);
    reader.join();
    return result;
}

}  // namespace WyTest
