// TraceAtomXml.cpp: CTraceAtomXml, the "xml" atom (see TraceAtomXml.h).
#include "TraceAtoms/TraceAtomXml.h"

#include <tinyxml2.h>

#include <new>

#include "UniqueHandle.h"
#include "TraceAtoms/AccessTimeKeeper.h"
#include "TraceAtoms/CountedTrace.h"
#include "TraceAtoms/ReplaceCopy.h"
#include "TraceAtoms/TraceText.h"
#include "WyTraceVocabulary.h"

namespace {

const size_t kMaxNodePathChars = 260;
const wchar_t kNodePosition[] = L"nodeposition";  // where the element stood; read by the clean
const DWORD kMaxDocumentBytes = 64u << 20;

std::string Narrow(const std::wstring& text, UINT codePage) {
    const int bytes = WideCharToMultiByte(codePage, 0, text.c_str(), -1, nullptr, 0, nullptr,
                                          nullptr);
    if (bytes <= 1) return std::string();
    std::string out(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(codePage, 0, text.c_str(), -1, &out[0], bytes, nullptr, nullptr);
    out.resize(static_cast<size_t>(bytes - 1));
    return out;
}

std::wstring Widen(const char* text, UINT codePage) {
    const int chars = MultiByteToWideChar(codePage, 0, text, -1, nullptr, 0);
    if (chars <= 1) return std::wstring();
    std::wstring out(static_cast<size_t>(chars), L'\0');
    MultiByteToWideChar(codePage, 0, text, -1, &out[0], chars);
    out.resize(static_cast<size_t>(chars - 1));
    return out;
}

std::vector<std::string> PathNames(const std::wstring& nodePath) {
    std::vector<std::string> names;
    size_t start = 0;
    while (start <= nodePath.size()) {
        size_t end = nodePath.find(L'/', start);
        if (end == std::wstring::npos) end = nodePath.size();
        if (end > start) names.push_back(Narrow(nodePath.substr(start, end - start), CP_THREAD_ACP));
        start = end + 1;
    }
    return names;
}

unsigned FollowingSiblings(const tinyxml2::XMLElement* element, const char* name) {
    unsigned count = 0;
    for (const tinyxml2::XMLElement* e = element->NextSiblingElement(name); e;
         e = e->NextSiblingElement(name))
        ++count;
    return count;
}

// The document as it would be written back.
std::string Print(const tinyxml2::XMLDocument& document) {
    tinyxml2::XMLPrinter printer(nullptr, true);
    document.Print(&printer);
    return std::string(printer.CStr(), static_cast<size_t>(printer.CStrSize() - 1));
}

// Loaded with entities left as written, so that character references, unknown entities and
// an internal DTD are written back unchanged. FALSE also when printing and parsing again would
// not give the same text: such a document cannot be written back faithfully.
BOOL LoadDocument(const std::wstring& path, tinyxml2::XMLDocument* document) {
    UniqueFile file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, 0, nullptr));
    LARGE_INTEGER size;
    if (!file || !GetFileSizeEx(file.get(), &size) || size.QuadPart > kMaxDocumentBytes)
        return FALSE;
    std::string bytes(static_cast<size_t>(size.QuadPart), '\0');
    DWORD read = 0;
    if (!bytes.empty() &&
        (!ReadFile(file.get(), &bytes[0], static_cast<DWORD>(bytes.size()), &read, nullptr) ||
         read != bytes.size()))
        return FALSE;
    if (document->Parse(bytes.data(), bytes.size()) != tinyxml2::XML_SUCCESS) return FALSE;
    const std::string printed = Print(*document);
    tinyxml2::XMLDocument again(false, tinyxml2::PRESERVE_WHITESPACE);
    return again.Parse(printed.data(), printed.size()) == tinyxml2::XML_SUCCESS &&
           Print(again) == printed;
}

// The element at the positions recorded by the scan, or null.
tinyxml2::XMLElement* ElementAt(tinyxml2::XMLDocument& document,
                                const std::vector<std::string>& names,
                                const std::wstring& position) {
    std::vector<unsigned> fromEnd;
    for (size_t start = 0; start < position.size();) {
        size_t end = position.find(L',', start);
        if (end == std::wstring::npos) end = position.size();
        fromEnd.push_back(static_cast<unsigned>(wcstoul(position.substr(start, end - start).c_str(),
                                                        nullptr, 10)));
        start = end + 1;
    }
    if (fromEnd.size() != names.size()) return nullptr;
    tinyxml2::XMLNode* parent = &document;
    tinyxml2::XMLElement* element = nullptr;
    for (size_t i = 0; i < names.size() && parent; ++i) {
        element = parent->LastChildElement(names[i].c_str());
        for (unsigned k = 0; element && k < fromEnd[i]; ++k)
            element = element->PreviousSiblingElement(names[i].c_str());
        parent = element;
    }
    return element;
}

}  // namespace

