// TraceAtomReg.h: CTraceAtomReg, the "reg" atom: one named value of a key, or every value of a
// key tree, found in the default view and, where the two views differ, the 64-bit view. A clean
// deletes values only: keys stay in place.
//
// The rule's key is opened from its root name by name, each key as itself: a link key on the
// way leads to another place of the registry, so the rule then offers nothing (and the log says
// so); a link key below the rule's key is passed over. Each trace carries what the scan read:
// the kernel's name of the key ("scanplace") and the value's type and data hash ("datahash").
// The clean deletes a value only from a key opened the same way whose kernel name is the
// scanned one, and only while the value's type and data are still the ones shown; a trace it
// leaves says why ("leftreason"), keeps its count and, like a value gone before the clean came
// to it, has no clean-history row. Value names are handled by their counted length throughout.
#pragma once

#include <list>
#include <string>
#include <vector>

#include "RegistryValue.h"
#include "UniqueHandle.h"

#include "TraceAtoms/TraceAtomBase.h"

struct RegValueSeen;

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
    // Depth first over key, open with the walk's access, whose path is keyPath and whose
    // kernel name is place; 1 when its sub-keys or its values were all looked at.
    BOOL WalkKey(HKEY key, const std::wstring& keyPath, const std::wstring& place, BOOL* flag);
    // The sub-keys of key (the named ones, in that order); FALSE when they were not all looked
    // at.
    BOOL WalkSubKeys(HKEY key, const std::wstring& keyPath, BOOL* flag);
    BOOL WalkNamedSubKeys(HKEY key, const std::wstring& keyPath,
                          const std::list<std::wstring>& names, BOOL* flag);
    // The values of key that the filters let through; FALSE when they were not all looked at.
    BOOL TakeValues(HKEY key, const std::wstring& keyPath, const std::wstring& place, BOOL flag);
    void MakeTrace(const std::wstring& keyPath, std::wstring valueName, const std::wstring& place,
                   std::wstring dataHash, BOOL flag);
    // Removes the trace's value where it is still what the scan read; empty when it is gone (now,
    // or already: then *goneBefore), else why it was left.
    std::wstring RemoveValue(const CTraceData& trace, BOOL flag, bool* goneBefore);
    // The key of keyPath in the view for the clean, opened as the scan opened it; consecutive
    // values of one key share it, which saves two registry calls per value. Null (and *why
    // set, empty when the key is gone) when it cannot be had.
    HKEY CleanKey(const std::wstring& keyPath, BOOL flag, std::wstring* why);

    std::wstring m_strKeyPath;    // expanded, root name first
    std::wstring m_strValueName;  // empty: every value of the key tree
    // During a clean: the key of the last value handled, its path, view and kernel name, or
    // why it could not be opened.
    UniqueKey m_cleanKey;
    std::wstring m_strCleanKeyPath;
    BOOL m_bCleanKeyView;
    std::wstring m_strCleanKeyPlace;
    std::wstring m_strCleanKeyWhy;
    WyRegistryValue::CValueReader m_reader;  // reads each value the clean checks
};
