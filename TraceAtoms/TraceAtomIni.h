// TraceAtomIni.h: CTraceAtomIni, the "ini" atom: whole sections ("initype" "app") or single
// keys of INI files found by the file walk. The document is read as the system's profile
// functions read it (CIniText); a clean takes out the lines of what was chosen and nothing else,
// once per document (CTraceAtomDocument).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "TraceAtoms/TraceAtomDocument.h"

class CIniText;

class CTraceAtomIni : public CTraceAtomDocument {
public:
    CTraceAtomIni();
    ~CTraceAtomIni() override;

    BOOL Parse(const std::wstring& itemName, const tinyxml2::XMLElement* atom) override;
    void OnFileFound(const std::wstring& path, unsigned long long size) override;

protected:
    void ScanDocument(const std::wstring& path, const std::string& bytes) override;
    BOOL PlanRemovals(const std::string& bytes, const std::vector<CTraceData*>& traces,
                      std::vector<Removal>* removals, std::vector<ByteRange>* ranges) override;
    // Key traces of one section; FALSE ends the handling of the file. twins: how many keys of
    // each text the file read so far.
    BOOL ScanSection(const std::wstring& path, const CIniText& ini, size_t header,
                     std::map<std::wstring, size_t>* twins);
    // occurrence: how many of the file's earlier traces of this kind read exactly the same.
    void MakeTrace(const std::wstring& path, const std::wstring& section,
                   const std::wstring& key, const std::wstring& text, size_t occurrence);

    std::wstring m_strIniType;  // "app": whole sections; anything else: keys
};
