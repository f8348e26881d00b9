/*
 * Holds the administrator check for config.xml. load() reads admin.ini, and write() creates that
 * file with a fresh random salt and a PBKDF2 hash. matches() derives the hash again from the given
 * password and compares it, and the user, byte for byte. derive() is the one hashing step that
 * both write() and matches() use, so the two must agree on its parameters.
 */
#include "adminsettings.h"

#include "appfolder.h"
#include "logfile.h"
#include "platform.h"

#include <QCryptographicHash>
#include <QFile>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QSettings>

namespace {

// A size mismatch returns at once. Equal sizes are OR-ed byte by byte over their XOR, so the loop
// runs over every byte wherever the first difference lies.
bool constantTimeEqual(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (int i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

} // namespace

AdminSettings AdminSettings::load()
{
    AdminSettings settings;
    const QString path = appFilePath(QStringLiteral(ZAVIX_ADMIN_SETTINGS_FILE));
    // With no file, the settings keep their empty user, salt and hash, so isValid() is false.
    if (!QFile::exists(path))
        return settings;
    QSettings ini(path, QSettings::IniFormat);
    settings.user = ini.value(QStringLiteral("admin/user")).toString();
    // Stored as hex text. Text that is not hex gives a hash that fails isValid()'s 32-byte check.
    settings.salt = QByteArray::fromHex(ini.value(QStringLiteral("admin/salt")).toByteArray());
    settings.hash = QByteArray::fromHex(ini.value(QStringLiteral("admin/hash")).toByteArray());
    const QString key = QStringLiteral("admin/iterations");
    if (ini.contains(key)) {
        // A huge count would hold the program start for hours on the first config.xml check, a tiny
        // one makes the hash cheap to guess: outside the range the switch simply never matches.
        const QString text = ini.value(key).toString();
        bool ok = false;
        const int n = text.toInt(&ok);
        // A count that does not parse as a number is treated like one out of range, e.g. "20k" or
        // "500".
        if (!ok || n < kMinIterations || n > kMaxIterations) {
            settings.iterations = 0;
            // Always written: with the switch broken, the "file" switch that allows logging cannot be on.
            appendLogAlways(
                QStringLiteral("debugLog.txt"),
                failureLine(__LINE__, QStringLiteral("AdminSettings"), QStringLiteral("load"),
                            QStringLiteral("%1: iterations \"%2\" outside %3..%4; the administrator "
                                           "switch is off")
                                .arg(path, text)
                                .arg(kMinIterations)
                                .arg(kMaxIterations)));
        } else {
            settings.iterations = n;
        }
    }
    return settings;
}

bool AdminSettings::write(const QString& filePath, const QString& user, const QString& password)
{
    // 16 salt bytes, each drawn from the system generator in 0..255.
    QByteArray salt(16, '\0');
    for (char& c : salt)
        c = static_cast<char>(QRandomGenerator::system()->bounded(256));
    // Removed first so that stale keys from an older file do not stay beside the new ones.
    QFile::remove(filePath);
    QSettings ini(filePath, QSettings::IniFormat);
    ini.setValue(QStringLiteral("admin/user"), user);
    ini.setValue(QStringLiteral("admin/salt"), QString::fromLatin1(salt.toHex()));
    ini.setValue(QStringLiteral("admin/hash"), QString::fromLatin1(derive(password, salt, kIterations).toHex()));
    ini.setValue(QStringLiteral("admin/iterations"), kIterations);
    ini.sync();
    // Success only when sync() reported no error.
    return ini.status() == QSettings::NoError;
}

// PBKDF2-HMAC-SHA256 with a 32-byte key, the size isValid() requires of the stored hash.
QByteArray AdminSettings::derive(const QString& password, const QByteArray& salt, int iterations)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt,
                                              iterations, 32);
}

bool AdminSettings::matches(const QString& givenUser, const QString& password) const
{
    // Rejects an absent, incomplete or out-of-range file before any hashing.
    if (!isValid())
        return false;
    // Hash first and compare both parts without early exit, so timing tells nothing about either.
    const bool hashOk = constantTimeEqual(derive(password, salt, iterations), hash);
    const bool userOk = constantTimeEqual(givenUser.toUtf8(), user.toUtf8());
    // Non-short-circuit &, so both comparisons always run.
    return hashOk & userOk;
}
