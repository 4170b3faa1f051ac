// TraceAtomReg.cpp: CTraceAtomReg, the "reg" atom (see TraceAtomReg.h).
#include "TraceAtoms/TraceAtomReg.h"

#include <tinyxml2.h>

#include <list>
#include <new>

#include "Common/Basic/CommonDllInclude/WyWin64Helper.h"
#include "Common/WyCommonlib/WyCommon.h"
#include "Common/WyLog.h"
#include "RegistryLink.h"
#include "RegistryValue.h"
#include "TraceAtoms/CountedTrace.h"
#include "TraceAtoms/EnumRegValueNames.h"
#include "TraceAtoms/TracePathMacro.h"
#include "TraceAtoms/TraceText.h"
#include "UniqueHandle.h"
#include "WyTraceVocabulary.h"

namespace {

const REGSAM kWalkAccess = KEY_QUERY_VALUE | KEY_SET_VALUE | KEY_ENUMERATE_SUB_KEYS;
// What the clean's checks and the value's deletion need, no more: a key that grants only these
// is still cleaned.
const REGSAM kCleanAccess = KEY_QUERY_VALUE | KEY_SET_VALUE;

// Why a clean leaves a trace, as its "leftreason" says it.
const wchar_t kLeftLink[] = L"a link key on its key's path";
const wchar_t kLeftOtherKey[] = L"its key is no longer the one the scan read";
const wchar_t kLeftChanged[] = L"changed since the scan";
const wchar_t kLeftOutside[] = L"not below the rule's key";
const wchar_t kLeftUnknown[] = L"no record of what the scan read";

// A rule key must name a key below a root with every segment given: a bare root, or a macro
// that expanded to nothing in the middle ("...\Parent\"), would widen the walk far beyond it.
BOOL IsWholeKeyPath(const std::wstring& path) {
    const size_t slash = path.find(L'\\');
    if (slash == 0 || slash == std::wstring::npos || slash + 1 == path.size()) return FALSE;
    if (path.back() == L'\\') return FALSE;
    return path.find(L"\\\\") == std::wstring::npos;
}

REGSAM View(BOOL win64) { return win64 ? KEY_WOW64_64KEY : 0; }

// keyPath ("ROOT\sub\key") opened from its root name by name, each key as itself, the last with
// access; null when it cannot be, with *link set when a link key was on the way and the
// thread's last error telling why otherwise.
UniqueKey OpenFromRoot(const std::wstring& keyPath, REGSAM access, bool* link) {
    *link = false;
    const size_t slash = keyPath.find(L'\\');
    auto getRoot = WyCommonLib::WyRegSmartGetRootKeyFn();
    HKEY root = nullptr;
    if (slash == std::wstring::npos || !getRoot ||
        !getRoot(keyPath.substr(0, slash).c_str(), &root) || !root) {
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return UniqueKey();
    }
    return WyRegistryLink::OpenPathItself(root, keyPath.substr(slash + 1), access, link);
}

// What a filter judges of a value name: the name itself, or, for a name holding a NUL (a text
// would end there), the name as the host shows it, kept in *shown.
const wchar_t* FilterText(const std::wstring& name, std::wstring* shown) {
    if (name.find(L'\0') == std::wstring::npos) return name.c_str();
    *shown = WyRegistryValue::VisibleName(name);
    return shown->c_str();
}

std::wstring WithError(const wchar_t* what, LONG rc) {
    return std::wstring(what) + L" (error " + std::to_wstring(rc) + L")";
}

// The field names a clean looks up for every trace, made once: a lookup by a bare text would
// make a string of it each time.
struct CleanFields {
    std::wstring path{TraceField::kRegPath}, value{TraceField::kRegValue},
        place{TraceField::kScanPlace}, hash{TraceField::kDataHash},
        native{TraceField::kX64Native};
};
const CleanFields& Fields() {
    static const CleanFields fields;
    return fields;
}

const std::wstring* TextOf(const CTraceData& trace, const std::wstring& field) {
    auto found = trace.m_mapString.find(field);
    return found == trace.m_mapString.end() ? nullptr : &found->second;
}

BOOL ViewOf(const CTraceData& trace) {
    auto found = trace.m_mapNumber.find(Fields().native);
    return found != trace.m_mapNumber.end() && (found->second & 0xFFFFFFFFu) != 0;
}

}  // namespace

