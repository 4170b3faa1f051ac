// SqliteMemory.h: the memory methods the engine gives SQLite. Every block carries an 8-byte
// header with its size, so the process knows how many bytes SQLite holds; inside the suite's
// real-time-protection process, with the resource monitor switched on, that count is published
// in the registry ("ResInRTP_Sqllite") at most every five minutes.
#pragma once

#include <windows.h>

#include <string>

// One account of SQLite's memory; the process has one (CSqliteMemoryAccount::Process), tests
// make their own with their own clock, module and key.
class CSqliteMemoryAccount {
public:
    struct Environment {
        DWORD(WINAPI* tick)();       // milliseconds, as GetTickCount
        long long (*now)();          // seconds since 1970
        std::wstring strModulePath;  // the host executable's full path
        HKEY hRoot;                  // where "ResMon" is read and the count published
        std::wstring strKey;
    };

    explicit CSqliteMemoryAccount(const Environment& environment);
    CSqliteMemoryAccount(const CSqliteMemoryAccount&) = delete;
    CSqliteMemoryAccount& operator=(const CSqliteMemoryAccount&) = delete;

    // SQLite's methods; null on failure, nothing counted then.
    void* Allocate(int bytes);
    void Free(void* block);
    void* Reallocate(void* block, int bytes);
    int Size(void* block);

    // Bytes counted: every live block with its header.
    LONG Bytes() const { return m_nBytes; }

    static CSqliteMemoryAccount& Process();

private:
    void Count(LONG delta);
    bool IsSwitchOn();
    bool EvaluateSwitch();
    void Publish();
    // Milliseconds from the first counted change to the tick now.
    DWORD ElapsedAt(DWORD now) const;

    const Environment m_env;
    volatile LONG m_nBytes;        // changed only by interlocked addition
    volatile LONG m_dwFirstTick;   // tick of the first counted change, set once
    volatile DWORD m_dwLastWrite;  // elapsed milliseconds at the last publication
    volatile LONG m_nSwitch;       // 0 not evaluated, 1 being evaluated, 2 off, 3 on
};

namespace WySqliteMemory {

// Installs the process account's methods into SQLite once per process; the first call to make
// before any other SQLite call. Where SQLite was already in use SQLite keeps its own allocator
// (SQLITE_MISUSE, logged once). Returns the install's SQLite code.
int PrepareSqlite();

}  // namespace WySqliteMemory
