// Builds a fresh SQLite database from SQL files: makedb <output.db> <file.sql>...
// The database is built beside the target and renamed into place, so a failed build never leaves
// a half-filled zavix.db behind.
#include "sqlscript.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <output.db> <file.sql>...\n", argv[0]);
        return 2;
    }
    const std::string target = argv[1];
    const std::string temp = target + ".tmp";
    std::remove(temp.c_str());
    std::vector<std::string> files(argv + 2, argv + argc);
    std::string error;
    if (!runSqlFiles(temp, files, error)) {
        std::fprintf(stderr, "makedb: %s\n", error.c_str());
        std::remove(temp.c_str());
        return 1;
    }
    if (std::rename(temp.c_str(), target.c_str()) != 0) {
        std::perror("makedb: rename");
        return 1;
    }
    return 0;
}
