/*
 * Runs SQL text against an SQLite database file. runSqlFiles reads every named file whole before
 * touching the database, so an unreadable file fails without opening it. It then hands the texts
 * to runSqlScripts, which opens the database once and executes them in the given order. Both
 * report through the caller's error string.
 */
#include "sqlscript.h"

#include <sqlite3.h>

#include <fstream>
#include <sstream>

bool runSqlScripts(const std::string& dbPath, const std::vector<std::string>& scripts, std::string& error)
{
    sqlite3* db = nullptr;
    // A failed open can still hand back a handle; its message is used when there is one, and the
    // handle is closed either way.
    if (sqlite3_open(dbPath.c_str(), &db) != SQLITE_OK) {
        error = db ? sqlite3_errmsg(db) : "cannot open " + dbPath;
        sqlite3_close(db);
        return false;
    }
    bool ok = true;
    for (const std::string& sql : scripts) {
        char* message = nullptr;
        // The first script that fails stops the loop, so later scripts never run against a
        // half-built database.
        if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
            error = message ? message : "sqlite3_exec failed";
            sqlite3_free(message);
            ok = false;
            break;
        }
    }
    sqlite3_close(db);
    return ok;
}

bool runSqlFiles(const std::string& dbPath, const std::vector<std::string>& files, std::string& error)
{
    std::vector<std::string> scripts;
    for (const std::string& file : files) {
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            error = "cannot read " + file;
            return false;
        }
        std::ostringstream text;
        text << in.rdbuf();
        scripts.push_back(text.str());
    }
    return runSqlScripts(dbPath, scripts, error);
}
