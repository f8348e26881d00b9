#pragma once

#include <QString>

// Sends one text to the debug dock. Safe from any thread: texts from other threads are handed to
// the GUI thread, which creates the dock if needed; no widget is ever made off the GUI thread.
void debugPrint(const QString& text);

// printf into 5120 bytes (at most 5119 survive), read as UTF-8. Formats must be literals;
// outside text goes through "%s".
void debugPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
