// TracePathMacro.cpp: expansion of rule paths. Macros are replaced one at a time, each search
// starting again at the beginning of the text, so a replacement may itself hold macros; a budget
// of replacements and of "(ini)" nesting stops a value that leads back to its own macro.
#include "TraceAtoms/TracePathMacro.h"

#include <shlobj.h>
#include <shlwapi.h>

#include <algorithm>
#include <exception>
#include <vector>

#include "Common/Basic/CommonDllInclude/WyWin64Helper.h"
#include "Common/SecurityUtils.h"
#include "ShellFolderNames.h"
#include "UniqueHandle.h"
#include "Common/WyCommonlib/WyCommon.h"
#include "TraceAtoms/KnownFolderNames.h"

namespace {

const size_t kBufferChars = 261;       // MAX_PATH and a terminator
const DWORD kRegFirstReadBytes = 260;  // what the first registry read offers
const int kMaxReplacements = 64;       // per top-level expansion, nested "(ini)" files included
const int kMaxIniDepth = 8;            // "(ini)" file parts expanded inside one another

// What one top-level expansion may still spend; shared with the nested "(ini)" expansions.
struct ExpandBudget {
    int replacementsLeft = kMaxReplacements;
    int depth = 0;
};

BOOL Expand(std::wstring& out, BOOL view64, std::wstring path, BOOL& keyFlag, TracePathKind kind,
            ExpandBudget& budget);

BOOL ExpandCsidl(const std::wstring& arg, std::wstring* text) {
    return WyShellFolderNames::PathOf(arg, text);
}

BOOL ExpandKnownFolder(const std::wstring& arg, std::wstring* text) {
    return CKnownFolderNames::Resolve(arg, text);
}

BOOL ExpandSid(const std::wstring&, std::wstring* text) {
    wchar_t buffer[kBufferChars] = {};
    if (!GetCurrentUserSidString(buffer)) return FALSE;
    *text = buffer;
    return TRUE;
}

// Reads the value as text into *text; a missing value fails. A value that does not fit the first
// read must be a plain string; one that fits is taken as it stands, whatever its type.
BOOL ReadRegText(HKEY key, const std::wstring& valueName, std::wstring* text) {
    wchar_t small[kBufferChars] = {};
    DWORD size = kRegFirstReadBytes;
    const LONG status = ::RegQueryValueExW(key, valueName.c_str(), nullptr, nullptr,
                                           reinterpret_cast<BYTE*>(small), &size);
    if (status == ERROR_SUCCESS) {
        *text = small;
        return TRUE;
    }
    if (status != ERROR_MORE_DATA) return FALSE;
    const size_t chars = (static_cast<size_t>(size) + 2) / sizeof(wchar_t);
    std::vector<wchar_t> large(chars, L'\0');
    DWORD bytes = static_cast<DWORD>(chars * sizeof(wchar_t));
    DWORD type = REG_NONE;
    if (::RegQueryValueExW(key, valueName.c_str(), nullptr, &type,
                           reinterpret_cast<BYTE*>(large.data()), &bytes) != ERROR_SUCCESS ||
        type != REG_SZ) {
        return FALSE;
    }
    text->assign(large.data(), wcsnlen(large.data(), large.size()));
    return TRUE;
}

BOOL ExpandReg(const std::wstring& arg, BOOL view64, BOOL& keyFlag, std::wstring* text) {
    const size_t comma = arg.rfind(L',');
    if (comma == std::wstring::npos) return FALSE;
    const std::wstring keyPath = arg.substr(0, comma);
    const std::wstring valueName = arg.substr(comma + 1);

    if (!QueryWin64KeyState(keyPath.c_str(), &keyFlag)) keyFlag = FALSE;

    auto open = WyCommonLib::WyRegSmartOpenKeyFn();
    UniqueKey key;
    const REGSAM access = view64 ? (KEY_QUERY_VALUE | KEY_WOW64_64KEY) : KEY_QUERY_VALUE;
    if (!open || !open(keyPath.c_str(), access, key.put()) || !key) return FALSE;

    std::wstring value;
    if (!ReadRegText(key.get(), valueName, &value)) return FALSE;
    if (value.size() >= kBufferChars) return FALSE;  // too long to be a path
    value.erase(std::remove(value.begin(), value.end(), L'"'), value.end());
    if (value.empty()) return FALSE;
    *text = value;
    return TRUE;
}

BOOL ExpandIni(const std::wstring& arg, ExpandBudget& budget, std::wstring* text) {
    if (std::count(arg.begin(), arg.end(), L':') != 2) return FALSE;
    const size_t first = arg.find(L':');
    const size_t last = arg.rfind(L':');
    const std::wstring file = arg.substr(0, first);
    const std::wstring section = arg.substr(first + 1, last - first - 1);
    const std::wstring key = arg.substr(last + 1);
    if (file.empty() || section.empty() || key.empty()) return FALSE;

    if (budget.depth >= kMaxIniDepth) return FALSE;
    std::wstring expandedFile;
    BOOL unusedKeyFlag = TRUE;
    ++budget.depth;
    const BOOL expanded =
        Expand(expandedFile, FALSE, file, unusedKeyFlag, TracePathKind::kFile, budget);
    --budget.depth;
    if (!expanded || !::PathFileExistsW(expandedFile.c_str())) return FALSE;

    wchar_t buffer[kBufferChars - 1] = {};
    const DWORD read = ::GetPrivateProfileStringW(section.c_str(), key.c_str(), nullptr, buffer,
                                                  kBufferChars - 1, expandedFile.c_str());
    // Nothing read (a missing or empty key), or a value that did not fit.
    if (read == 0 || read == kBufferChars - 2) return FALSE;
    *text = buffer;
    return TRUE;
}

enum MacroKind { MACRO_CSIDL, MACRO_SID, MACRO_REG, MACRO_INI, MACRO_FOLDER };
struct MacroTag {
    const wchar_t* tag;
    MacroKind kind;
};
const MacroTag kTags[] = {
    {L"(csidl)", MACRO_CSIDL},
    {L"(sid)", MACRO_SID},
    {L"(reg)", MACRO_REG},
    {L"(ini)", MACRO_INI},
    {L"(folder)", MACRO_FOLDER},
};

// The replacement for the macro whose tag starts body (the text between "<?" and ">").
BOOL ExpandMacro(const std::wstring& body, BOOL view64, BOOL& keyFlag, ExpandBudget& budget,
                 std::wstring* text) {
    for (const MacroTag& tag : kTags) {
        const size_t length = wcslen(tag.tag);
        if (body.compare(0, length, tag.tag) != 0) continue;
        const std::wstring arg = body.substr(length);
        switch (tag.kind) {
        case MACRO_CSIDL: return ExpandCsidl(arg, text);
        case MACRO_SID: return ExpandSid(arg, text);
        case MACRO_REG: return ExpandReg(arg, view64, keyFlag, text);
        case MACRO_INI: return ExpandIni(arg, budget, text);
        case MACRO_FOLDER: return ExpandKnownFolder(arg, text);
        }
    }
    return FALSE;  // no known tag behind "<?"
}

BOOL ExpandEnvironment(const std::wstring& text, std::wstring* out) {
    const DWORD needed = ::ExpandEnvironmentStringsW(text.c_str(), nullptr, 0);
    if (needed == 0) return FALSE;
    std::vector<wchar_t> buffer(needed, L'\0');
    const DWORD written = ::ExpandEnvironmentStringsW(text.c_str(), buffer.data(), needed);
    if (written == 0 || written > needed) return FALSE;
    out->assign(buffer.data());
    return TRUE;
}

// Resolves "." and ".." segments; a path too long for the shell's path functions fails.
BOOL Canonicalise(std::wstring* path) {
    if (path->size() >= kBufferChars - 1) return FALSE;
    wchar_t buffer[kBufferChars] = {};
    path->copy(buffer, path->size());
    if (!::PathAppendW(buffer, L"")) return FALSE;
    *path = buffer;
    return TRUE;
}

BOOL IsDriveLetter(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }

// "X:\..." or "\\server\share\...", each part of a share path non-empty.
BOOL IsAbsoluteFilePath(const std::wstring& path) {
    if (path.size() >= 3 && IsDriveLetter(path[0]) && path[1] == L':' && path[2] == L'\\')
        return TRUE;
    if (path.compare(0, 2, L"\\\\") != 0) return FALSE;
    const size_t shareStart = path.find(L'\\', 2) + 1;
    if (shareStart <= 3) return FALSE;  // no server, or no "\" after it
    const size_t shareEnd = path.find(L'\\', shareStart);
    return shareEnd != std::wstring::npos && shareEnd > shareStart;
}

BOOL Expand(std::wstring& out, BOOL view64, std::wstring path, BOOL& keyFlag, TracePathKind kind,
            ExpandBudget& budget) {
    for (;;) {
        const size_t open = path.find(L"<?");
        if (open == std::wstring::npos) break;
        const size_t close = path.find(L'>', open + 2);
        if (close == std::wstring::npos) return FALSE;
        if (budget.replacementsLeft-- <= 0) return FALSE;  // a value leads back to itself
        std::wstring replacement;
        if (!ExpandMacro(path.substr(open + 2, close - open - 2), view64, keyFlag, budget,
                         &replacement)) {
            return FALSE;
        }
        path = path.substr(0, open) + replacement + path.substr(close + 1);
    }
    std::wstring result;
    if (!ExpandEnvironment(path, &result)) return FALSE;
    // Separators first, so that ".." after a "/" is resolved as well.
    std::replace(result.begin(), result.end(), L'/', L'\\');
    if (result.find(L"..") != std::wstring::npos && !Canonicalise(&result)) return FALSE;
    if (kind == TracePathKind::kFile && !IsAbsoluteFilePath(result)) return FALSE;
    out.swap(result);
    return TRUE;
}

}  // namespace

BOOL ExpandTracePath(std::wstring& out, const BOOL& view64, std::wstring path, BOOL& keyFlag,
                     TracePathKind kind) {
    try {
        ExpandBudget budget;
        return Expand(out, view64, std::move(path), keyFlag, kind, budget);
    } catch (const std::exception&) {
        return FALSE;  // out of memory or a text too long for a string
    }
}
