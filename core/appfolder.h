#pragma once

#include <QString>

// The folder that holds data/, log/, document/, tempFile/ and update/.
// ZAVIX is a portable folder program, so everything is found relative to this one path.
// By default it is the executable's folder; tests point it at a temporary folder.
QString appFolder();
void setAppFolder(const QString& path);

// <appFolder>/<relative>, without normalising the relative part.
QString appFilePath(const QString& relative);
