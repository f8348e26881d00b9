#pragma once

#include "visabackend.h"

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QStringList>

#include <memory>

// An instrument behind the VISA layer, registered in-process: the USB power supply, or a GPIB
// signal generator. It claims every USB INSTR name and the names in its resource list; only the
// names in its resource list can be opened and are found by a search. Queries (commands with a
// "?") are answered with the identity ("*IDN?") or the answer set for them, "0" otherwise; every
// write is recorded as one command. The answer can come late (sleeping in the read, as a
// slow instrument makes a real VISA read wait).
class FakeVisaInstrument : public VisaBackend, public std::enable_shared_from_this<FakeVisaInstrument>
{
public:
    static std::shared_ptr<FakeVisaInstrument> create(const QStringList& resources,
                                                  const QByteArray& identity = "ACME,DP8-TEST,SN000001,1.0");
    ~FakeVisaInstrument() override;

    void setResources(const QStringList& resources);
    void setIdentity(const QByteArray& identity);
    void setAnswer(const QByteArray& query, const QByteArray& answer);
    void setReadDelay(int ms);
    void setFailWrites(bool fail);

    QStringList commands() const;
    void clearLog();
    int openCount() const;  // sessions opened so far
    int openSessions() const; // sessions open now
    int timeoutSet() const;   // the last VI_ATTR_TMO_VALUE set

    bool claims(const VisaResourceName& name) const override;
    QStringList find(const QString& expression) override;
    ViStatus open(const VisaResourceName& name, ViUInt32 openTimeout,
                  std::unique_ptr<VisaConnection>& connection) override;

    // Used by the sessions.
    ViStatus onWrite(const QByteArray& data);
    ViStatus onRead(ViByte* buffer, ViUInt32 count, ViUInt32* returned, QByteArray& pending);
    void onTimeout(int ms);
    void onClose();

private:
    FakeVisaInstrument() = default;

    mutable QMutex m_mutex;
    QStringList m_resources;
    QByteArray m_identity;
    QHash<QByteArray, QByteArray> m_answers;
    QByteArray m_lastAnswer;
    int m_delay = 0;
    bool m_failWrites = false;
    QStringList m_commands;
    int m_opened = 0;
    int m_open = 0;
    int m_timeout = 0;
};
