// LogFileWriter.cpp: appending lines to the shared log file (see LogFileWriter.h).
#include "LogFileWriter.h"

#include "FinalPath.h"
#include "PathUtils.h"
#include "UniqueHandle.h"

const wchar_t CLogFileWriter::kLogFolder[] = L"Log";
const wchar_t CLogFileWriter::kFileName[] = L"WyLogEx.log";
const wchar_t CLogFileWriter::kOldFileName[] = L"WyLogEx.1.log";

namespace {

// A writer that cannot get the mutex in this time drops its line rather than hang the caller.
const DWORD kLockTimeoutMs = 5000;

}  // namespace

bool CLogFileWriter::Open(const wchar_t* mutexName, const wchar_t* dir) {
    Close();
    std::wstring folder;
    if (!mutexName || !*mutexName || !dir || !*dir || !WyPath::Canonicalize(dir, &folder))
        return false;
    while (folder.size() > 3 && folder.back() == L'\\') folder.pop_back();
    if (folder.back() != L'\\') folder += L'\\';
    folder += kLogFolder;
    if (!WyPath::CreateFolderTree(folder.c_str()) || !m_mutex.Open(mutexName)) return false;
    m_strPath = folder + L"\\" + kFileName;
    m_strOldPath = folder + L"\\" + kOldFileName;
    return true;
}

void CLogFileWriter::Close() {
    m_mutex.Close();
    m_strPath.clear();
    m_strOldPath.clear();
}

HANDLE CLogFileWriter::OpenForAppend() const {
    // Shared for deletion too, so that another process can rotate the file while we hold it.
    // A log name that is a link to another file takes no line.
    return WyFinalPath::OpenFileItself(m_strPath, FILE_APPEND_DATA | SYNCHRONIZE);
}

bool CLogFileWriter::Append(const std::string& line) {
    if (!IsOpen() || line.empty()) return false;
    CNamedMutex::Scoped lock(m_mutex, kLockTimeoutMs);
    if (!lock.owns()) return false;
    UniqueFile file(OpenForAppend());
    if (!file) return false;
    LARGE_INTEGER size;
    if (GetFileSizeEx(file.get(), &size) &&
        size.QuadPart + static_cast<LONGLONG>(line.size()) > kRotateBytes && size.QuadPart > 0) {
        file.Close();
        MoveFileExW(m_strPath.c_str(), m_strOldPath.c_str(), MOVEFILE_REPLACE_EXISTING);
        file.reset(OpenForAppend());
        if (!file) return false;
    }
    DWORD written = 0;
    return WriteFile(file.get(), line.data(), static_cast<DWORD>(line.size()), &written,
                     nullptr) &&
           written == line.size();
}
