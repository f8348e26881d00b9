#pragma once

#include <QStringList>

// The serial ports the program offers and scans: the system's ports (device names as the system
// lists them, e.g. "ttyUSB0") followed by the paths named in the environment variable
// ZAVIX_SERIAL_PORTS (separated by ':') that exist right now, so a pseudo-terminal link that is
// removed drops out of the list as an unplugged adapter would. No name appears twice.
// The board link, the ammeter, the Devices menu and the status bar all use this one list.
//
// The system's part is asked for again only when the set of the kernel's tty devices changed
// since the last call: asking the system opens thousands of files, and both serial workers take
// the list every second.
QStringList availableSerialPorts();

// How many times availableSerialPorts() was called since the process started, for tests that
// hold the once-a-second checks to their cost.
quint64 serialPortListings();
