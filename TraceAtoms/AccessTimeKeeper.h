// AccessTimeKeeper.h: CAccessTimeKeeper, which keeps the engine's reading of a document (INI,
// XML, SQLite) from moving its last-access time: the time is read when the keeper is made and
// put back when it goes. The document itself is read through other handles (the profile
// functions', SQLite's), so telling the system not to update the time on one handle would not
// do (and Wine, which accepts the request, moves the time on a read through that handle all the
// same). Only the file the path names is touched, never one a link leads to.
#pragma once

#include <windows.h>

#include <string>

#include "UniqueHandle.h"

class CAccessTimeKeeper {
public:
    explicit CAccessTimeKeeper(const std::wstring& path);
    ~CAccessTimeKeeper();
    CAccessTimeKeeper(const CAccessTimeKeeper&) = delete;
    CAccessTimeKeeper& operator=(const CAccessTimeKeeper&) = delete;

private:
    UniqueFile m_file;         // the document as itself, to put its time back through
    LARGE_INTEGER m_accessed;  // its last-access time before the reading
};
