// TraceItemAtoms.h: the atoms of one item, made from its <node type="item"> element.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "TraceAtoms/ItemDetection.h"
#include "TraceAtoms/ItemExclusions.h"
#include "TraceAtoms/TraceAtomBase.h"

class TraceItemAtoms {
public:
    TraceItemAtoms() : m_pCurrent(nullptr) {}

    // Fills the holder from the item's node; FALSE fails the whole rules load.
    BOOL LoadAtoms(const tinyxml2::XMLElement* node);
    void SetCallBack(ITraceMgrCallBack* callBack);
    // Every atom drops its traces, or those not in listed.
    void ClearTraces();
    void KeepTraces(const std::set<const CTraceData*>& listed);
    // Before the item's atoms scan: FALSE when its program is not on this machine (nothing is
    // to be scanned); otherwise its exclusions are made ready for the scan.
    BOOL BeginScan();

    std::vector<CTraceAtomPtr> m_vecAtom;      // document order
    std::wstring m_strItemName;
    std::wstring m_strExt;                     // text of <ext>, not read by the atoms
    CTraceAtomBase* volatile m_pCurrent;       // atom the manager runs now, no reference
    CItemDetection m_detection;                // <detect>: whether the program is there
    std::shared_ptr<CItemExclusions> m_pExclusions;  // <exclude>, shared with the atoms; or null
};

// Creates the atom for a type name ("file", "reg", ...); FALSE for an unknown name.
BOOL CreateTraceAtom(const std::wstring& typeName, CTraceAtomPtr* holder);
