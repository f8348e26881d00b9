// Writes the administrator settings of an installation: zavix-admin <application folder> <user>
// The six-digit password is read from standard input so it never shows in a process list.
#include "adminsettings.h"
#include "platform.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTextStream err(stderr);
    if (args.size() != 3) {
        err << "usage: zavix-admin <application folder> <user>  (password on standard input)\n";
        return 2;
    }
    QTextStream in(stdin);
    const QString password = in.readLine().trimmed();
    if (!QRegularExpression(QStringLiteral("^\\d{6}$")).match(password).hasMatch()) {
        err << "the password must be six digits\n";
        return 2;
    }
    const QString path = args.at(1) + QStringLiteral("/" ZAVIX_ADMIN_SETTINGS_FILE);
    if (!AdminSettings::write(path, args.at(2), password)) {
        err << "cannot write " << path << "\n";
        return 1;
    }
    return 0;
}
