#pragma once

#include <QStringList>

// The serial ports the program offers and scans: the system's ports (device names as the system
// lists them, e.g. "ttyUSB0") followed by the paths named in the environment variable
// ZAVIX_SERIAL_PORTS (separated by ':') that exist right now, so a pseudo-terminal link that is
// removed drops out of the list as an unplugged adapter would. No name appears twice.
// The board link, the ammeter, the Devices menu and the status bar all use this one list.
QStringList availableSerialPorts();