CTraceAtomReg::CTraceAtomReg() : m_bCleanKeyView(FALSE) { m_nType = TRACE_REG; }

CTraceAtomReg::~CTraceAtomReg() {}

BOOL CTraceAtomReg::Parse(const std::wstring& itemName, const tinyxml2::XMLElement* atom) {
    if (!CTraceAtomBase::Parse(itemName, atom) || !atom) return FALSE;
    try {
        const char* type = atom->Attribute("type");
        if (!type || strcmp(type, "reg") != 0) return FALSE;
        const char* path = atom->Attribute("path");
        std::wstring rulePath;
        if (!path || !*path || !Utf8ToWide(path, &rulePath)) return FALSE;
        BOOL keyFlag = TRUE;
        std::wstring expanded;
        if (!ExpandTracePath(expanded, FALSE, rulePath, keyFlag, TracePathKind::kRegistryKey) ||
            !IsWholeKeyPath(expanded))
            return FALSE;
        // Present but empty would mean "the whole tree", which the rule did not say.
        const char* valueName = atom->Attribute("valuename");
        std::wstring name;
        if (valueName && (!*valueName || !Utf8ToWide(valueName, &name))) return FALSE;
        m_strKeyPath = expanded;
        m_strValueName = name;
    } catch (const std::bad_alloc&) {
        return FALSE;
    }
    return TRUE;
}

BOOL CTraceAtomReg::Scan() {
    // Cleared once: the traces of an earlier scan must not outlive a pass that found no key, and
    // the 64-bit pass adds to what the default pass found.
    ClearTraces();
    BOOL flag = FALSE;
    const BOOL found = ScanPass(&flag);
    if (found) return found;
    flag = TRUE;
    if (!QueryWin64KeyState(m_strKeyPath.c_str(), &flag) || flag) return 0;
    flag = TRUE;
    return ScanPass(&flag);
}

BOOL CTraceAtomReg::ScanPass(BOOL* flag) {
    if (!CheckContinue() || !IsOsMatch()) return 0;
    const REGSAM access = (m_strValueName.empty() ? kWalkAccess : KEY_QUERY_VALUE) | View(*flag);
    bool link = false;
    UniqueKey key = OpenFromRoot(m_strKeyPath, access, &link);
    if (link) {
        WY_LOG_TRACE(L"CTraceAtomReg::ScanPass",
                     L"a link key on the path of %s (view %d): it leads elsewhere, nothing offered",
                     m_strKeyPath.c_str(), *flag);
    }
    if (!key) return 0;
    try {
        std::wstring place;
        if (WyRegistryValue::KernelName(key.get(), &place) != ERROR_SUCCESS) return 0;
        if (m_strValueName.empty()) return WalkKey(key.get(), m_strKeyPath, place, flag);
        DWORD type = REG_NONE;
        std::vector<BYTE> data;
        if (WyRegistryValue::Query(key.get(), m_strValueName, &type, &data) != ERROR_SUCCESS)
            return 0;
        MakeTrace(m_strKeyPath, m_strValueName, place, WyRegistryValue::DataHash(type, data),
                  *flag);
    } catch (const std::bad_alloc&) {
        return 0;  // what was not listed is not found
    }
    return 1;
}

BOOL CTraceAtomReg::WalkKey(HKEY key, const std::wstring& keyPath, const std::wstring& place,
                            BOOL* flag) {
    const BOOL subKeysDone = WalkSubKeys(key, keyPath, flag);
    BOOL valuesDone = FALSE;
    BOOL pass = FALSE;
    if (CheckFilter(L"regpath", keyPath.c_str(), &pass) && pass)
        valuesDone = TakeValues(key, keyPath, place, *flag);
    return subKeysDone || valuesDone;
}

BOOL CTraceAtomReg::WalkSubKeys(HKEY key, const std::wstring& keyPath, BOOL* flag) {
    auto enumSubKeys = WyCommonLib::WyRegEnumSubKeysFn();
    std::list<std::wstring> names;
    if (!enumSubKeys || !enumSubKeys(key, &names)) return FALSE;
    try {
        return WalkNamedSubKeys(key, keyPath, names, flag);
    } catch (const std::bad_alloc&) {
        return FALSE;  // the sub-keys not reached are not walked
    }
}

