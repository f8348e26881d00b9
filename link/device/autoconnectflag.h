#pragma once

#include <QtGlobal>

// The stored auto-connect flag of a device kind (the "config_flag_%04X" row), each read or write
// on a database connection opened for that one call. Call from the thread that needs the value.
// Kinds: 1 board link, 2 spectrum analyzer, 3 signal generator, 4 ammeter, 5 power supply,
// 6 oscilloscope.
bool loadAutoConnectFlag(uint kind);
bool storeAutoConnectFlag(uint kind, bool on);
