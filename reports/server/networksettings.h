#pragma once

#include <QMap>
#include <QMutex>
#include <QString>

// The state of the server link: "network_status" ("1" online, "0" offline), "network_auth" (the
// role "admin" or "user") and "zor_url" (the server's base URL). A main window's check thread
// writes it while older windows may read it, so every access takes the lock.
class NetworkSettings
{
public:
    static NetworkSettings* instance();

    // The empty text for a key never written.
    QString value(const QString& key) const;
    void setValue(const QString& key, const QString& value);
    void clear();

private:
    NetworkSettings() = default;
    mutable QMutex mutex;
    QMap<QString, QString> values;
};
