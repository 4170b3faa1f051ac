// KnownFolderNames.cpp: CKnownFolderNames, base/KnownFolders.h's lookups kept for a pass.
#include "TraceAtoms/KnownFolderNames.h"

#include <map>
#include <mutex>

#include "KnownFolders.h"

namespace {

// The answers since the last Forget, by name; a folder the system does not have is empty.
struct Answers {
    std::mutex lock;
    std::map<std::wstring, std::wstring> paths;
};
Answers& Cache() {
    static Answers answers;
    return answers;
}

}  // namespace

BOOL CKnownFolderNames::Resolve(const std::wstring& name, std::wstring* path) {
    if (!WyKnownFolders::Find(name)) return FALSE;
    Answers& cache = Cache();
    std::lock_guard<std::mutex> hold(cache.lock);
    auto known = cache.paths.find(name);
    if (known == cache.paths.end()) {
        std::wstring found;
        if (!WyKnownFolders::Lookup(name, &found)) found.clear();
        known = cache.paths.emplace(name, found).first;
    }
    if (known->second.empty()) return FALSE;
    *path = known->second;
    return TRUE;
}

void CKnownFolderNames::Forget() {
    Answers& cache = Cache();
    std::lock_guard<std::mutex> hold(cache.lock);
    cache.paths.clear();
}
