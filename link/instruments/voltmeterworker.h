#pragma once

#include "deviceworker.h"
#include "visa.h"

#include <QStringList>

#include <atomic>

// The power supply's side of the device thread: owns the VISA handles, serves the facade's
// requests, checks once a second that the instrument is still on the bus (by its serial number)
// and, while auto-connect is on, tries the stored USB entries one per second.
//
// Hand-over with Voltmeter: the facade reads writeResult() after writtenFinish(id) and
// getReadResult() after readyFinish(id). resourceName() (the last identified instrument, kept
// after a disconnect) may be read at any time.
class VoltmeterWorker : public DeviceWorker
{
    Q_OBJECT
public:
    static constexpr ViUInt32 kVisaTimeoutMs = 5000;

    explicit VoltmeterWorker(QObject* parent = nullptr);
    ~VoltmeterWorker() override;

    bool open(const QString& resource);
    void close();
    QString resourceName() const { return address(); }
    bool writeResult() const { return writeOk.load(); }
    bool getReadResult(QString& answer);
    // Touches no state of the worker: any thread may call it.
    static QStringList findUsbResources();

signals:
    void connectChanged(bool connected);
    void connectFinish(quint32 requestId);
    void writtenFinish(quint32 requestId);
    void readyFinish(quint32 requestId);

public slots:
    // The presence check and the automatic connection.
    void onCheckConnect() override;
    // requestId 0 is the automatic connection's own attempt.
    void onConnect(quint32 requestId, const QString& resource);
    void onDisconnect();
    void onWriteData(quint32 requestId, const QString& cmd);
    void onWriteReadData(quint32 requestId, const QString& cmd);
    void stopDevice() override;

private:
    // One viRead of at most 255 bytes; the trimmed text on success.
    bool readAnswer(QString& text);
    // One viWrite; the traffic line names `function`, the operation that asked for it.
    bool writeCommand(const QString& cmd, const char* function);

    ViSession resourceManager = 0;
    ViSession instrument = 0;
    int nextEntry = 0;
    std::atomic<bool> writeOk{false};
    std::atomic<bool> readOk{false};
    mutable QMutex answerMutex;
    QString answer;
};
