#pragma once

#include <QMetaType>

// The state the oscilloscope and the signal generator announce with their `connected` signal.
enum ConnectStatus {
    ConnectStatusDisconnected = 0,
    ConnectStatusConnecting = 1, // a manual attempt started
    ConnectStatusConnected = 2,  // the identification answer matched
};

Q_DECLARE_METATYPE(ConnectStatus)
