// TraceAtomXml.cpp: CTraceAtomXml, the "xml" atom (see TraceAtomXml.h).
#include "TraceAtoms/TraceAtomXml.h"

#include <tinyxml2.h>

#include <map>
#include <unordered_map>
#include <new>
#include <utility>

#include "TraceAtoms/CountedTrace.h"
#include "TraceAtoms/TraceText.h"
#include "TraceAtoms/XmlLocator.h"
#include "WyTraceVocabulary.h"

namespace {

const size_t kMaxNodePathChars = 260;
// How many earlier traces of the file hold the same value: tells twins apart for the clean.
const wchar_t kOccurrence[] = L"occurrence";

// The first call measures with the terminating null included, so "ab" gives 3 and the result is
// cut back to 2 bytes. A count of 1 is an empty text and 0 a failed conversion; both come back as
// an empty string.
std::string Narrow(const std::wstring& text, UINT codePage) {
    const int bytes = WideCharToMultiByte(codePage, 0, text.c_str(), -1, nullptr, 0, nullptr,
                                          nullptr);
    if (bytes <= 1) return std::string();
    std::string out(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(codePage, 0, text.c_str(), -1, &out[0], bytes, nullptr, nullptr);
    out.resize(static_cast<size_t>(bytes - 1));
    return out;
}

// Bytes to UTF-16 in one call: no more characters than bytes come of them.
std::wstring WidenBytes(const std::string& text, UINT codePage) {
    std::wstring out(text.size(), L'\0');
    const int chars = text.empty() ? 0
                                   : MultiByteToWideChar(codePage, 0, text.data(),
                                                         static_cast<int>(text.size()), &out[0],
                                                         static_cast<int>(out.size()));
    out.resize(chars > 0 ? static_cast<size_t>(chars) : 0);
    return out;
}

// A text field of the trace; empty when absent.
const std::wstring& TextOf(const CTraceData& trace, const std::wstring& key) {
    static const std::wstring kEmpty;
    auto found = trace.m_mapString.find(key);
    return found == trace.m_mapString.end() ? kEmpty : found->second;
}

// Mirrors Narrow in the other direction: the length includes the terminator, and an empty text and
// a failed conversion both give an empty string.
std::wstring Widen(const char* text, UINT codePage) {
    const int chars = MultiByteToWideChar(codePage, 0, text, -1, nullptr, 0);
    if (chars <= 1) return std::wstring();
    std::wstring out(static_cast<size_t>(chars), L'\0');
    MultiByteToWideChar(codePage, 0, text, -1, &out[0], chars);
    out.resize(static_cast<size_t>(chars - 1));
    return out;
}

// The path's element names; none for a path that selects nothing.
std::vector<std::string> PathNames(const std::wstring& nodePath) {
    std::vector<std::string> names;
    if (nodePath.empty() || nodePath.size() > kMaxNodePathChars) return names;
    size_t start = 0;
    while (start <= nodePath.size()) {
        size_t end = nodePath.find(L'/', start);
        if (end == std::wstring::npos) end = nodePath.size();
        if (end > start)
            names.push_back(Narrow(nodePath.substr(start, end - start), CP_THREAD_ACP));
        start = end + 1;
    }
    return names;
}

// The text TinyXML and the locator read: a UTF-16 document as UTF-8, any other as it stands.
class XmlText {
public:
    explicit XmlText(const std::string& bytes) : m_bytes(bytes) {
        const DocumentEncoding encoding = DetectEncoding(bytes, true);
        m_bUtf16 = Utf16ToUtf8View(bytes, encoding, &m_view);
    }
    const std::string& Text() const { return m_bUtf16 ? m_view.text : m_bytes; }
    bool IsUtf16() const { return m_bUtf16; }
    // A range of the text as the document's bytes.
    ByteRange InDocument(size_t begin, size_t end) const {
        if (!m_bUtf16) return ByteRange{begin, end};
        return ByteRange{m_view.origin[begin], m_view.origin[end]};
    }

private:
    const std::string& m_bytes;
    Utf8View m_view;
    bool m_bUtf16 = false;
};

// The elements of the locator that the path selects, as FindNodesByPath selects TinyXML's.
std::vector<size_t> SelectSpans(const CXmlLocator& xml, const std::vector<std::string>& names) {
    std::vector<size_t> found;
    if (names.empty()) return found;
    const std::vector<XmlElementSpan>& elements = xml.Elements();
    for (size_t top : xml.TopElements())
        if (elements[top].name == names[0]) found.push_back(top);
    for (size_t i = 1; i < names.size(); ++i) {
        std::vector<size_t> next;
        for (size_t parent : found)
            for (size_t child : elements[parent].children)
                if (elements[child].name == names[i]) next.push_back(child);
        found.swap(next);
    }
    return found;
}

}  // namespace

CTraceAtomXml::CTraceAtomXml() { m_nType = TRACE_XML; }

CTraceAtomXml::~CTraceAtomXml() {}

// The node path and the attribute are required; encoding and clean may be absent or empty. Their
// values are stored unchecked: an unknown clean mode is accepted here, and CleanTrace then leaves
// the file alone.
BOOL CTraceAtomXml::Parse(const std::wstring& itemName, const tinyxml2::XMLElement* atom) {
    if (!CTraceAtomFile::Parse(itemName, atom)) return FALSE;
    const char* nodePath = atom->Attribute("nodepath");
    const char* attribute = atom->Attribute("attribute");
    if (!nodePath || !*nodePath || !Utf8ToWide(nodePath, &m_strNodePath)) return FALSE;
    if (!attribute || !*attribute || !Utf8ToWide(attribute, &m_strAttribute)) return FALSE;
    const char* encoding = atom->Attribute("encoding");
    if (encoding && *encoding && !Utf8ToWide(encoding, &m_strEncoding)) return FALSE;
    const char* clean = atom->Attribute("clean");
    return !clean || !*clean || Utf8ToWide(clean, &m_strClean);
}

std::vector<tinyxml2::XMLElement*> CTraceAtomXml::FindNodesByPath(tinyxml2::XMLDocument& document,
                                                                 const std::wstring& nodePath) {
    std::vector<tinyxml2::XMLElement*> found;
    const std::vector<std::string> names = PathNames(nodePath);
    if (names.empty()) return found;
    for (tinyxml2::XMLElement* e = document.FirstChildElement(names[0].c_str()); e;
         e = e->NextSiblingElement(names[0].c_str()))
        found.push_back(e);
    for (size_t i = 1; i < names.size(); ++i) {
        std::vector<tinyxml2::XMLElement*> next;
        for (tinyxml2::XMLElement* parent : found) {
            for (tinyxml2::XMLElement* e = parent->FirstChildElement(names[i].c_str()); e;
                 e = e->NextSiblingElement(names[i].c_str()))
                next.push_back(e);
        }
        found.swap(next);
    }
    return found;
}

std::wstring CTraceAtomXml::ValueText(const char* value, bool utf16Document) const {
    // A UTF-16 document is read as UTF-8, whatever the rule says of its values.
    const bool utf8 = utf16Document || m_strEncoding == L"UTF-8";
    return Widen(value, utf8 ? CP_UTF8 : CP_ACP);
}

void CTraceAtomXml::OnFileFound(const std::wstring& path, unsigned long long) {
    // Asked before the read: the test looks at the file's access time.
    if (!m_pCallBack || !IsFileWanted(path)) return;
    try {
        ReadDocument(path);
    } catch (const std::bad_alloc&) {
        // No memory: the traces made so far stay.
    }
}

void CTraceAtomXml::ScanDocument(const std::wstring& path, const std::string& bytes) {
    const XmlText text(bytes);
    // Entities are left as written, as the clean finds them again.
    tinyxml2::XMLDocument document(false, tinyxml2::PRESERVE_WHITESPACE);
    if (document.Parse(text.Text().data(), text.Text().size()) != tinyxml2::XML_SUCCESS) return;
    const std::string attribute = Narrow(m_strAttribute, CP_THREAD_ACP);
    std::map<std::wstring, size_t> twins;
    for (tinyxml2::XMLElement* element : FindNodesByPath(document, m_strNodePath)) {
        const char* value = element->Attribute(attribute.c_str());
        if (!value || !*value) break;  // later elements of the file are not looked at
        const std::wstring shown = ValueText(value, text.IsUtf16());
        MakeTrace(path, shown, twins[shown]++);
    }
}

void CTraceAtomXml::MakeTrace(const std::wstring& path, const std::wstring& value,
                              size_t occurrence) {
    AddDocumentTrace(NewCountedTrace(m_nType, {{TraceField::kFilePath, path},
                                               {TraceField::kNodePath, m_strNodePath},
                                               {TraceField::kAttribute, m_strAttribute},
                                               {TraceField::kValue, value},
                                               {kOccurrence, std::to_wstring(occurrence)}}));
}

BOOL CTraceAtomXml::PlanRemovals(const std::string& bytes, const std::vector<CTraceData*>& traces,
                                 std::vector<Removal>* removals, std::vector<ByteRange>* ranges) {
    static const std::wstring kNodePathKey = TraceField::kNodePath;
    static const std::wstring kAttributeKey = TraceField::kAttribute;
    static const std::wstring kValueKey = TraceField::kValue;
    static const std::wstring kOccurrenceKey = kOccurrence;
    const XmlText text(bytes);
    CXmlLocator xml;
    if (!xml.Parse(text.Text())) return FALSE;
    const bool removeNode = m_strClean.empty() || m_strClean == L"node";
    const bool emptyValue = m_strClean == L"attribute";
    const UINT codePage = text.IsUtf16() || m_strEncoding == L"UTF-8" ? CP_UTF8 : CP_ACP;
    // The elements a path and attribute offer, as the scan offered them (up to the first
    // element without the attribute), by value, in order: a trace's occurrence indexes them.
    typedef std::vector<std::pair<size_t, const XmlAttributeSpan*>> Twins;
    typedef std::unordered_map<std::wstring, Twins> Offered;
    std::map<std::pair<std::wstring, std::wstring>, Offered> byPath;
    std::string value;
    Offered* last = nullptr;  // the traces of an atom share their path and attribute
    const std::wstring* lastPath = nullptr;
    const std::wstring* lastAttribute = nullptr;
    for (CTraceData* trace : traces) {
        const std::wstring& nodePath = TextOf(*trace, kNodePathKey);
        const std::wstring& attributeName = TextOf(*trace, kAttributeKey);
        const bool same = last && *lastPath == nodePath && *lastAttribute == attributeName;
        auto made = same ? std::make_pair(byPath.end(), false)
                         : byPath.emplace(std::make_pair(nodePath, attributeName), Offered());
        if (!same) last = &made.first->second;
        lastPath = &nodePath;
        lastAttribute = &attributeName;
        Offered& offered = *last;
        if (made.second) {
            const std::string attribute = Narrow(attributeName, CP_THREAD_ACP);
            for (size_t element : SelectSpans(xml, PathNames(nodePath))) {
                const XmlAttributeSpan* span = nullptr;
                if (!xml.AttributeValue(element, attribute, &value, &span) || value.empty()) break;
                offered[WidenBytes(value, codePage)].emplace_back(element, span);
            }
        }
        const std::wstring& occurrenceText = TextOf(*trace, kOccurrenceKey);
        const size_t occurrence = wcstoul(occurrenceText.c_str(), nullptr, 10);
        auto twins = offered.find(TextOf(*trace, kValueKey));
        if (occurrenceText.empty() || twins == offered.end() ||
            occurrence >= twins->second.size()) {
            removals->push_back(Removal::kGone);  // the value is not there any more
            continue;
        }
        const std::pair<size_t, const XmlAttributeSpan*>& found = twins->second[occurrence];
        if (removeNode) {
            removals->push_back(Removal::kTakeOut);
            const ByteRange range = xml.ElementRange(found.first);
            ranges->push_back(text.InDocument(range.begin, range.end));
        } else if (emptyValue) {
            removals->push_back(Removal::kTakeOut);
            ranges->push_back(text.InDocument(found.second->valueBegin, found.second->valueEnd));
        } else {
            removals->push_back(Removal::kLeave);  // the rule changes nothing
        }
    }
    return TRUE;
}
