// TraceAtomBrowserSql.cpp: the profile atoms' database cleans: the databases of one clean begun
// together, and the SQL steps both families use to find a site's rows.
#include "TraceAtoms/TraceAtomBrowser.h"

#include <map>
#include <new>
#include <string>

#include "FinalPath.h"
#include "TraceAtoms/BrowserSite.h"
#include "WyTraceVocabulary.h"

namespace {

using Result = CBrowserDatabase::Result;

std::wstring FolderOf(const std::wstring& path) {
    const size_t slash = path.find_last_of(L'\\');
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

}  // namespace

Result CTraceAtomBrowser::BeginAll(const Chosen& chosen,
                                   std::initializer_list<const wchar_t*> besides,
                                   std::vector<Opened>* opened) {
    const std::wstring folder = FolderOf(chosen.strPlace);
    const std::wstring final = FolderOf(chosen.strFinal);
    std::vector<std::pair<std::wstring, std::wstring>> places = {{chosen.strPlace, chosen.strFinal}};
    for (const wchar_t* name : besides) places.emplace_back(Child(folder, name), Child(final, name));
    for (size_t i = 0; i < places.size(); ++i) {
        Opened one;
        one.strName = places[i].first.substr(places[i].first.find_last_of(L'\\') + 1);
        one.db.reset(new CBrowserDatabase);
        Result result = OpenToChange(*one.db, places[i].first, places[i].second);
        if (result == Result::kMissing && i > 0) continue;  // the browser had no need of it yet
        if (result == Result::kOk) result = one.db->Begin();
        if (result != Result::kOk) {
            for (Opened& done : *opened) done.db->Rollback();
            opened->clear();
            return result;
        }
        opened->push_back(std::move(one));
    }
    return Result::kOk;
}

Result CTraceAtomBrowser::CommitAll(std::vector<Opened>& opened) {
    Result first = Result::kOk;
    for (Opened& one : opened) {
        if (first != Result::kOk) {
            one.db->Rollback();
            continue;
        }
        first = one.db->Commit();
    }
    return first;
}

CBrowserDatabase* CTraceAtomBrowser::Find(std::vector<Opened>& opened, const wchar_t* name) {
    for (Opened& one : opened) {
        if (WyFinalPath::IsSame(one.strName, name)) return one.db.get();
    }
    return nullptr;
}

void CTraceAtomBrowser::Conclude(Chosen& chosen, Result result) {
    if (result == Result::kOk || result == Result::kMissing) {
        for (CTraceData* trace : chosen.traces) MarkRemoved(trace);  // gone is removed
        return;
    }
    if (result == Result::kFailed) AddToSkipList(chosen.strPlace);  // not offered again
    MarkAllLeft(chosen, ReasonOf(result));
}

bool CTraceAtomBrowser::RunIf(CBrowserDatabase& db, std::initializer_list<const char*> tables,
                              const char* sql) {
    for (const char* table : tables) {
        if (!db.HasTable(table)) return true;
    }
    return db.Exec(sql);
}

bool CTraceAtomBrowser::MakeIdTable(CBrowserDatabase& db, const char* table) {
    const std::string create =
        std::string("CREATE TEMP TABLE IF NOT EXISTS ") + table + "(id INTEGER PRIMARY KEY)";
    const std::string empty = std::string("DELETE FROM temp.") + table;
    return db.Exec(create.c_str()) && db.Exec(empty.c_str());
}

bool CTraceAtomBrowser::CollectWhere(CBrowserDatabase& db, const char* idTable, const char* from,
                                     const char* select,
                                     const std::function<bool(const std::wstring&)>& wanted) {
    if (!db.HasTable(from)) return true;
    CBrowserStatement rows(db, select);
    const std::string insert = std::string("INSERT OR IGNORE INTO temp.") + idTable + " VALUES(?1)";
    CBrowserStatement add(db, insert.c_str());
    if (!rows.Ok() || !add.Ok()) return false;
    const int columns = rows.ColumnCount();
    while (rows.Step()) {
        for (int column = 1; column < columns; ++column) {
            if (!wanted(rows.Text(column))) continue;
            add.Reset();
            if (!add.Bind(1, rows.Int(0)).Run()) return false;
            break;
        }
    }
    return !rows.Failed();
}

bool CTraceAtomBrowser::CollectBySite(CBrowserDatabase& db, const char* idTable, const char* from,
                                      const char* select, const SiteSet& sites,
                                      std::wstring (*siteOf)(const std::wstring& text)) {
    return CollectWhere(db, idTable, from, select,
                        [&](const std::wstring& text) { return sites.count(siteOf(text)) != 0; });
}

bool CTraceAtomBrowser::RemoveRowsOfSites(CBrowserDatabase& db, const char* table,
                                          const char* columns,
                                          std::wstring (*siteOf)(const std::wstring&),
                                          const SiteSet& sites, bool whole) {
    if (!db.HasTable(table)) return true;
    const std::string name = std::string("\"") + table + "\"";
    if (whole) return db.Exec(("DELETE FROM " + name).c_str());
    const std::string select = std::string("SELECT rowid, ") + columns + " FROM " + name;
    const std::string remove = "DELETE FROM " + name + " WHERE rowid IN (SELECT id FROM temp.wy_rows)";
    return MakeIdTable(db, "wy_rows") &&
           CollectBySite(db, "wy_rows", table, select.c_str(), sites, siteOf) &&
           db.Exec(remove.c_str());
}

Result CTraceAtomBrowser::FinishAll(std::vector<Opened>& opened, bool ok) {
    if (ok) return CommitAll(opened);
    for (Opened& one : opened) one.db->Rollback();
    return Result::kFailed;
}

void CTraceAtomBrowser::ScanCookieTable(const Profile& profile, const std::wstring& path,
                                        const char* table, const char* hostColumn) {
    CBrowserDatabase db;
    if (!OpenProfileDatabase(profile, path, db) || !db.HasColumns(table, {hostColumn})) return;
    const std::string sql = std::string("SELECT ") + hostColumn + ", count(*) FROM " + table +
                            " GROUP BY " + hostColumn;
    CBrowserStatement rows(db, sql.c_str());
    std::map<std::wstring, unsigned long long> sites;
    while (rows.Step()) sites[WyBrowserSite::OfCookieHost(rows.Text(0))] += rows.Int(1);
    if (rows.Failed()) return;  // read only in part: nothing is offered that might be less
    for (const auto& site : sites) {
        CTraceData* trace = NewTrace(profile.strFolder, path, db.FinalPath(), site.first,
                                     Counted(site.second, L"cookie", L"cookies"));
        if (!trace) continue;
        CTraceDataPtr held(trace);
        trace->m_mapString[TraceField::kSite] = site.first;
        AddTrace(trace);
    }
}

void CTraceAtomBrowser::CleanCookieTable(Chosen& chosen, const char* table, const char* hostColumn) {
    std::vector<Opened> opened;
    Result result = BeginAll(chosen, {}, &opened);
    if (result == Result::kOk) {
        result = FinishAll(opened, RemoveRowsOfSites(*opened[0].db, table, hostColumn,
                                                     WyBrowserSite::OfCookieHost, SitesOf(chosen),
                                                     false));
    }
    Conclude(chosen, result);
}

CTraceAtomBrowser::SiteSet CTraceAtomBrowser::SitesOf(const Chosen& chosen) {
    SiteSet sites;
    for (const CTraceData* trace : chosen.traces) {
        auto site = trace->m_mapString.find(TraceField::kSite);
        if (site != trace->m_mapString.end()) sites.insert(site->second);
    }
    return sites;
}
