// HostFiles.h: the host's own files written whole: never through a link that stands at the
// name, and never half.
#pragma once

#include <string>

namespace WyHostFiles {

// Makes bytes the whole file at path: written beside it (path + ".new") and moved over it, so
// that a failed write leaves the old file whole, and a link at path is replaced, not written
// through. A leftover copy goes first, through a checked handle, and the copy is made only as
// a new name: a link in its place is neither written through nor deleted through. false with
// *why (what failed, without the path's role) on failure.
bool WriteFileReplacing(const std::wstring& path, const std::string& bytes, std::wstring* why);

}  // namespace WyHostFiles
