// TraceKinds.h: what the host knows of each kind of trace: its type's name, and how to tell
// after a clean whether the trace is really gone. The engine counts a failed removal as
// cleaned, so the host looks for itself where it can.
#pragma once

#include <windows.h>

#include <string>

#include "WyTraceClear.h"

namespace WyTraceKinds {

// "file", "reg", "ini", ... for a type code; "type N" for one the host does not know.
std::wstring TypeName(int type);

enum class Presence { kGone, kStillThere, kUnknown };
struct DiskCheck {
    Presence presence = Presence::kUnknown;
    std::wstring reason;  // for kStillThere: "in use", "access denied", ...
};
// Looks for a trace the engine has just cleaned. Kinds with no check give kUnknown.
DiskCheck CheckCleaned(const CTraceData& trace);
// Why a file that should be gone is not ("in use", "read-only", ...): asked the way a deletion
// would ask. attributes: as a listing or lookup gave them.
std::wstring WhyFileStays(const std::wstring& path, DWORD attributes);

}  // namespace WyTraceKinds