BOOL CTraceAtomReg::WalkNamedSubKeys(HKEY key, const std::wstring& keyPath,
                                     const std::list<std::wstring>& names, BOOL* flag) {
    for (const std::wstring& name : names) {
        if (!CheckContinue()) return FALSE;
        // A name holding a NUL cannot be opened or shown by its name: it would name another key.
        if (name.find(L'\0') != std::wstring::npos) {
            WY_LOG_TRACE(L"CTraceAtomReg::WalkSubKeys",
                         L"a sub-key of %s whose name holds a NUL (%s) is passed over",
                         keyPath.c_str(), WyRegistryValue::VisibleName(name).c_str());
            continue;
        }
        BOOL pass = FALSE;
        if (!CheckFilter(L"regkey", name.c_str(), &pass)) return FALSE;
        if (!pass) continue;
        // Each sub-key is opened once, as itself: a link key leads to another place of the
        // registry, outside the rule's key, and is passed over.
        bool link = false;
        UniqueKey child =
            WyRegistryLink::OpenKeyItself(key, name.c_str(), kWalkAccess | View(*flag), &link);
        if (link) {
            WY_LOG_TRACE(L"CTraceAtomReg::WalkSubKeys",
                         L"the link key %s\\%s leads elsewhere and is passed over",
                         keyPath.c_str(), name.c_str());
            continue;
        }
        std::wstring place;
        if (!child || WyRegistryValue::KernelName(child.get(), &place) != ERROR_SUCCESS ||
            !WalkKey(child.get(), keyPath + L"\\" + name, place, flag))
            return FALSE;
    }
    return TRUE;
}

BOOL CTraceAtomReg::TakeValues(HKEY key, const std::wstring& keyPath, const std::wstring& place,
                               BOOL flag) {
    try {
        std::vector<RegValueSeen> values;
        EnumRegValues(key, &values);
        for (RegValueSeen& value : values) {
            if (!CheckContinue()) return FALSE;
            if (IsProgressDue()) SetProgress(keyPath.c_str());
            BOOL pass = FALSE;
            std::wstring shown;
            if (!CheckFilter(L"regvalue", FilterText(value.strName, &shown), &pass)) return FALSE;
            if (pass)
                MakeTrace(keyPath, std::move(value.strName), place, std::move(value.strDataHash),
                          flag);
        }
    } catch (const std::bad_alloc&) {
        return FALSE;  // the values not listed are not found
    }
    return TRUE;
}

void CTraceAtomReg::MakeTrace(const std::wstring& keyPath, std::wstring valueName,
                              const std::wstring& place, std::wstring dataHash, BOOL flag) {
    if (!m_pCallBack) return;
    try {
        CTraceData* trace = new CTraceData();
        CTraceDataPtr held(trace);
        trace->m_nType = m_nType;
        trace->m_mapString[TraceField::kRegPath] = keyPath;
        trace->m_mapString[TraceField::kRegValue] = std::move(valueName);
        trace->m_mapString[TraceField::kScanPlace] = place;
        trace->m_mapString[TraceField::kDataHash] = std::move(dataHash);
        trace->m_mapNumber[TraceField::kRegCount] = 1;
        trace->m_mapNumber[TraceField::kX64Native] = flag ? 1 : 0;
        AddTrace(trace);
    } catch (const std::bad_alloc&) {
        // No memory for this trace: it is not found.
    }
}

BOOL CTraceAtomReg::CleanTrace(CTraceData* trace) {
    if (!trace) return FALSE;
    bool removed = false, goneBefore = false;
    try {
        const std::wstring* path = TextOf(*trace, Fields().path);
        if (path && IsProgressDue()) SetProgress(path->c_str());
        const std::wstring why = RemoveValue(*trace, ViewOf(*trace), &goneBefore);
        removed = why.empty();
        if (!removed) {
            const std::wstring* value = TextOf(*trace, Fields().value);
            WY_LOG_TRACE(L"CTraceAtomReg::CleanTrace", L"left %s : %s: %s",
                         path ? path->c_str() : L"",
                         value ? WyRegistryValue::VisibleName(*value).c_str() : L"", why.c_str());
            trace->m_mapString[TraceField::kLeftReason] = why;
        }
    } catch (const std::bad_alloc&) {
        // No memory to read or mark the trace: whatever became of it, it is not counted as gone.
    }
    // Only a value that is gone leaves the running totals (never below zero), and only one this
    // clean removed is recorded in the clean history.
    if (removed) SubtractCount(&m_mapStat, trace->m_mapNumber, TraceField::kRegCount);
    m_bRecordClean = removed && !goneBefore;
    trace->m_bCleaned = TRUE;
    trace->m_bCheck = FALSE;
    return FALSE;
}

