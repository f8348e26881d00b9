#pragma once

#include <QString>

// The suffix a save dialog's filter stands for: the first pattern of the first filter, "*.h" in
// ".h(*.h)" or in "Headers (*.h *.hpp)", without its "*.". Empty when that pattern names no
// plain suffix ("*", "*.*", no pattern at all).
QString filterSuffix(const QString& filter);

// The chosen path of a save dialog with the filter's suffix behind it when the file name does not
// already end in it (letter case aside): "rfconfig" and "my.config" get it, "rfconfig.h" and
// "RFCONFIG.H" keep their name. A name ending in a bare dot gets only the suffix. Not every desktop's
// dialog adds the suffix itself, and a name without it is not found by the program that reads it.
// An empty path (a cancelled dialog) stays empty.
QString withFilterSuffix(const QString& path, const QString& filter);
