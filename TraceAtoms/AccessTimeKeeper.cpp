// AccessTimeKeeper.cpp: CAccessTimeKeeper.
#include "TraceAtoms/AccessTimeKeeper.h"

#include "FinalPath.h"

namespace {

const DWORD kTimeAccess = FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES;

std::wstring WorkingForm(const std::wstring& path) {
    if (path.size() < MAX_PATH || path.compare(0, 4, L"\\\\?\\") == 0) return path;
    if (path.compare(0, 2, L"\\\\") == 0) return L"\\\\?\\UNC\\" + path.substr(2);
    return L"\\\\?\\" + path;
}

}  // namespace

CAccessTimeKeeper::CAccessTimeKeeper(const std::wstring& path) {
    m_accessed.QuadPart = 0;
    const std::wstring working = WorkingForm(path);
    UniqueFile file(WyFinalPath::OpenNoFollow(working, kTimeAccess, OPEN_EXISTING));
    FILE_BASIC_INFO info = {};
    if (!file || !WyFinalPath::FileIsItself(file.get(), working) ||
        !::GetFileInformationByHandleEx(file.get(), FileBasicInfo, &info, sizeof(info)))
        return;
    m_accessed = info.LastAccessTime;
    m_file = std::move(file);
}

CAccessTimeKeeper::~CAccessTimeKeeper() {
    if (!m_file) return;
    FILE_BASIC_INFO info = {};  // zero times and attributes are left as they are
    info.LastAccessTime = m_accessed;
    ::SetFileInformationByHandle(m_file.get(), FileBasicInfo, &info, sizeof(info));
}
