#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// Moves an unpacked package tree over the application folder by renaming, and keeps every file it
// replaces in a rollback folder until the whole package is in place. A failure half-way puts the
// old files back, so the installation is either the old one or the new one, never a mix.
class Installer
{
public:
    // rollbackDir must lie on the same file system as the installation (it is below "tempFile").
    // Nothing is ever installed into or below protectedDir (the package folder itself).
    Installer(const QString& rollbackDir, const QString& protectedDir);

    // Every file of the tree below from into the tree below to; folders are created as needed.
    // Hidden entries stay behind. Symbolic links in the target tree are never followed.
    bool moveTree(const QString& from, const QString& to);

    // Undoes every move so far, newest first.
    void rollback();
    // Deletes the rollback folder after a complete installation.
    void finish();

    QString errorString() const { return error; }

private:
    struct Step
    {
        QString target;
        QString saved; // where the replaced file waits; empty when the target was new
    };

    bool saveAside(const QString& target, QString& saved);

    QString rollbackDir;
    QString protectedDir;
    QVector<Step> steps;
    QStringList createdDirs;
    int savedCount = 0;
    QString error;
};

// Deletes a file or a whole folder tree, the folder included, hidden entries too. A symbolic link is
// removed itself; the folder it points to is never entered.
bool removeDirRecursively(const QString& path);
