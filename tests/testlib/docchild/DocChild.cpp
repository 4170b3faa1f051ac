// DocChild.cpp: a host linked with the engine library that does part of a piece of work and
// then waits to be ended, as a crash would end it. It writes the marker file once it is there.
// Modes:
//   copy DOCUMENT MARKER        write a rewrite's copy of the document beside it, then wait
//   history DATABASE ROWS MARKER  add ROWS clean-history rows to the database, then wait
#include <windows.h>

#include <cstdlib>
#include <string>

#include "Common/WyTraceSqlite3Log.h"
#include "TraceAtoms/DocumentFile.h"
#include "TraceAtoms/ReplaceCopy.h"

namespace {

void Mark(const wchar_t* marker) {
    HANDLE file = CreateFileW(marker, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
}

int WaitToBeEnded() {
    Sleep(INFINITE);
    return 0;
}

int WriteCopy(const wchar_t* document, const wchar_t* marker) {
    CDocumentFile file;
    if (!file.Open(document)) return 2;
    std::string bytes;
    if (!file.ReadAll(&bytes, 1u << 30)) return 3;
    CReplaceCopy copy(file.FinalPath());
    if (!copy.Write(bytes + "; the rewrite\r\n", file)) return 4;
    Mark(marker);
    return WaitToBeEnded();
}

int AddRows(const wchar_t* database, long rows, const wchar_t* marker) {
    CWyTraceSqlite3Log log(database);
    for (long i = 0; i < rows; ++i) {
        if (!log.AddCleanRecord("File", L"C:\\child\\" + std::to_wstring(i), i)) return 5;
    }
    Mark(marker);
    return WaitToBeEnded();
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const std::wstring mode = argc > 1 ? argv[1] : L"";
    if (mode == L"copy" && argc == 4) return WriteCopy(argv[2], argv[3]);
    if (mode == L"history" && argc == 5)
        return AddRows(argv[2], wcstol(argv[3], nullptr, 10), argv[4]);
    return 1;
}
