#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>
#include <QTimer>

#include "processlauncher.h"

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
