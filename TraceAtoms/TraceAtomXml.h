// TraceAtomXml.h: CTraceAtomXml, the "xml" atom: elements at a node path of XML files found by
// the file walk that carry a given attribute. The scan reads the document with TinyXML; a clean
// finds the chosen elements again with CXmlLocator, which knows where each stands byte by byte,
// and takes out the element (or the attribute's value) and nothing else, once per document
// (CTraceAtomDocument). UTF-16 documents are read as UTF-8 and edited in their own encoding.
#pragma once

#include <string>
#include <vector>

#include "TraceAtoms/TraceAtomDocument.h"

namespace tinyxml2 {
class XMLDocument;
class XMLElement;
}  // namespace tinyxml2

class CTraceAtomXml : public CTraceAtomDocument {
public:
    CTraceAtomXml();
    ~CTraceAtomXml() override;

    BOOL Parse(const std::wstring& itemName, const tinyxml2::XMLElement* atom) override;
    void OnFileFound(const std::wstring& path, unsigned long long size) override;

    // The elements the path selects, in document order; every branch contributes.
    static std::vector<tinyxml2::XMLElement*> FindNodesByPath(tinyxml2::XMLDocument& document,
                                                             const std::wstring& nodePath);

protected:
    void ScanDocument(const std::wstring& path, const std::string& bytes) override;
    BOOL PlanRemovals(const std::string& bytes, const std::vector<CTraceData*>& traces,
                      std::vector<Removal>* removals, std::vector<ByteRange>* ranges) override;
    std::wstring ValueText(const char* value, bool utf8Document) const;
    void MakeTrace(const std::wstring& path, const std::wstring& value, size_t occurrence);

    std::wstring m_strNodePath;   // element names separated by "/"
    std::wstring m_strAttribute;  // the attribute that marks a trace
    std::wstring m_strEncoding;   // "UTF-8": attribute values are UTF-8; else ANSI
    std::wstring m_strClean;      // "node" or empty: remove; "attribute": empty it
};
