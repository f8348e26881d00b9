#pragma once

#include <QVector>

class Device;

// The devices of the status bar and the Devices menu, in their order: the board link, then with
// `withInstruments` the spectrum analyzer, signal generator, ammeter, power supply and
// oscilloscope. The faces are process-wide; the first call that asks for the instruments creates
// their drivers (and the device threads of those that have one).
QVector<Device*> benchDevices(bool withInstruments);
