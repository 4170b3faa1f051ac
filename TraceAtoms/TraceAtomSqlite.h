// TraceAtomSqlite.h: CTraceAtomSqlite, the "sqlite" atom: tables of SQLite databases found by the file walk.
#pragma once

#include "TraceAtoms/TraceAtomFile.h"

class CTraceAtomSqlite : public CTraceAtomFile {
public:
    CTraceAtomSqlite();
    ~CTraceAtomSqlite() override;

    BOOL Parse(const std::wstring& itemName, const tinyxml2::XMLElement* atom) override;
    BOOL CleanTrace(CTraceData* trace) override;
    void OnFileFound(const std::wstring& path, unsigned long long size) override;
};
