// TraceIdentity.h: how the host tells one trace from another across runs. A trace is named by
// its key (its item, its type and the text fields that say where it is: a file's path, a
// registry value's key and name, an INI entry's section and key, ...) and is the same trace
// only while its identity holds: for a file its size, last-write time and file id; for a
// registry value the hash of its type and data; for an INI or XML entry its value; and the
// place the scan saw (the final path of its folder, document or key). The engine fills these
// fields where it can; for a file whose fields it left empty the host reads them itself.
#pragma once

#include <map>
#include <string>

#include "WyTraceClear.h"

namespace WyTraceIdentity {

// Field name to value; the names are the vocabulary's, and "filesize" for a file's size.
typedef std::map<std::wstring, std::wstring> Identity;

// What names the trace: stable while it stays where it is.
std::wstring Key(const std::wstring& item, const CTraceData& trace);
// The trace's identity; readFiles: a file trace lacking its time or id has it read from the
// file (opened as itself, never through a link) when it can be.
Identity Of(const CTraceData& trace, bool readFiles);
// Whether fresh is still the trace planned was: every field planned holds is there, the same.
bool Holds(const Identity& planned, const Identity& fresh);
// A file's last-write time (16 hex digits) and id ("volume serial:file index", hex), read
// through a handle of the file itself; false when it cannot be opened as itself.
bool ReadFileIdentity(const std::wstring& path, std::wstring* fileTime, std::wstring* fileId);

}  // namespace WyTraceIdentity
