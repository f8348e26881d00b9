#pragma once

#include <string>
#include <vector>

// Runs SQL scripts (any number of statements, triggers included) against an SQLite file.
// Used by the build to generate zavix.db and by tests to build fixture databases.
bool runSqlScripts(const std::string& dbPath, const std::vector<std::string>& scripts, std::string& error);
bool runSqlFiles(const std::string& dbPath, const std::vector<std::string>& files, std::string& error);
