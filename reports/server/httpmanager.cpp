/*
 * Talks to the update server that CheckNetworkThread found. postJson sends a packet as JSON and
 * decodes the JSON answer. downloadFile posts a packet, streams the reply into a temporary file
 * inside a folder, and renames the file to the name given in Content-Disposition. Both refuse to
 * run unless network_status is 1; both take their URL and user from NetworkSettings through
 * prepare and wait for the reply in a local event loop. During a download, readyReadFileSlot,
 * announcedTooLarge and refuseTooLarge share the reply, file, written, cap and tooLarge members,
 * and they stop the transfer once the announced or received size would exceed the cap.
 */
#include "httpmanager.h"

#include "appfolder.h"
#include "dirutils.h"
#include "jsoncodec.h"
#include "networksettings.h"
#include "serversettings.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QScopedPointer>
#include <QUrl>

#include <atomic>

namespace {
// A value of 0 or below means no override, and downloadCap then returns kMaxDownloadBytes.
std::atomic<qint64> capOverride{0};

// "1 GB", "64 KB": the largest unit the size is a whole number of.
QString sizeText(qint64 bytes)
{
    const char* const units[] = {"GB", "MB", "KB"};
    for (int i = 0; i < 3; ++i) {
        // GB, MB and KB are tried in turn. For example, 65536 is not a whole number of MB but is
        // 64 KB, while 1500 falls through to "1500 bytes". A size of 0 reads as 0 GB.
        const qint64 unit = qint64(1) << (10 * (3 - i));
        if (bytes % unit == 0)
            return QStringLiteral("%1 %2").arg(bytes / unit).arg(QLatin1String(units[i]));
    }
    return QStringLiteral("%1 bytes").arg(bytes);
}
} // namespace

HttpManager::HttpManager(QObject* parent) : QObject(parent) {}

HttpManager::~HttpManager() = default;

qint64 HttpManager::downloadCap()
{
    const qint64 bytes = capOverride.load();
    return bytes > 0 ? bytes : kMaxDownloadBytes;
}

void HttpManager::setDownloadCapForTesting(qint64 bytes)
{
    capOverride.store(bytes);
}

bool HttpManager::prepare(HttpPacket& request, QNetworkRequest& networkRequest, QByteArray& body,
                          const QString& path, int timeoutMs)
{
    NetworkSettings* settings = NetworkSettings::instance();
    const QString auth = settings->value(QStringLiteral("network_auth"));
    // An empty auth leaves the packet's user as the caller set it.
    if (!auth.isEmpty())
        request.setUser(auth);
    JsonCodec().packetToJson(body, request);
    networkRequest.setUrl(QUrl(settings->value(QStringLiteral("zor_url")) + path, QUrl::TolerantMode));
    networkRequest.setTransferTimeout(timeoutMs);
    return true;
}

bool HttpManager::postJson(HttpPacket request, HttpPacket& reply, const QString& path)
{
    if (NetworkSettings::instance()->value(QStringLiteral("network_status")) != QLatin1String("1")) {
        error = tr("Please check the network");
        return false;
    }
    QNetworkRequest networkRequest;
    QByteArray body;
    // The server settings are loaded again on every call, so a changed query timeout applies to
    // the next request.
    prepare(request, networkRequest, body, path, ServerSettings::load().queryTimeoutMs);
    networkRequest.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));

    QNetworkAccessManager manager;
    QNetworkReply* answer = manager.post(networkRequest, body);
    QEventLoop loop;
    connect(answer, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!answer->isFinished())
        loop.exec();
    // error is overwritten by every reply, a successful one included.
    error = answer->errorString();
    const bool failed = answer->error() != QNetworkReply::NoError;
    const QByteArray data = failed ? QByteArray() : answer->readAll();
    answer->deleteLater();
    answer->setParent(nullptr); // outlives the manager until control is back in the event loop
    if (failed)
        return false;
    // If decoding fails, false is returned and error keeps the text of the network reply.
    return JsonCodec().packetFromJson(reply, data);
}

QString HttpManager::fileNameFromDisposition(const QByteArray& disposition)
{
    const QString header = QString::fromUtf8(disposition);
    const int at = header.indexOf(QLatin1String("filename="));
    if (at < 0)
        return QString();
    // The offset 9 is the length of "filename=". For example, attachment; filename="fw.bin" leaves
    // fw.bin once the quotes are stripped.
    QString name = header.mid(at + 9).trimmed();
    while (name.startsWith(QLatin1Char('"')) || name.startsWith(QLatin1Char('\'')))
        name.remove(0, 1);
    while (name.endsWith(QLatin1Char('"')) || name.endsWith(QLatin1Char('\'')))
        name.chop(1);
    // The server names a file, never a place: keep only the last part of any path.
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // For example, ../../x.bin and C:\dir\x.bin both come down to x.bin. An empty name, or one
    // made only of dots, is refused.
    name = QFileInfo(name).fileName().trimmed();
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return QString();
    return name;
}

