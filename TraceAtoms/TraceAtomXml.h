// TraceAtomXml.h: CTraceAtomXml, the "xml" atom: elements at a node path of XML files found by
// the file walk that carry a given attribute. A clean removes the element its trace was made
// from, or empties that attribute, and writes the file back through a copy.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "TraceAtoms/TraceAtomFile.h"

namespace tinyxml2 {
class XMLDocument;
class XMLElement;
}  // namespace tinyxml2

class CTraceAtomXml : public CTraceAtomFile {
public:
    CTraceAtomXml();
    ~CTraceAtomXml() override;

    BOOL Parse(const std::wstring& itemName, const tinyxml2::XMLElement* atom) override;
    BOOL CleanTrace(CTraceData* trace) override;
    void OnFileFound(const std::wstring& path, unsigned long long size) override;

    // An element the path selects, with its position: for each name of the path, how many
    // siblings of that name follow it. Counted from the end, a position stays true while the
    // clean removes earlier elements of the same file.
    typedef std::pair<tinyxml2::XMLElement*, std::wstring> FoundNode;
    static std::vector<FoundNode> FindNodesByPath(tinyxml2::XMLDocument& document,
                                                  const std::wstring& nodePath);

protected:
    std::wstring ValueText(const char* value) const;
    void MakeTrace(const std::wstring& path, const std::wstring& value,
                   const std::wstring& position);

    std::wstring m_strNodePath;   // element names separated by "/"
    std::wstring m_strAttribute;  // the attribute that marks a trace
    std::wstring m_strEncoding;   // "UTF-8": attribute values are UTF-8; else ANSI
    std::wstring m_strClean;      // "node" or empty: remove; "attribute": empty it
};
