// KnownFolderNames.h: CKnownFolderNames, the folders a rule path names with "<?(folder)NAME>"
// (the table of base/KnownFolders.h), as the engine expands them: kept for a pass.
#pragma once

#include <windows.h>

#include <string>

class CKnownFolderNames {
public:
    // The folder's path, without a trailing "\" ("C:" for SystemDrive). FALSE, *path untouched,
    // for a name not in the table or a folder this system does not have (the 64-bit program
    // folders on a 32-bit system). Names are compared exactly.
    // Each folder is asked of the system once until Forget (a lookup costs ~0.4 ms under Wine,
    // and thousands of rules name the same few folders); the manager forgets them at the start
    // of every pass, so a folder the user moved is seen at the next scan.
    static BOOL Resolve(const std::wstring& name, std::wstring* path);
    static void Forget();
};
