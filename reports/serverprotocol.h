#pragma once

#include <QString>

// The update server's vocabulary: command codes, their paths, and the oids of the values exchanged.
namespace ServerCommand {
inline QString probe() { return QStringLiteral("10"); }
inline QString queryVersion() { return QStringLiteral("21"); }
inline QString downloadSoftware() { return QStringLiteral("33"); }
inline QString downloadData() { return QStringLiteral("35"); }
} // namespace ServerCommand

namespace ServerPath {
inline QString web() { return QStringLiteral("/zor/WebServlet"); }
inline QString fileDownload() { return QStringLiteral("/zor/FileDownloadServlet"); }
inline QString dataDownload() { return QStringLiteral("/zor/DataDownloadServlet"); }
} // namespace ServerPath

namespace ServerOid {
inline QString softwareId() { return QStringLiteral("1000"); }
inline QString newestVersion() { return QStringLiteral("1004"); }
inline QString releaseNotes() { return QStringLiteral("1006"); }
// The value of softwareId in every request of the update dialogs.
inline QString softwareIdValue() { return QStringLiteral("S0001"); }
} // namespace ServerOid
