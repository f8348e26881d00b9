#include "networksettings.h"

// One instance, created on the first call (initialized only once even when threads call together)
// and never deleted.
NetworkSettings* NetworkSettings::instance()
{
    static NetworkSettings* settings = new NetworkSettings;
    return settings;
}

QString NetworkSettings::value(const QString& key) const
{
    QMutexLocker lock(&mutex);
    return values.value(key, QStringLiteral(""));
}

void NetworkSettings::setValue(const QString& key, const QString& value)
{
    QMutexLocker lock(&mutex);
    values.insert(key, value);
}

void NetworkSettings::clear()
{
    QMutexLocker lock(&mutex);
    values.clear();
}
