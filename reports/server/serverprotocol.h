#pragma once

#include <QString>

// The update server's vocabulary: the command codes with the path each is posted to, and the oids
// of the values exchanged.
enum class ServerCommand
{
    Probe,            // "10", the network check's fixed probe text
    QueryVersion,     // "21", answered with the newest version and its release notes
    DownloadSoftware, // "33", answered with the software package
    DownloadData,     // "35", answered with the data package
};

enum class ServerOid
{
    SoftwareId,    // "1000", in every request of the update dialogs
    NewestVersion, // "1004", in the reply to "21"
    ReleaseNotes,  // "1006", in the reply to "21"
};

inline QString commandText(ServerCommand command)
{
    switch (command) {
    case ServerCommand::Probe:
        return QStringLiteral("10");
    case ServerCommand::QueryVersion:
        return QStringLiteral("21");
    case ServerCommand::DownloadSoftware:
        return QStringLiteral("33");
    case ServerCommand::DownloadData:
        return QStringLiteral("35");
    }
    return QString();
}

inline QString commandPath(ServerCommand command)
{
    switch (command) {
    case ServerCommand::Probe:
    case ServerCommand::QueryVersion:
        return QStringLiteral("/zor/WebServlet");
    case ServerCommand::DownloadSoftware:
        return QStringLiteral("/zor/FileDownloadServlet");
    case ServerCommand::DownloadData:
        return QStringLiteral("/zor/DataDownloadServlet");
    }
    return QString();
}

inline QString oidText(ServerOid oid)
{
    switch (oid) {
    case ServerOid::SoftwareId:
        return QStringLiteral("1000");
    case ServerOid::NewestVersion:
        return QStringLiteral("1004");
    case ServerOid::ReleaseNotes:
        return QStringLiteral("1006");
    }
    return QString();
}

// The identity of this software, the value of SoftwareId.
inline QString softwareIdValue()
{
    return QStringLiteral("S0001");
}
