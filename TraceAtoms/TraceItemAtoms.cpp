// TraceItemAtoms.cpp: the atoms of one item, and the factory that makes an atom for a type name.
#include "TraceAtoms/TraceItemAtoms.h"

#include <tinyxml2.h>

#include <new>

#include "TraceAtoms/TraceAotomIEHistoryUrl.h"
#include "TraceAtoms/TraceAtomChromium.h"
#include "TraceAtoms/TraceAtomClipbrd.h"
#include "TraceAtoms/TraceAtomFile.h"
#include "TraceAtoms/TraceAtomFirefox.h"
#include "TraceAtoms/TraceAtomIEAutoCompleteForm.h"
#include "TraceAtoms/TraceAtomIni.h"
#include "TraceAtoms/TraceAtomReg.h"
#include "TraceAtoms/TraceAtomSqlite.h"
#include "TraceAtoms/TraceAtomXml.h"
#include "TraceAtoms/TraceText.h"
#include "NoThrow.h"

namespace {

template <typename T>
CTraceAtomBase* MakeAtom() {
    return new (std::nothrow) T;
}

struct AtomKind {
    const wchar_t* name;  // the "type" attribute, compared exactly
    int nType;
    CTraceAtomBase* (*make)();
};

// Tried in this order; the first exact match wins.
const AtomKind kAtomKinds[] = {
    {L"file", TRACE_FILE, MakeAtom<CTraceAtomFile>},
    {L"reg", TRACE_REG, MakeAtom<CTraceAtomReg>},
    {L"clipbrd", TRACE_CLIPBRD, MakeAtom<CTraceAtomClipbrd>},
    {L"ieautocomplete", TRACE_IEAUTOCOMPLETE, MakeAtom<CTraceAtomIEAutoCompleteForm>},
    {L"ini", TRACE_INI, MakeAtom<CTraceAtomIni>},
    {L"sqlite", TRACE_SQLITE, MakeAtom<CTraceAtomSqlite>},
    {L"xml", TRACE_XML, MakeAtom<CTraceAtomXml>},
    {L"iehistoryurl", TRACE_IEHISTORYURL, MakeAtom<CTraceAotomIEHistoryUrl>},
    {L"chromium", TRACE_CHROMIUM, MakeAtom<CTraceAtomChromium>},
    {L"firefox", TRACE_FIREFOX, MakeAtom<CTraceAtomFirefox>},
};

// Makes, parses and keeps the atom of one <atom> element. FALSE fails the whole item; an atom
// whose own attributes do not parse is only left out.
BOOL LoadAtom(TraceItemAtoms& item, const tinyxml2::XMLElement* element) {
    const char* type = element->Attribute("type");
    std::wstring typeName;
    if (!type || !*type || !Utf8ToWide(type, &typeName)) return FALSE;
    CTraceAtomPtr atom;
    if (!CreateTraceAtom(typeName, &atom)) return FALSE;
    // A text that is not UTF-8 is a broken document, not a broken atom.
    if (!HasValidUtf8Attributes(element)) return FALSE;
    if (atom->Parse(item.m_strItemName, element)) item.m_vecAtom.push_back(atom);
    return TRUE;
}

// The item's <detect> and <exclude> children; its atoms share the exclusions.
void LoadItemChecks(TraceItemAtoms& item, const tinyxml2::XMLElement* node) {
    for (const tinyxml2::XMLElement* detect = node->FirstChildElement("detect"); detect;
         detect = detect->NextSiblingElement("detect"))
        item.m_detection.Add(detect);  // one that cannot be read is no place to look
    const tinyxml2::XMLElement* exclude = node->FirstChildElement("exclude");
    if (!exclude) return;
    item.m_pExclusions = std::make_shared<CItemExclusions>();
    for (; exclude; exclude = exclude->NextSiblingElement("exclude"))
        item.m_pExclusions->Add(exclude);  // a broken one makes the item offer nothing
    for (CTraceAtomPtr& atom : item.m_vecAtom) atom->m_pExclusions = item.m_pExclusions;
}

}  // namespace

BOOL TraceItemAtoms::LoadAtoms(const tinyxml2::XMLElement* node) {
    if (!node) return FALSE;
    return NoThrow(FALSE, [&]() -> BOOL {
        const char* name = node->Attribute("name");
        // The tree keys the item by this name too: one conversion for both, or a name outside
        // ASCII would find no atoms.
        if (!name || !*name || !Utf8ToWide(name, &m_strItemName)) return FALSE;
        const tinyxml2::XMLElement* ext = node->FirstChildElement("ext");
        const char* extText = ext ? ext->GetText() : nullptr;
        if (extText && *extText && !Utf8ToWide(extText, &m_strExt)) return FALSE;
        for (const tinyxml2::XMLElement* atom = node->FirstChildElement("atom"); atom;
             atom = atom->NextSiblingElement("atom")) {
            if (!LoadAtom(*this, atom)) return FALSE;
        }
        LoadItemChecks(*this, node);
        return TRUE;
    });
}

void TraceItemAtoms::SetCallBack(ITraceMgrCallBack* callBack) {
    for (CTraceAtomPtr& atom : m_vecAtom) atom->m_pCallBack = callBack;
}

void TraceItemAtoms::ClearTraces() {
    for (CTraceAtomPtr& atom : m_vecAtom)
        if (atom) atom->ClearTraces();
}

void TraceItemAtoms::KeepTraces(const std::set<const CTraceData*>& listed) {
    for (CTraceAtomPtr& atom : m_vecAtom)
        if (atom) atom->KeepTraces(listed);
}

BOOL TraceItemAtoms::BeginScan() {
    return NoThrow(FALSE, [this]() -> BOOL {
        if (!m_detection.IsPresent()) return FALSE;
        if (m_pExclusions) m_pExclusions->Prepare();
        return TRUE;
    });
}

BOOL CreateTraceAtom(const std::wstring& typeName, CTraceAtomPtr* holder) {
    if (!holder) return FALSE;
    for (const AtomKind& kind : kAtomKinds) {
        if (typeName != kind.name) continue;
        const bool made = NoThrow([&] {
            CTraceAtomBase* atom = kind.make();
            if (atom) atom->m_nType = kind.nType;
            *holder = CTraceAtomPtr(atom);
        });
        if (!made) holder->reset();  // a member could not be built; new already freed the object
        return *holder ? TRUE : FALSE;
    }
    holder->reset();
    return FALSE;
}
