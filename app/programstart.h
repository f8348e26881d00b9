#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

class QWidget;
struct S_Config;

// The steps of the program start, apart from main() so that tests can run them one by one.

// Sets the database's "software_ver" entry to `version` when it holds anything else (a missing
// entry counts as different). Only an existing row changes; a missing one stays missing.
// Database failures are logged by DbManager and do not stop the start.
void stampSoftwareVersion(const QString& version);

// Top-left corner that centres a window of the given size (without frame) on `screen`.
// Each division truncates toward zero, so a window larger than the screen starts left of it.
QPoint centredTopLeft(const QRect& screen, const QSize& window);

// The first window for these settings: a MainWindow for the last chip when `main` is set
// (centred on the second screen when the desktop has exactly two), else the chip selection.
// The window is shown; the caller owns it.
QWidget* openFirstWindow(const S_Config& config);
