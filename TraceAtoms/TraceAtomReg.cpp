// TraceAtomReg.cpp: CTraceAtomReg, the "reg" atom (see TraceAtomReg.h).
#include "TraceAtoms/TraceAtomReg.h"

#include <tinyxml2.h>

#include <list>
#include <new>

#include "TraceAtoms/CountedTrace.h"
#include "Common/Basic/CommonDllInclude/WyWin64Helper.h"
#include "RegistryLink.h"
#include "UniqueHandle.h"
#include "Common/WyCommonlib/WyCommon.h"
#include "TraceAtoms/EnumRegValueNames.h"
#include "TraceAtoms/TracePathMacro.h"
#include "TraceAtoms/TraceText.h"
#include "WyTraceVocabulary.h"

namespace {

const REGSAM kWalkAccess = KEY_QUERY_VALUE | KEY_SET_VALUE | KEY_ENUMERATE_SUB_KEYS;

// A rule key must name a key below a root with every segment given: a bare root, or a macro
// that expanded to nothing in the middle ("...\Parent\"), would widen the walk far beyond it.
BOOL IsWholeKeyPath(const std::wstring& path) {
    const size_t slash = path.find(L'\\');
    if (slash == 0 || slash == std::wstring::npos || slash + 1 == path.size()) return FALSE;
    if (path.back() == L'\\') return FALSE;
    return path.find(L"\\\\") == std::wstring::npos;
}

REGSAM WalkAccess(BOOL win64) { return kWalkAccess | (win64 ? KEY_WOW64_64KEY : 0); }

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
    auto keyExists = WyCommonLib::WyIsKeyExistFn();
    if (!keyExists || !keyExists(m_strKeyPath.c_str(), flag)) return 0;
    if (m_strValueName.empty()) {
        auto open = WyCommonLib::WyRegSmartOpenKeyFn();
        UniqueKey key;
        if (!open || !open(m_strKeyPath.c_str(), WalkAccess(*flag), key.put()) || !key) return 0;
        return WalkKey(key.get(), m_strKeyPath, flag);
    }
    auto valueExists = WyCommonLib::WyIsValueExistFn();
    if (!valueExists || !valueExists(m_strKeyPath.c_str(), m_strValueName.c_str(), flag)) return 0;
    MakeTrace(m_strKeyPath, m_strValueName, *flag);
    return 1;
}

BOOL CTraceAtomReg::WalkKey(HKEY key, const std::wstring& keyPath, BOOL* flag) {
    BOOL subKeysDone = FALSE;
    auto enumSubKeys = WyCommonLib::WyRegEnumSubKeysFn();
    std::list<std::wstring> names;
    if (enumSubKeys && enumSubKeys(key, &names)) {
        subKeysDone = TRUE;
        for (const std::wstring& name : names) {
            BOOL pass = FALSE;
            if (!CheckContinue() || !CheckFilter(L"regkey", name.c_str(), &pass)) {
                subKeysDone = FALSE;
                break;
            }
            if (!pass) continue;
            // Each sub-key is opened once, as itself: a link key leads to another place of the
            // registry, outside the rule's key, and is passed over.
            bool link = false;
            UniqueKey child = WyRegistryLink::OpenKeyItself(key, name.c_str(), WalkAccess(*flag),
                                                            &link);
            if (link) continue;
            if (!child || !WalkKey(child.get(), keyPath + L"\\" + name, flag)) {
                subKeysDone = FALSE;
                break;
            }
        }
    }

    BOOL valuesDone = FALSE;
    BOOL pass = FALSE;
    if (CheckFilter(L"regpath", keyPath.c_str(), &pass) && pass) {
        EnumRegValueNames(key, &names);
        valuesDone = TRUE;
        for (const std::wstring& name : names) {
            if (!CheckContinue()) {
                valuesDone = FALSE;
                break;
            }
            if (IsProgressDue()) SetProgress(keyPath.c_str());
            if (!CheckFilter(L"regvalue", name.c_str(), &pass)) {
                valuesDone = FALSE;
                break;
            }
            if (pass) MakeTrace(keyPath, name, *flag);
        }
    }
    return subKeysDone || valuesDone;
}

