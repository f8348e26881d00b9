/*
 * Serves TCPIP socket resources. open resolves the host and port, tries each address with a
 * non-blocking connect bounded by a wait, and wraps the first connected descriptor in a
 * SocketConnection. That connection owns the descriptor, sends line-feed-terminated messages and
 * buffers received bytes in m_pending. The buffer lets a read stop at a line feed and keep the
 * rest for the next read. Every wait is a poll bounded by the session time-out from setAttribute.
 */
#include "visasocketbackend.h"

#include "visaconnection.h"
#include "visaresourcename.h"

#include <QByteArray>
#include <QElapsedTimer>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Without an open time-out a refused or silent host would otherwise hang the caller for the
// system's TCP retry time.
constexpr int kConnectWaitMs = 2000;

class SocketConnection : public VisaConnection
{
public:
    explicit SocketConnection(int fd) : m_fd(fd) {}
    ~SocketConnection() override { ::close(m_fd); }

    ViStatus write(const QByteArray& data, ViUInt32* returned) override
    {
        if (returned)
            *returned = 0;
        dropPendingInput();
        QByteArray message = data;
        if (!message.endsWith('\n'))
            message.append('\n');
        QElapsedTimer clock;
        clock.start();
        qsizetype sent = 0;
        while (sent < message.size()) {
            // With MSG_NOSIGNAL, a peer that has closed yields an error (ending in
            // VI_ERROR_CONN_LOST) instead of a SIGPIPE.
            const ssize_t n = ::send(m_fd, message.constData() + sent, size_t(message.size() - sent),
                                     MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0) {
                sent += n;
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                // The clock started once before the loop, so the time-out bounds the whole
                // message, not each partial send.
                const int left = remaining(clock);
                if (left <= 0 || !waitFor(POLLOUT, left))
                    return VI_ERROR_TMO;
                continue;
            }
            return VI_ERROR_CONN_LOST;
        }
        // The count reports the caller's bytes, not the appended line feed: "VOLT?" sends 6 bytes
        // and returns 5.
        if (returned)
            *returned = ViUInt32(data.size());
        return VI_SUCCESS;
    }

    ViStatus read(ViByte* buffer, ViUInt32 count, ViUInt32* returned) override
    {
        if (returned)
            *returned = 0;
        QElapsedTimer clock;
        clock.start();
        ViStatus status = VI_SUCCESS;
        for (;;) {
            const int lf = m_pending.indexOf('\n');
            // The line including its line feed must fit in count. With count 10, a line feed at
            // index 9 gives a 10-byte VI_SUCCESS read. At index 10, the next check takes 10 bytes
            // with VI_SUCCESS_MAX_CNT and leaves the line feed pending.
            if (lf >= 0 && ViUInt32(lf) < count) {
                return take(buffer, ViUInt32(lf + 1), returned, VI_SUCCESS);
            }
            // With count 0 this returns at once with VI_SUCCESS_MAX_CNT and no bytes.
            if (ViUInt32(m_pending.size()) >= count)
                return take(buffer, count, returned, VI_SUCCESS_MAX_CNT);
            const int left = remaining(clock);
            // A time-out of 0 makes left zero on the first pass, so a read that needs new data
            // fails with VI_ERROR_TMO without polling.
            if (left <= 0 || !waitFor(POLLIN, left)) {
                status = VI_ERROR_TMO;
                break;
            }
            char chunk[4096];
            const ssize_t n = ::recv(m_fd, chunk, sizeof chunk, MSG_DONTWAIT);
            if (n > 0) {
                m_pending.append(chunk, int(n));
            } else if (n == 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) {
                status = VI_ERROR_CONN_LOST;
                break;
            }
        }
        // Whatever did arrive is handed out with the error, as the caller may want to see it.
        return take(buffer, ViUInt32(qMin<qsizetype>(m_pending.size(), count)), returned, status);
    }