bool HttpManager::downloadFile(HttpPacket request, QString& dir, const QString& path)
{
    // Cleared first, so a failed call never reports the previous download.
    downloaded.clear();
    if (NetworkSettings::instance()->value(QStringLiteral("network_status")) != QLatin1String("1")) {
        error = tr("Please check the network");
        return false;
    }
    if (dir.isEmpty())
        dir = appFilePath(QStringLiteral("tempFile"));
    if (!QFileInfo(dir).isDir())
        QDir().mkpath(dir);
    removeDirContents(dir);

    const QString tempPath = dir + QStringLiteral("/zavix");
    // QFileInfo::exists is false for a link that points nowhere, so the isSymLink test catches
    // such a link too.
    if (QFileInfo::exists(tempPath) || QFileInfo(tempPath).isSymLink())
        QFile::remove(tempPath);
    // The scoped pointer owns the file. The file member only borrows it for readyReadFileSlot and
    // is cleared before the file is closed.
    QScopedPointer<QFile> out(new QFile(tempPath));
    if (!out->open(QIODevice::WriteOnly))
        return false;
    file = out.data();
    writeFailed = false;
    tooLarge = false;
    written = 0;
    // The cap is read once per download, so changing the override during a transfer does not
    // affect it.
    cap = downloadCap();

    QNetworkRequest networkRequest;
    QByteArray body;
    prepare(request, networkRequest, body, path, ServerSettings::load().downloadTimeoutMs);
    networkRequest.setHeader(QNetworkRequest::ContentTypeHeader,
                             QStringLiteral("application/x-www-form-urlencoded"));

    QNetworkAccessManager manager;
    reply = manager.post(networkRequest, body);
    // The announced size is judged as soon as the headers are in, before a byte is written.
    connect(reply, &QNetworkReply::metaDataChanged, this, [this] {
        if (announcedTooLarge())
            refuseTooLarge();
    });
    connect(reply, &QNetworkReply::readyRead, this, &HttpManager::readyReadFileSlot);
    connect(reply, &QNetworkReply::downloadProgress, this, &HttpManager::fileReplyProgress);
    QEventLoop loop;
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();

    error = reply->errorString();
    readyReadFileSlot(); // bytes still buffered when the reply finished
    const bool transferOk = reply->error() == QNetworkReply::NoError;
    // The header is read here, before the reply is released below.
    const QString name = fileNameFromDisposition(reply->rawHeader("Content-Disposition"));
    QNetworkReply* finished = reply;
    reply = nullptr;
    finished->deleteLater();
    finished->setParent(nullptr);

    // Flushing before close lets a write error that appears at flush time still be seen.
    const bool flushed = file->flush();
    file->close();
    file = nullptr;
    // Being too large outranks every other outcome, and the partial file is deleted.
    if (tooLarge) {
        QFile::remove(tempPath);
        error = tr("The download is larger than %1 and was stopped").arg(sizeText(cap));
        return false;
    }
    if (!flushed || writeFailed) {
        error = tr("Cannot write the download into %1").arg(dir);
        return false;
    }
    // After a failed transfer the network error text is kept; only a successful transfer without a
    // file name gets its own message.
    if (name.isEmpty()) {
        if (transferOk)
            error = tr("The server named no download file");
        return false;
    }
    const QString target = dir + QLatin1Char('/') + name;
    // If the server's name equals the temporary file's own name, there is nothing to rename.
    if (target != tempPath) {
        if (QFileInfo::exists(target) || QFileInfo(target).isSymLink())
            QFile::remove(target);
        if (!QFile::rename(tempPath, target)) {
            error = tr("Cannot rename the download to %1").arg(name);
            return false;
        }
    }
    downloaded = target;
    // downloaded is set even when the transfer ended in error, so only the return value tells
    // whether the transfer completed.
    return transferOk;
}

void HttpManager::readyReadFileSlot()
{
    // Also reached after the reply has been released or refused; in those cases it returns without
    // reading.
    if (!reply || !file || !reply->isOpen() || tooLarge)
        return;
    if (announcedTooLarge()) {
        refuseTooLarge();
        return;
    }
    const QByteArray data = reply->readAll();
    if (data.isEmpty())
        return;
    // Comparing against cap - written keeps the sum from overflowing. For example, with a 1 MB cap
    // and 1000 KB already written, a 30 KB chunk exceeds the 24 KB left, so the transfer stops and
    // none of the chunk is written.
    if (data.size() > cap - written) {
        refuseTooLarge();
        return;
    }
    // A short write is only flagged; the transfer goes on, and the failure is reported after it
    // ends.
    if (file->write(data) != data.size())
        writeFailed = true;
    written += data.size();
}

bool HttpManager::announcedTooLarge() const
{
    const QVariant length = reply ? reply->header(QNetworkRequest::ContentLengthHeader) : QVariant();
    // Without a Content-Length header nothing is announced, and only the bytes received are
    // checked.
    return length.isValid() && length.toLongLong() > cap;
}

void HttpManager::refuseTooLarge()
{
    tooLarge = true;
    // Aborting makes the reply finish with an error, which quits the download loop.
    if (reply && reply->isRunning())
        reply->abort();
}

void HttpManager::fileReplyProgress(qlonglong received, qlonglong total)
{
    // For example, 512 of 2048 bytes reports 25. An unknown total of -1, or a total of 0, reports
    // -1.
    if (total > 0)
        emit downloadProgressChanged(float(double(received) / double(total) * 100.0));
    else
        emit downloadProgressChanged(-1.0f);
}
