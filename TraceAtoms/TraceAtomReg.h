// TraceAtomReg.h: CTraceAtomReg, the "reg" atom: one named value of a key, or every value of a
// key tree, found in the default view and, where the two views differ, the 64-bit view. A clean
// deletes values only: keys stay in place.
#pragma once

#include <string>

#include "UniqueHandle.h"

#include "TraceAtoms/TraceAtomBase.h"

class CTraceAtomReg : public CTraceAtomBase {
public:
    CTraceAtomReg();
    ~CTraceAtomReg() override;

    BOOL Parse(const std::wstring& itemName, const tinyxml2::XMLElement* atom) override;
    BOOL Scan() override;
    // The base's loop; the key kept open for consecutive values of one key is closed after it.
    BOOL Clean(const TraceStatMap& itemTotals) override;
    BOOL CleanTrace(CTraceData* trace) override;

protected:
    // One pass in the view *flag names (0 default, 1 the 64-bit one); appends its traces.
    BOOL ScanPass(BOOL* flag);
    // Depth first over key, open with the walk's access, whose path is keyPath; 1 when its
    // sub-keys or its values were all looked at.
    BOOL WalkKey(HKEY key, const std::wstring& keyPath, BOOL* flag);
    void MakeTrace(const std::wstring& keyPath, const std::wstring& valueName, BOOL flag);
    // Deletes exactly the named value in the view; consecutive values of one key share one
    // open handle, which saves two registry calls per value.
    void DeleteValue(const std::wstring& keyPath, const std::wstring& valueName, BOOL flag);
    // Opens keyPath for the clean, to query and set values only: the rule's key by its path,
    // then each key below it as itself. FALSE when keyPath is not the rule's key or below it,
    // when a key cannot be opened, or when one of them has become a link key since the scan:
    // its values lie outside the rule's key and are not the trace's.
    BOOL OpenCleanKey(const std::wstring& keyPath, BOOL flag, UniqueKey* out);

    std::wstring m_strKeyPath;    // expanded, root name first
    std::wstring m_strValueName;  // empty: every value of the key tree
    UniqueKey m_cleanKey;           // during a clean: the key of the last value deleted
    std::wstring m_strCleanKeyPath; // its path and view
    BOOL m_bCleanKeyView;
};