    ViStatus setAttribute(ViAttr attribute, ViAttrState value) override
    {
        if (attribute != VI_ATTR_TMO_VALUE)
            return VI_ERROR_NSUP_ATTR;
        // The cap keeps the value representable in the int used by remaining() and poll().
        if (value > 0x7FFFFFFF)
            return VI_ERROR_NSUP_ATTR_STATE;
        m_timeout = int(value);
        return VI_SUCCESS;
    }

private:
    ViStatus take(ViByte* buffer, ViUInt32 n, ViUInt32* returned, ViStatus status)
    {
        // Callers pass n no larger than m_pending.size() or the caller's count, so the copy stays
        // inside both buffers.
        std::memcpy(buffer, m_pending.constData(), n);
        m_pending.remove(0, int(n));
        if (returned)
            *returned = n;
        return status;
    }

    void dropPendingInput()
    {
        m_pending.clear();
        char chunk[4096];
        // Reads until recv returns 0 or fails with nothing queued. A closed peer also ends the
        // loop and shows up on the next send or recv.
        while (::recv(m_fd, chunk, sizeof chunk, MSG_DONTWAIT) > 0) {
        }
    }

    int remaining(const QElapsedTimer& clock) const { return m_timeout - int(clock.elapsed()); }

    bool waitFor(short events, int ms)
    {
        pollfd p{m_fd, events, 0};
        int r;
        do {
            r = ::poll(&p, 1, ms);
        } while (r < 0 && errno == EINTR);
        // Any returned event counts, including POLLERR or POLLHUP. The following send or recv then
        // reports the failure.
        return r > 0;
    }

    int m_fd;
    int m_timeout = int(kVisaDefaultTimeout);
    QByteArray m_pending;
};

} // namespace

bool VisaSocketBackend::claims(const VisaResourceName& name) const
{
    return name.kind() == VisaResourceName::TcpipSocket;
}

QStringList VisaSocketBackend::find(const QString&)
{
    // Sockets cannot be discovered; they are reached only by the addresses the user stored.
    return {};
}

ViStatus VisaSocketBackend::open(const VisaResourceName& name, ViUInt32 openTimeout,
                                 std::unique_ptr<VisaConnection>& connection)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    // The port is always passed as a decimal string, so service-name lookup is skipped.
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const QByteArray host = name.host().toUtf8();
    const QByteArray port = QByteArray::number(name.port());
    if (::getaddrinfo(host.constData(), port.constData(), &hints, &found) != 0 || !found)
        return VI_ERROR_RSRC_NFOUND;

    // An open time-out of 0 falls back to kConnectWaitMs. Larger values are clamped into the int
    // that poll takes.
    const int wait = openTimeout > 0 ? int(qMin<ViUInt32>(openTimeout, 0x7FFFFFFF)) : kConnectWaitMs;
    ViStatus status = VI_ERROR_RSRC_NFOUND;
    for (addrinfo* a = found; a; a = a->ai_next) {
        const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
        if (fd < 0)
            continue;
        int r = ::connect(fd, a->ai_addr, a->ai_addrlen);
        // A non-blocking connect usually reports EINPROGRESS. Writability marks completion, and
        // SO_ERROR tells success from refusal. An immediate success skips the poll.
        if (r < 0 && errno == EINPROGRESS) {
            pollfd p{fd, POLLOUT, 0};
            do {
                r = ::poll(&p, 1, wait);
            } while (r < 0 && errno == EINTR);
            int error = 0;
            socklen_t len = sizeof error;
            // Once any address times out, the result stays VI_ERROR_TMO unless a later address
            // connects. Otherwise a failed open yields VI_ERROR_RSRC_NFOUND.
            if (r == 0)
                status = VI_ERROR_TMO;
            r = (r > 0 && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len) == 0 && error == 0) ? 0 : -1;
        }
        if (r == 0) {
            const int one = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            // The connection now owns fd; the break skips the close below.
            connection.reset(new SocketConnection(fd));
            status = VI_SUCCESS;
            break;
        }
        ::close(fd);
    }
    ::freeaddrinfo(found);
    return status;
}
