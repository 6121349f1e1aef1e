#pragma once
// The benchmarks' other side: rows read straight through the sqlite3 C API into plain arrays.
#include "access/Model.h"

#include <sqlite3.h>

#include <string>
#include <vector>

namespace brut {

inline std::string texte(sqlite3_stmt* s, int i)
{
    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
    return t ? std::string(t, size_t(sqlite3_column_bytes(s, i))) : std::string();
}

// Every row of the statement, made by `ligne`; the integers are bound to ?1, ?2...
template <class T, class F, class... Entiers>
void lire(sqlite3* db, const std::string& sql, std::vector<T>& out, F ligne, Entiers... valeurs)
{
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr);
    int i = 0;
    (sqlite3_bind_int(s, ++i, valeurs), ...);
    while (sqlite3_step(s) == SQLITE_ROW)
        out.push_back(ligne(s));
    sqlite3_finalize(s);
}

// A view of the model as a subquery: on SQLite the program's views belong to its own connection.
inline std::string vue(const orm::Model& model, const char* entite)
{
    return "(" + model.entityOrThrow(QLatin1String(entite)).viewSql.toStdString() + ")";
}

} // namespace brut
