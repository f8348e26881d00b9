/*
 * Hands out device objects that are created once in function-local statics, shared by the whole
 * process and never deleted, with the board link always first.
 */
#include "benchdevices.h"

#include "ammeterdevice.h"
#include "n9020adevice.h"
#include "scopedevice.h"
#include "serialmanagerdevice.h"
#include "signalgeneratordevice.h"
#include "voltmeterdevice.h"

QVector<Device*> benchDevices(bool withInstruments)
{
    static Device* const board = new SerialManagerDevice;
    QVector<Device*> devices{board};
    if (withInstruments) {
        // Created on the first call that passes true; later calls return the same five objects.
        static const QVector<Device*> instruments{new N9020ADevice, new SignalGeneratorDevice,
                                                  new AmmeterDevice, new VoltmeterDevice, new ScopeDevice};
        devices += instruments;
    }
    return devices;
}