CTraceAtomXml::CTraceAtomXml() { m_nType = TRACE_XML; }

CTraceAtomXml::~CTraceAtomXml() {}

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

std::vector<CTraceAtomXml::FoundNode> CTraceAtomXml::FindNodesByPath(
    tinyxml2::XMLDocument& document, const std::wstring& nodePath) {
    std::vector<FoundNode> found;
    if (nodePath.empty() || nodePath.size() > kMaxNodePathChars) return found;
    const std::vector<std::string> names = PathNames(nodePath);
    if (names.empty()) return found;
    for (tinyxml2::XMLElement* e = document.FirstChildElement(names[0].c_str()); e;
         e = e->NextSiblingElement(names[0].c_str()))
        found.emplace_back(e, std::to_wstring(FollowingSiblings(e, names[0].c_str())));
    for (size_t i = 1; i < names.size(); ++i) {
        std::vector<FoundNode> next;
        for (const FoundNode& parent : found) {
            for (tinyxml2::XMLElement* e = parent.first->FirstChildElement(names[i].c_str()); e;
                 e = e->NextSiblingElement(names[i].c_str()))
                next.emplace_back(e, parent.second + L"," +
                                         std::to_wstring(FollowingSiblings(e, names[i].c_str())));
        }
        found.swap(next);
    }
    return found;
}

std::wstring CTraceAtomXml::ValueText(const char* value) const {
    return Widen(value, m_strEncoding == L"UTF-8" ? CP_UTF8 : CP_ACP);
}

void CTraceAtomXml::OnFileFound(const std::wstring& path, unsigned long long) {
    if (!m_pCallBack || !IsFileWanted(path)) return;
    try {
        const CAccessTimeKeeper keeper(path);  // reading is no use of the user's
        tinyxml2::XMLDocument document(false, tinyxml2::PRESERVE_WHITESPACE);
        if (!LoadDocument(path, &document)) return;
        const std::string attribute = Narrow(m_strAttribute, CP_THREAD_ACP);
        for (const FoundNode& node : FindNodesByPath(document, m_strNodePath)) {
            const char* value = node.first->Attribute(attribute.c_str());
            if (!value || !*value) break;
            MakeTrace(path, ValueText(value), node.second);
        }
    } catch (const std::bad_alloc&) {
        // No memory: the traces made so far stay.
    }
}

void CTraceAtomXml::MakeTrace(const std::wstring& path, const std::wstring& value,
                              const std::wstring& position) {
    CTraceData* trace = NewCountedTrace(m_nType, {{TraceField::kFilePath, path},
                                                  {TraceField::kNodePath, m_strNodePath},
                                                  {TraceField::kAttribute, m_strAttribute},
                                                  {TraceField::kValue, value},
                                                  {kNodePosition, position}});
    if (trace) AddTrace(trace);
}

BOOL CTraceAtomXml::CleanTrace(CTraceData* trace) {
    if (!trace) return FALSE;
    try {
        const std::wstring path = trace->m_mapString[TraceField::kFilePath];
        if (IsProgressDue()) SetProgress(path.c_str());
        tinyxml2::XMLDocument document(false, tinyxml2::PRESERVE_WHITESPACE);
        const std::string attribute =
            Narrow(trace->m_mapString[TraceField::kAttribute], CP_THREAD_ACP);
        tinyxml2::XMLElement* element =
            LoadDocument(path, &document)
                ? ElementAt(document, PathNames(trace->m_mapString[TraceField::kNodePath]),
                            trace->m_mapString[kNodePosition])
                : nullptr;
        const char* value = element ? element->Attribute(attribute.c_str()) : nullptr;
        // Only the element the trace was made from, and only while it still holds its value.
        if (value && *value && ValueText(value) == trace->m_mapString[TraceField::kValue] &&
            (m_strClean.empty() || m_strClean == L"node" || m_strClean == L"attribute")) {
            if (m_strClean == L"attribute") {
                element->SetAttribute(attribute.c_str(), "");
            } else {
                element->Parent()->DeleteChild(element);
            }
            CReplaceCopy copy(path, ExpectedFinalPath(path));
            if (copy.WriteNew(Print(document))) copy.Commit();
        }
    } catch (const std::bad_alloc&) {
        // No memory: the file is left as it was.
    }
    MarkCountedTraceCleaned(trace, &m_mapStat);
    return FALSE;
}
