// ProtectedStorageForms.h: the browser's saved form entries in the current user's Protected
// Storage keys: whether they exist, and removing them. Never throws.
#pragma once

#include <windows.h>

// The store's keys are open to the system only; their owner (the user) may change that. The
// routine opens the store's key, "Data" and the form-data tree to the user, then with scanOnly
// sets *exists to whether the form-data key is there, else deletes that key with everything
// below it (a link key itself, never its target). Every DACL it replaced is put back on the keys
// that remain, whichever step failed. TRUE on a system that has no such store, and when the
// routine ran; FALSE when the user's SID or the store's key could not be had.
BOOL CleanProtectedStorageForms(BOOL scanOnly, BOOL* exists);
