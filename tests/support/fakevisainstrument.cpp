/*
 * Stands in for a VISA instrument behind the VisaConnection interface. open() hands out
 * FakeSession objects, each holding a shared_ptr to the instrument, so the instrument outlives its
 * sessions. Sessions forward write, read, timeout and close to it. A written query sets
 * m_lastAnswer, and the next read moves that into the session's own pending buffer and returns it
 * in pieces of at most `count` bytes. All instrument state sits under m_mutex, because sessions
 * and the test may run on different threads.
 */
#include "fakevisainstrument.h"

#include "visaconnection.h"
#include "visaresourcename.h"

#include <QMutexLocker>
#include <QThread>

#include <cstring>

namespace {

class FakeSession : public VisaConnection
{
public:
    explicit FakeSession(std::shared_ptr<FakeVisaInstrument> supply) : m_supply(std::move(supply)) {}
    // Each destroyed session decrements the open-session count.
    ~FakeSession() override { m_supply->onClose(); }

    ViStatus write(const QByteArray& data, ViUInt32* returned) override
    {
        // A new write discards whatever was left unread from the previous answer.
        m_pending.clear();
        const ViStatus status = m_supply->onWrite(data);
        if (returned)
            *returned = status == VI_SUCCESS ? ViUInt32(data.size()) : 0;
        return status;
    }
    ViStatus read(ViByte* buffer, ViUInt32 count, ViUInt32* returned) override
    {
        return m_supply->onRead(buffer, count, returned, m_pending);
    }
    ViStatus setAttribute(ViAttr attribute, ViAttrState value) override
    {
        // Only the timeout attribute is accepted; it is recorded through onTimeout().
        if (attribute != VI_ATTR_TMO_VALUE)
            return VI_ERROR_NSUP_ATTR;
        m_supply->onTimeout(int(value));
        return VI_SUCCESS;
    }

private:
    std::shared_ptr<FakeVisaInstrument> m_supply;
    QByteArray m_pending;
};

} // namespace

std::shared_ptr<FakeVisaInstrument> FakeVisaInstrument::create(const QStringList& resources, const QByteArray& identity)
{
    // The instrument must be owned by a shared_ptr, because open() calls shared_from_this().
    std::shared_ptr<FakeVisaInstrument> supply(new FakeVisaInstrument);
    supply->m_resources = resources;
    supply->m_identity = identity;
    return supply;
}

FakeVisaInstrument::~FakeVisaInstrument() = default;

void FakeVisaInstrument::setResources(const QStringList& resources)
{
    QMutexLocker lock(&m_mutex);
    m_resources = resources;
}

void FakeVisaInstrument::setIdentity(const QByteArray& identity)
{
    QMutexLocker lock(&m_mutex);
    m_identity = identity;
}

void FakeVisaInstrument::setAnswer(const QByteArray& query, const QByteArray& answer)
{
    QMutexLocker lock(&m_mutex);
    m_answers.insert(query, answer);
}

void FakeVisaInstrument::setReadDelay(int ms)
{
    QMutexLocker lock(&m_mutex);
    m_delay = ms;
}

void FakeVisaInstrument::setFailWrites(bool fail)
{
    QMutexLocker lock(&m_mutex);
    m_failWrites = fail;
}

QStringList FakeVisaInstrument::commands() const
{
    QMutexLocker lock(&m_mutex);
    return m_commands;
}

void FakeVisaInstrument::clearLog()
{
    QMutexLocker lock(&m_mutex);
    m_commands.clear();
}

int FakeVisaInstrument::openCount() const
{
    QMutexLocker lock(&m_mutex);
    return m_opened;
}

int FakeVisaInstrument::openSessions() const
{
    QMutexLocker lock(&m_mutex);
    return m_open;
}

int FakeVisaInstrument::timeoutSet() const
{
    QMutexLocker lock(&m_mutex);
    return m_timeout;
}

bool FakeVisaInstrument::claims(const VisaResourceName& name) const
{
    QMutexLocker lock(&m_mutex);
    // Any resource of kind UsbInstr is claimed even if it is not listed. open() still refuses such
    // a name with VI_ERROR_RSRC_NFOUND unless it is listed.
    return name.kind() == VisaResourceName::UsbInstr || m_resources.contains(name.text(), Qt::CaseInsensitive);
}

QStringList FakeVisaInstrument::find(const QString&)
{
    QMutexLocker lock(&m_mutex);
    return m_resources;
}

ViStatus FakeVisaInstrument::open(const VisaResourceName& name, ViUInt32, std::unique_ptr<VisaConnection>& connection)
{
    QMutexLocker lock(&m_mutex);
    if (!m_resources.contains(name.text(), Qt::CaseInsensitive))
        return VI_ERROR_RSRC_NFOUND;
    ++m_opened;
    ++m_open;
    connection.reset(new FakeSession(shared_from_this()));
    return VI_SUCCESS;
}

ViStatus FakeVisaInstrument::onWrite(const QByteArray& data)
{
    QMutexLocker lock(&m_mutex);
    // Every write is logged, including writes that fail.
    m_commands << QString::fromLatin1(data);
    if (m_failWrites)
        return VI_ERROR_IO;
    const QByteArray command = data.trimmed();
    // Only writes containing '?' replace the pending answer. Unknown queries answer "0", and every
    // answer ends in '\n'.
    if (command.contains('?'))
        m_lastAnswer = command == "*IDN?" ? m_identity + '\n' : m_answers.value(command, "0") + '\n';
    return VI_SUCCESS;
}

ViStatus FakeVisaInstrument::onRead(ViByte* buffer, ViUInt32 count, ViUInt32* returned, QByteArray& pending)
{
    int delay;
    {
        QMutexLocker lock(&m_mutex);
        pending += m_lastAnswer;
        m_lastAnswer.clear();
        delay = m_delay;
    }
    // The delay runs after the lock is released, so other sessions and the test are not blocked
    // during it.
    if (delay > 0)
        QThread::msleep(ulong(delay));
    if (returned)
        *returned = 0;
    // When nothing is pending, the read reports a timeout, which matches a real read after a
    // command that produced no answer.
    if (pending.isEmpty())
        return VI_ERROR_TMO;
    const ViUInt32 n = qMin<ViUInt32>(count, ViUInt32(pending.size()));
    std::memcpy(buffer, pending.constData(), n);
    pending.remove(0, int(n));
    if (returned)
        *returned = n;
    // With 6 bytes pending and count 4, the read returns 4 bytes with VI_SUCCESS_MAX_CNT. The next
    // read returns the last 2 bytes with VI_SUCCESS.
    return pending.isEmpty() ? VI_SUCCESS : VI_SUCCESS_MAX_CNT;
}

void FakeVisaInstrument::onTimeout(int ms)
{
    QMutexLocker lock(&m_mutex);
    m_timeout = ms;
}

void FakeVisaInstrument::onClose()
{
    QMutexLocker lock(&m_mutex);
    --m_open;
}
