// LevelDbLog.h: CLevelDbLog, the removal of some keys from a LevelDB database that a browser
// keeps (its shared_proto_db, from which it brings back the downloads its History no longer
// lists). In the logs the database replays when it opens next, each write of a value of such a
// key becomes a deletion of it (same place in its batch, same sequence number, the value's bytes
// gone), each log rewritten whole through a copy; and, as LevelDB removes a key itself, one
// write batch of their deletions, numbered after every write the database holds, is appended to
// the current log, for the copies its tables may hold.
//
// Contract: nothing throws. The database's LOCK file is held, unshared, from Open until the
// object goes, so that the browser cannot open it meanwhile (and a browser that has it open
// makes Open answer kInUse). Every file is opened as itself and must be placed by the system
// below the folder where the scan saw it; nothing else is written.
#pragma once

#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "UniqueHandle.h"

class CLevelDbLog {
public:
    enum class Result { kOk, kMissing, kInUse, kElsewhere, kFailed };

    CLevelDbLog() = default;
    CLevelDbLog(const CLevelDbLog&) = delete;
    CLevelDbLog& operator=(const CLevelDbLog&) = delete;

    // folder: the database's folder as listed; final: where the system must place it.
    // kMissing when there is no database there.
    Result Open(const std::wstring& folder, const std::wstring& final);
    // The keys the logs hold a value of (not removed again in them).
    std::vector<std::string> LoggedKeys() const;
    // Removes the keys from the logs and appends their deletions; nothing for no key.
    Result Delete(const std::vector<std::string>& keys);

    // LevelDB's checksum of a record (CRC-32C, masked as its logs store it).
    static unsigned MaskedCrc(const std::string& bytes);
    // The log records of a log file's bytes, fragments joined; a damaged tail ends them.
    static std::vector<std::string> Records(const std::string& bytes);
    // The bytes that append one record to a log of size bytes: padding, then its fragments.
    static std::string AppendBytes(unsigned long long size, const std::string& record);

private:
    bool ReadManifest();
    bool ReadLogs();
    // Reads a file below the folder, opened as itself; false when it is a link or unreadable.
    bool ReadFile(const std::wstring& name, std::string* bytes) const;
    // One log rewritten: the keys' values made deletions, and after its records extra ones.
    Result RewriteLog(const std::wstring& name, const std::vector<std::string>& keys,
                      const std::string& extra);

    std::wstring m_strFolder;
    std::wstring m_strFinal;
    UniqueFile m_lock;                       // the database's LOCK, held unshared
    unsigned long long m_nLastSequence = 0;  // the highest sequence number of any write
    unsigned long long m_nLogNumber = 0;     // logs from this number on are replayed
    std::vector<std::wstring> m_vecLogs;     // the logs replayed, oldest first
    std::wstring m_strCurrentLog;            // the newest of them, where deletions go
    std::map<std::string, bool> m_mapKeys;   // key to "holds a value" after the logs
};
