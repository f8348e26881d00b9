#pragma once

#include <QByteArray>
#include <QString>

// The administrator switch of config.xml compares against an installation setting: a user name and
// a salted PBKDF2 hash of the six-digit password in <appFolder>/admin.ini. No password lives in the
// source, and the clear text is never logged. Without that file the switch never matches.
class AdminSettings
{
public:
    static constexpr int kIterations = 20000;
    // The accepted range of the file's count; a count outside it makes the settings invalid.
    static constexpr int kMinIterations = 1000;
    static constexpr int kMaxIterations = 1000000;

    // Reads <appFolder>/admin.ini; an absent or incomplete file, or an iteration count outside
    // kMinIterations..kMaxIterations (one line in debugLog.txt), gives settings that match nothing.
    static AdminSettings load();

    // Writes the settings file for an installation (used by the zavix-admin tool and by tests).
    static bool write(const QString& filePath, const QString& user, const QString& password);

    bool isValid() const
    {
        return !user.isEmpty() && !salt.isEmpty() && hash.size() == 32 && iterations >= kMinIterations &&
               iterations <= kMaxIterations;
    }
    bool matches(const QString& user, const QString& password) const;

    static QByteArray derive(const QString& password, const QByteArray& salt, int iterations);

private:
    QString user;
    QByteArray salt;
    QByteArray hash;
    int iterations = kIterations;
};
