/*
 * Constructs only the QObject base with the given parent.
 */
#include "workerthread.h"

WorkerThread::WorkerThread(QObject* parent) : QObject(parent) {}
