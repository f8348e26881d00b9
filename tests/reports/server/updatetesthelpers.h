#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QNetworkProxy>
#include <QPushButton>
#include <QStringList>
#include <QTimer>

#include "networksettings.h"
#include "packagebuilder.h"
#include "packageverifier.h"
#include "processlauncher.h"

// The network settings of a user who is online with the update server at url.
inline void goOnline(const QString& url, const QString& user = QStringLiteral("admin"))
{
    NetworkSettings::instance()->setValue("zor_url", url);
    NetworkSettings::instance()->setValue("network_status", "1");
    NetworkSettings::instance()->setValue("network_auth", user);
}

// For the whole test case: no proxy between the dialogs and the fake server, and a fresh publisher
// key pair whose public key the package checks of this process accept.
inline void prepareUpdateTests(QByteArray& publicKey, QByteArray& secretKey)
{
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    PackageBuilder::keyPair(publicKey, secretKey);
    PackageVerifier::setPublicKeyForTesting(publicKey);
}

// Clicks the button with the given text on the next message box that opens.
inline void answerNextMessageBox(const QString& buttonText)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, buttonText] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        for (QAbstractButton* b : box->buttons()) {
            if (b->text() == buttonText) {
                timer->stop();
                timer->deleteLater();
                b->click();
                return;
            }
        }
    });
    timer->start();
}

// Records what the update flow would start and whether it would quit, without doing either.
struct LaunchRecorder
{
    QStringList programs;
    QList<QStringList> arguments;
    int quits = 0;

    LaunchRecorder()
    {
        ProcessLauncher::setStartHandler([this](const QString& program, const QStringList& args) {
            programs << program;
            arguments << args;
            return true;
        });
        ProcessLauncher::setQuitHandler([this] { ++quits; });
    }
    ~LaunchRecorder()
    {
        ProcessLauncher::setStartHandler({});
        ProcessLauncher::setQuitHandler({});
    }
};
