#pragma once

#include <QString>

// Folder functions of the data update. Entries are listed by name ignoring case, without hidden
// or system entries (dot-files, sockets, FIFOs, broken links), which are never touched.

// Empties a folder and keeps the folder itself. Stops at the first failure.
bool removeDirContents(const QString& path);

// Moves every file of a tree into another tree, creating target folders one level at a time.
bool moveDirTree(const QString& from, const QString& to, bool replace);

// True when another process holds a file of the folder (not its sub-folders) open.
bool hasFileInUse(const QString& path);