BOOL CTraceAtomReg::Clean(const TraceStatMap& itemTotals) {
    const BOOL result = CTraceAtomBase::Clean(itemTotals);
    m_cleanKey.Close();
    m_strCleanKeyPath.clear();
    m_strCleanKeyPlace.clear();
    m_strCleanKeyWhy.clear();
    return result;
}

std::wstring CTraceAtomReg::RemoveValue(const CTraceData& trace, BOOL flag, bool* goneBefore) {
    const CleanFields& fields = Fields();
    const std::wstring* path = TextOf(trace, fields.path);
    const std::wstring* name = TextOf(trace, fields.value);
    const std::wstring* place = TextOf(trace, fields.place);
    const std::wstring* hash = TextOf(trace, fields.hash);
    if (!path || !name || !place || !hash) return kLeftUnknown;
    std::wstring why;
    HKEY key = CleanKey(*path, flag, &why);
    *goneBefore = !key && why.empty();  // its key is gone
    if (!key) return why;
    if (*place != m_strCleanKeyPlace && !WyRegistryValue::SameKeyName(m_strCleanKeyPlace, *place))
        return kLeftOtherKey;
    LONG rc = m_reader.Read(key, *name);
    *goneBefore = rc == ERROR_FILE_NOT_FOUND;
    if (*goneBefore) return std::wstring();
    if (rc != ERROR_SUCCESS) return WithError(L"its value cannot be read", rc);
    if (!WyRegistryValue::HasDataHash(*hash, m_reader.Type(), m_reader.Data(),
                                      m_reader.DataBytes()))
        return kLeftChanged;
    rc = WyRegistryValue::Delete(key, *name);
    *goneBefore = rc == ERROR_FILE_NOT_FOUND;  // another run's clean was quicker
    if (rc == ERROR_SUCCESS || *goneBefore) return std::wstring();
    return WithError(L"not removed", rc);
}

HKEY CTraceAtomReg::CleanKey(const std::wstring& keyPath, BOOL flag, std::wstring* why) {
    if (m_strCleanKeyPath == keyPath && m_bCleanKeyView == flag && !keyPath.empty()) {
        *why = m_strCleanKeyWhy;
        return m_cleanKey.get();
    }
    m_cleanKey.Close();
    m_strCleanKeyPlace.clear();
    m_strCleanKeyWhy.clear();
    m_strCleanKeyPath = keyPath;
    m_bCleanKeyView = flag;
    const size_t ruleChars = m_strKeyPath.size();
    const bool below = keyPath.size() > ruleChars + 1 && keyPath[ruleChars] == L'\\' &&
                       keyPath.compare(0, ruleChars, m_strKeyPath) == 0;
    bool link = false;
    if (!below && keyPath != m_strKeyPath) {
        m_strCleanKeyWhy = kLeftOutside;  // not a key of this rule at all
    } else {
        m_cleanKey = OpenFromRoot(keyPath, kCleanAccess | View(flag), &link);
        const LONG rc = m_cleanKey ? WyRegistryValue::KernelName(m_cleanKey.get(),
                                                                 &m_strCleanKeyPlace)
                                   : static_cast<LONG>(::GetLastError());
        if (link) {
            m_strCleanKeyWhy = kLeftLink;
        } else if (rc != ERROR_SUCCESS && rc != ERROR_FILE_NOT_FOUND) {
            m_strCleanKeyWhy = WithError(L"its key cannot be opened", rc);
        }
        if (rc != ERROR_SUCCESS) m_cleanKey.Close();
    }
    *why = m_strCleanKeyWhy;
    return m_cleanKey.get();
}
