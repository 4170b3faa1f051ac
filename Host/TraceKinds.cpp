// TraceKinds.cpp: WyTraceKinds. One row per trace type; a kind whose atom is new gets its name
// and, when it leaves something on disk that can be looked at, a check of its own.
#include "TraceKinds.h"

#include <windows.h>

#include "CommonLibrary.h"
#include "RegistryLink.h"
#include "RegistryValue.h"
#include "TraceFormat.h"
#include "UniqueHandle.h"
#include "WyCommonApi.h"
#include "WyTraceVocabulary.h"

namespace WyTraceKinds {

namespace {

// Why a file that should be gone is not: asked the way a deletion would ask.
std::wstring WhyFileStays(const std::wstring& path, DWORD attributes) {
    UniqueFile probe(::CreateFileW(path.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                   OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    const DWORD error = probe ? ERROR_SUCCESS : ::GetLastError();
    if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION) return L"in use";
    if (attributes & FILE_ATTRIBUTE_READONLY) return L"read-only";
    if (error == ERROR_ACCESS_DENIED) return L"access denied";
    return L"not removed";
}

DiskCheck CheckFile(const CTraceData& trace) {
    DiskCheck check;
    std::wstring path = WyTraceFormat::Field(trace, TraceField::kFilePath);
    if (path.empty()) return check;
    if (path.size() >= MAX_PATH && path.compare(0, 4, L"\\\\?\\") != 0) path = L"\\\\?\\" + path;
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
            check.presence = Presence::kGone;
        }
        return check;
    }
    check.presence = Presence::kStillThere;
    check.reason = WhyFileStays(path, attributes);
    return check;
}

typedef decltype(WyRegSmartGetRootKey) GetRootKeyFn;

// The library's root names, resolved once; null when it is missing.
GetRootKeyFn* RootKeyCall() {
    static const CCommonLibrary library;
    static GetRootKeyFn* const getRoot = library.Get<GetRootKeyFn>("WyRegSmartGetRootKey");
    return getRoot;
}

// A registry value is looked for as the engine's registry atom removes it: in the view it was
// found in, its key opened from the root name by name, each key as itself, and the value by its
// counted name (it may hold a NUL). A trace the engine left says why itself.
DiskCheck CheckRegValue(const CTraceData& trace) {
    DiskCheck check;
    auto left = trace.m_mapString.find(TraceField::kLeftReason);
    if (left != trace.m_mapString.end()) {
        check.presence = Presence::kStillThere;
        check.reason = left->second;
        return check;
    }
    const std::wstring path = WyTraceFormat::Field(trace, TraceField::kRegPath);
    auto value = trace.m_mapString.find(TraceField::kRegValue);
    const size_t slash = path.find(L'\\');
    GetRootKeyFn* const getRoot = RootKeyCall();
    HKEY root = nullptr;
    if (slash == std::wstring::npos || value == trace.m_mapString.end() || !getRoot ||
        !getRoot(path.substr(0, slash).c_str(), &root) || !root)
        return check;
    auto native = trace.m_mapNumber.find(TraceField::kX64Native);
    const REGSAM view =
        native != trace.m_mapNumber.end() && native->second == 1 ? KEY_WOW64_64KEY : 0;
    const UniqueKey key =
        WyRegistryLink::OpenPathItself(root, path.substr(slash + 1), KEY_QUERY_VALUE | view);
    const LONG rc = key ? WyRegistryValue::Exists(key.get(), value->second)
                        : static_cast<LONG>(::GetLastError());
    if (rc == ERROR_SUCCESS) {
        check.presence = Presence::kStillThere;
        check.reason = L"not removed";
    } else if (rc == ERROR_FILE_NOT_FOUND) {
        check.presence = Presence::kGone;
    }
    return check;
}

struct Kind {
    int type;
    const wchar_t* name;
    DiskCheck (*check)(const CTraceData& trace);  // null: nothing the host can look at
};
const Kind kKinds[] = {
    {1, L"file", CheckFile},
    {2, L"reg", CheckRegValue},
    {3, L"ini", nullptr},
    {4, L"sqlite", nullptr},
    {5, L"xml", nullptr},
    {6, L"clipbrd", nullptr},
    {7, L"ieautocomplete", nullptr},
    {8, L"iehistoryurl", nullptr},
};

const Kind* Find(int type) {
    for (const Kind& kind : kKinds)
        if (kind.type == type) return &kind;
    return nullptr;
}

}  // namespace

std::wstring TypeName(int type) {
    const Kind* kind = Find(type);
    return kind ? kind->name : L"type " + std::to_wstring(type);
}

DiskCheck CheckCleaned(const CTraceData& trace) {
    const Kind* kind = Find(trace.m_nType);
    return kind && kind->check ? kind->check(trace) : DiskCheck();
}

}  // namespace WyTraceKinds
