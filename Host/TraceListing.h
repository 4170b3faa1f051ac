// TraceListing.h: a listing of what a scan found, as the host stores it: the plan that "scan
// --save" writes for "clean --plan", and the last scan that every scan records for the indexes
// of "clean --keep ITEM:INDEX". Each trace is stored with its index in the scan's listing, its
// fields, its identity (TraceIdentity) and its size, so that a later run finds the same trace
// by what it is, never by its place in a listing, which moves between runs.
//
//   {"plan":2,"rules":"...","older_than":"7d","items":[{"name":"tempfiles","traces":[
//     {"index":0,"type":1,"typename":"file","fields":{"filepath":"C:\\...",...},
//      "identity":{"filesize":"1000","filetime":"01D9...","fileid":"..."},"size":1000}]}]}
#pragma once

#include <map>
#include <string>
#include <vector>

#include "HostJson.h"
#include "TraceIdentity.h"
#include "TraceResults.h"

namespace WyTraceListing {

struct ListedTrace {
    int index = -1;
    int type = 0;
    bool kept = false;                    // the keep list or a keep rule held it back
    std::wstring key;                     // WyTraceIdentity::Key
    WyTraceIdentity::Identity identity;
    std::wstring description;             // as the listing showed it
    std::wstring filePath;                // a file trace's path (its "filepath")
};

struct Listing {
    std::wstring rules;
    std::vector<std::wstring> items;                               // in the listing's order
    std::map<std::wstring, std::vector<ListedTrace>> traces;       // by item
};

// The "items" array of the results; withKept: the kept traces too (flagged), else without
// them; readFiles: file identities are read from the files where the engine left them out.
WyHostJson::Value ItemsJson(const std::vector<ItemResult>& results, bool withKept,
                            bool readFiles);
// Reads an "items" array into *listing; false for one that is not such an array.
bool ReadItems(const WyHostJson::Value* items, Listing* listing);

// The document at path; false with *error ("cannot read ...", "... is not a JSON document").
bool ReadDocument(const std::wstring& path, const wchar_t* what, WyHostJson::Value* document,
                  std::wstring* error);
// Writes the document beside path and moves it over: a link at path is replaced, never written
// through. false with *error.
bool WriteDocument(const std::wstring& path, const wchar_t* what,
                   const WyHostJson::Value& document, std::wstring* error);

}  // namespace WyTraceListing
