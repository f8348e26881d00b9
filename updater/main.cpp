// update: installs a downloaded software package over the application folder and starts the main
// program again. It prints nothing, writes no log and always ends with exit code 0.
#include "packageverifier.h"
#include "updaterun.h"

#include <QCoreApplication>
#include <QDir>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QDir dir(QCoreApplication::applicationDirPath());
    dir.cdUp();

    QByteArray key = PackageVerifier::builtInPublicKey();
#ifdef ZAVIX_UPDATER_KEY_FROM_ENVIRONMENT
    // Only the test build of the updater takes the key of the tests' own key pair from outside.
    key = QByteArray::fromHex(qgetenv("ZAVIX_TEST_PUBLIC_KEY"));
#endif

    UpdateRun(dir.absolutePath(), key).run(app.arguments().mid(1));
    return 0;
}
