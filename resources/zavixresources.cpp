#include "zavixresources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE must not be used inside a namespace.
static void initResourcesOnce()
{
    Q_INIT_RESOURCE(zavix);
}

void initZavixResources()
{
    initResourcesOnce();
}
