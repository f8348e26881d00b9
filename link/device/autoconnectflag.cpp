/*
 * Each call opens its own DbManager for a single flag read or write, and it is deleted on return.
 */
#include "autoconnectflag.h"

#include "dbmanager.h"

#include <memory>

bool loadAutoConnectFlag(uint kind)
{
    const std::unique_ptr<DbManager> db(new DbManager);
    return db->findConfigFlag(kind);
}

bool storeAutoConnectFlag(uint kind, bool on)
{
    const std::unique_ptr<DbManager> db(new DbManager);
    return db->setConfigFlag(kind, on);
}