void CTraceAtomReg::MakeTrace(const std::wstring& keyPath, const std::wstring& valueName,
                              BOOL flag) {
    if (!m_pCallBack) return;
    try {
        CTraceData* trace = new CTraceData();
        CTraceDataPtr held(trace);
        trace->m_nType = m_nType;
        trace->m_mapString[TraceField::kRegPath] = keyPath;
        trace->m_mapString[TraceField::kRegValue] = valueName;
        trace->m_mapNumber[TraceField::kRegCount] = 1;
        trace->m_mapNumber[TraceField::kX64Native] = flag ? 1 : 0;
        AddTrace(trace);
    } catch (const std::bad_alloc&) {
        // No memory for this trace: it is not found.
    }
}

BOOL CTraceAtomReg::CleanTrace(CTraceData* trace) {
    if (!trace) return FALSE;
    try {
        const std::wstring& path = trace->m_mapString[TraceField::kRegPath];
        if (IsProgressDue()) SetProgress(path.c_str());
        BOOL flag = static_cast<BOOL>(trace->m_mapNumber[TraceField::kX64Native] & 0xFFFFFFFFu);
        DeleteValue(path, trace->m_mapString[TraceField::kRegValue], flag);
    } catch (const std::bad_alloc&) {
        // No memory to read the trace: nothing was removed; it still counts as handled.
    }
    SubtractCount(&m_mapStat, trace->m_mapNumber, TraceField::kRegCount);  // never below zero
    trace->m_bCleaned = TRUE;
    trace->m_bCheck = FALSE;
    return FALSE;
}

BOOL CTraceAtomReg::Clean(const TraceStatMap& itemTotals) {
    const BOOL result = CTraceAtomBase::Clean(itemTotals);
    m_cleanKey.Close();
    m_strCleanKeyPath.clear();
    return result;
}

BOOL CTraceAtomReg::OpenCleanKey(const std::wstring& keyPath, BOOL flag, UniqueKey* out) {
    // What the link check and the value's deletion need, no more: a key that grants only
    // these is still cleaned.
    const REGSAM access = KEY_QUERY_VALUE | KEY_SET_VALUE | (flag ? KEY_WOW64_64KEY : 0);
    const size_t ruleChars = m_strKeyPath.size();
    const BOOL below = keyPath.size() > ruleChars + 1 && keyPath[ruleChars] == L'\\' &&
                       keyPath.compare(0, ruleChars, m_strKeyPath) == 0;
    if (!below && keyPath != m_strKeyPath) return FALSE;  // not a key of this rule at all
    auto open = WyCommonLib::WyRegSmartOpenKeyFn();
    UniqueKey key;
    if (!open || !open(m_strKeyPath.c_str(), access, key.put()) || !key) return FALSE;
    if (below) {
        key = WyRegistryLink::OpenPathItself(key.get(), keyPath.substr(ruleChars + 1), access);
        if (!key) return FALSE;
    }
    *out = std::move(key);
    return TRUE;
}

void CTraceAtomReg::DeleteValue(const std::wstring& keyPath, const std::wstring& valueName,
                                BOOL flag) {
    if (!m_cleanKey || m_strCleanKeyPath != keyPath || m_bCleanKeyView != flag) {
        m_cleanKey.Close();
        m_strCleanKeyPath.clear();
        // A key that cannot be opened here, name by name, is left: opening its path by name
        // again would follow any link key on the way.
        if (!OpenCleanKey(keyPath, flag, &m_cleanKey)) return;
        m_strCleanKeyPath = keyPath;
        m_bCleanKeyView = flag;
    }
    RegDeleteValueW(m_cleanKey.get(), valueName.c_str());
}
