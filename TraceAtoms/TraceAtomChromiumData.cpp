// TraceAtomChromiumData.cpp: the "chromium" atom's form entries (per field name).
#include "TraceAtoms/TraceAtomChromium.h"

#include <map>
#include <new>

#include "WyTraceVocabulary.h"

namespace {

using Result = CBrowserDatabase::Result;

// The form entries' tables and the column naming their field.
const char* const kFormTables[][2] = {{"autofill", "name"}, {"autocomplete", "name"}};

}  // namespace

void CTraceAtomChromium::ScanFormData(const Profile& profile) {
    const std::wstring path = Child(profile.strFolder, L"Web Data");
    CBrowserDatabase db;
    if (!OpenProfileDatabase(profile, path, db)) return;
    std::map<std::wstring, unsigned long long> fields;
    for (const auto& table : kFormTables) {
        if (!db.HasColumns(table[0], {table[1]})) continue;
        const std::string sql = std::string("SELECT ") + table[1] + ", count(*) FROM " + table[0] +
                                " GROUP BY " + table[1];
        CBrowserStatement rows(db, sql.c_str());
        while (rows.Step()) fields[rows.Text(0)] += rows.Int(1);
        if (rows.Failed()) return;
    }
    for (const auto& field : fields) {
        CTraceData* trace = NewTrace(profile.strFolder, path, db.FinalPath(), field.first,
                                     Counted(field.second, L"entry", L"entries"));
        if (trace) AddTrace(trace);
    }
}

void CTraceAtomChromium::CleanFormData(Chosen& chosen) {
    std::vector<Opened> opened;
    Result result = BeginAll(chosen, {}, &opened);
    if (result == Result::kOk) {
        CBrowserDatabase& db = *opened[0].db;
        bool ok = true;
        for (const auto& table : kFormTables) {
            if (!db.HasColumns(table[0], {table[1]})) continue;
            const std::string sql =
                std::string("DELETE FROM ") + table[0] + " WHERE " + table[1] + "=?1";
            CBrowserStatement remove(db, sql.c_str());
            for (CTraceData* trace : chosen.traces) {
                remove.Reset();
                ok = ok && remove.Bind(1, trace->m_mapString[TraceField::kEntry]).Run();
            }
        }
        result = FinishAll(opened, ok);
    }
    Conclude(chosen, result);
}
