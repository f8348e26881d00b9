#pragma once

#include <QObject>

// A plain object to be moved onto a thread of its own; it adds nothing to QObject.
class WorkerThread : public QObject
{
    Q_OBJECT

public:
    explicit WorkerThread(QObject* parent = nullptr);
};
