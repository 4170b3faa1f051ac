// WyTraceVocabulary.h: the words a host and the engine share when they talk about traces: the
// keys of a trace's text fields and counts, the root group's name, an item's check state and
// the statistic names. Hosts read traces by these keys, so they are part of what a trace means.
//
//   file            "filepath", "dirpath", "filename"                      "filecount", "filesize"
//   registry        "regpath", "regvalue" (whole: it may hold a NUL)       "regcount", "x64native"
//   INI             "filepath", "appname", "keyname", "initype", "string"  "tracecount"
//   SQLite table    "filepath", "tablename"                                "tracecount"
//   XML             "filepath", "nodepath", "attribute", "value"           "tracecount"
//   clipboard       "exist" ("true")                                       "tracecount"
//   browser forms   "exist"                                                "tracecount"
//   typed addresses "url", "valuename"                                     "tracecount"
//   visited pages   "url", "entryname"                                     "tracecount"
//   browser profile "profile", "datakind", "entry", "filepath" or "dirpath",
//                   "site" (history, cookies), "detail"        "tracecount", or "filecount"
//                                                              and "filesize" for its files
#pragma once

namespace TraceField {

// Text fields
constexpr wchar_t kFilePath[] = L"filepath";
constexpr wchar_t kDirPath[] = L"dirpath";
constexpr wchar_t kFileName[] = L"filename";
constexpr wchar_t kRegPath[] = L"regpath";
constexpr wchar_t kRegValue[] = L"regvalue";
constexpr wchar_t kAppName[] = L"appname";
constexpr wchar_t kKeyName[] = L"keyname";
constexpr wchar_t kIniType[] = L"initype";
constexpr wchar_t kString[] = L"string";
constexpr wchar_t kTableName[] = L"tablename";
constexpr wchar_t kNodePath[] = L"nodepath";
constexpr wchar_t kAttribute[] = L"attribute";
constexpr wchar_t kValue[] = L"value";
constexpr wchar_t kExist[] = L"exist";
constexpr wchar_t kUrl[] = L"url";
constexpr wchar_t kValueName[] = L"valuename";   // typed address: its value in the key
constexpr wchar_t kEntryName[] = L"entryname";   // visited page: its full cache entry name

// Traces of a browser profile: one site's history or cookies, one form field's entries, one
// download, or the files of one kind (cache, sessions, site storage) of one profile.
constexpr wchar_t kProfile[] = L"profile";    // the profile's folder
constexpr wchar_t kDataKind[] = L"datakind";  // "history", "downloads", "cookies", ...
constexpr wchar_t kSite[] = L"site";          // host of a history or cookie trace
// What the trace is of, as the clean history records it: a site as scheme and host, a field
// name, a downloaded file's name, or the folders of a kind.
constexpr wchar_t kEntry[] = L"entry";
constexpr wchar_t kDetail[] = L"detail";      // for people: "12 pages, 17 visits", ...
constexpr wchar_t kRecord[] = L"record";      // the browser's own id of a download

// What a scan saw of a trace, so that a clean (or a plan made from the scan) can tell that the
// trace is still the one the user chose; a clean leaves a trace whose place or identity moved.
constexpr wchar_t kScanPlace[] = L"scanplace";    // final path of its folder, document or key
                                                  // (a key: its name as the kernel gives it,
                                                  // "\REGISTRY\USER\S-1-5-...\Software\...")
constexpr wchar_t kFileTime[] = L"filetime";      // file: last-write FILETIME, 16 hex digits
constexpr wchar_t kFileId[] = L"fileid";          // file: "volume serial:file index", hex
constexpr wchar_t kDataHash[] = L"datahash";      // registry value: "type:hash of its data", the
                                                  // type in decimal, the data's 64-bit FNV-1a
                                                  // in 16 hex digits ("1:af63bd4c8601b7df");
                                                  // SQLite table: "rows:N:hash of its row ids"
constexpr wchar_t kLeftReason[] = L"leftreason";  // why a clean left it, as the user reads it
                                                  // ("changed since the scan"), or a word of
                                                  // TraceLeft for one no clean can remove

// Counts; the first four are the statistics the host shows.
constexpr wchar_t kFileCount[] = L"filecount";
constexpr wchar_t kFileSize[] = L"filesize";
constexpr wchar_t kRegCount[] = L"regcount";
constexpr wchar_t kTraceCount[] = L"tracecount";
constexpr wchar_t kX64Native[] = L"x64native";  // travels with the counts; read back on removal

// Counts of an item's totals that say what a scan did not offer, and why.
constexpr wchar_t kHeldBack[] = L"heldback";      // used around the previous run: not yet
constexpr wchar_t kPassedOver[] = L"passedover";  // on the skip list: an earlier clean failed
constexpr wchar_t kInUse[] = L"inuse";            // a document another program holds
constexpr wchar_t kAbsent[] = L"absent";          // 1: none of the item's detect places is there

// The four statistics of an item's totals, in the order hosts show them.
constexpr const wchar_t* kStatNames[] = {kFileCount, kFileSize, kRegCount, kTraceCount};

}  // namespace TraceField

// Words of "leftreason" (which otherwise holds why a clean left a trace, as the user reads it)
// for traces that no clean can remove: shown, never selected, and never removed, counted or
// recorded as removed.
namespace TraceLeft {
constexpr wchar_t kBadName[] = L"badname";  // a name Windows cannot use: no call reaches it
// The rule's folder is one a cleaner never walks; the text goes on after a colon with why
// ("refused:its folder is C:\ (TEMP)"). The trace stands for the atom, not for a file.
constexpr wchar_t kRefused[] = L"refused";
}  // namespace TraceLeft

// The name of the tree's root group; the first and last event of every pass carry it.
constexpr wchar_t kTraceRootName[] = L"root";

// What GetItemCheckState answers for an item.
enum TraceCheckState : int {
    kTraceUnchecked = 1,  // unknown item, or no selected trace
    kTraceMixed = 2,      // some traces selected, some not
    kTraceChecked = 3,    // every trace selected, or none left to choose
};
