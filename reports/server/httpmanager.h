#pragma once

#include "httppacket.h"
#include "packageverifier.h"

#include <QObject>
#include <QString>

class QFile;
class QNetworkReply;
class QNetworkRequest;

// One request to the update server: a JSON query or a package download into a folder. Both block
// the caller in a local event loop, so the window keeps handling events (and may start another
// request from inside the wait). Requests are refused while the network check found no server.
class HttpManager : public QObject
{
    Q_OBJECT
public:
    // A download stops at this size: no package above the verifier's bound could be accepted, so
    // nothing bigger is ever written to disk.
    static constexpr qint64 kMaxDownloadBytes = PackageVerifier::kMaxPackageBytes;

    explicit HttpManager(QObject* parent = nullptr);
    ~HttpManager() override;

    // The cap in force; tests lower it to see it work without a gigabyte (0 restores the default).
    static qint64 downloadCap();
    static void setDownloadCapForTesting(qint64 bytes);

    bool postJson(HttpPacket request, HttpPacket& reply, const QString& path);
    // An empty dir becomes <appFolder>/tempFile and is handed back. The folder is emptied first.
    // A body above downloadCap() is refused: before writing when the server announces its size,
    // else when the cap is passed; the partial file is removed and downloadTooLarge() is true.
    bool downloadFile(HttpPacket request, QString& dir, const QString& path);
    bool downloadTooLarge() const { return tooLarge; }
    // Bytes of the last download that reached the file.
    qint64 bytesWritten() const { return written; }
    QString errorString() const { return error; }
    // The file the last download left in the folder (empty when it had no usable name).
    QString downloadedFilePath() const { return downloaded; }

    // A download file name from the header value: the text after the first "filename=", quotes
    // removed, reduced to its last path part; empty when nothing usable remains.
    static QString fileNameFromDisposition(const QByteArray& disposition);

signals:
    // Percent of a download; -1 while the server has not announced the size.
    void downloadProgressChanged(float percent);

public slots:
    void readyReadFileSlot();
    void fileReplyProgress(qlonglong received, qlonglong total);

private:
    bool announcedTooLarge() const;
    void refuseTooLarge();
    bool prepare(HttpPacket& request, QNetworkRequest& networkRequest, QByteArray& body, const QString& path,
                 int timeoutMs);

    QString error;
    QString downloaded;
    QNetworkReply* reply = nullptr;
    QFile* file = nullptr;
    bool writeFailed = false;
    bool tooLarge = false;
    qint64 written = 0;
    qint64 cap = 0;
};
