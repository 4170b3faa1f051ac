// TraceItemAtoms.cpp: the atoms of one item and the factory that makes them.
#include "TraceAtoms/TraceItemAtoms.h"

BOOL TraceItemAtoms::LoadAtoms(const tinyxml2::XMLElement*) { return FALSE; }
void TraceItemAtoms::SetCallBack(ITraceMgrCallBack* callBack) {
    for (auto& atom : m_vecAtom) atom->m_pCallBack = callBack;
}
BOOL CreateTraceAtom(const std::wstring&, CTraceAtomPtr* holder) {
    if (holder) holder->reset();
    return FALSE;
}
