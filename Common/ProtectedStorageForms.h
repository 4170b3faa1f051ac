// ProtectedStorageForms.h: the browser's saved form entries in the current user's Protected
// Storage keys: whether they exist, and removing them. Never throws.
#pragma once

#include <windows.h>

// The store's keys are open to the system only; their owner (the user) may change that. The
// routine walks down to the store's key, "Data" and the form-data tree name by name, each key
// opened as itself, and opens each to the user; then with scanOnly it sets *exists to whether
// the form-data key is there, else deletes that key with everything below it through Data's
// handle (a link key itself, never its target). A link key above the store's key counts as no
// store; the store's key or Data being a link key ends the walk there: only that link's own DACL
// is changed, and nothing is found or deleted. Every DACL it replaced is put back on the keys
// that remain, whichever step failed. TRUE on a system that has no such store, and when the
// routine ran; FALSE when the user's SID or the store's key could not be had.
BOOL CleanProtectedStorageForms(BOOL scanOnly, BOOL* exists);
