/*
 * Provides the VISA entry points the program calls, backed by one process-wide table that maps
 * handles to resource managers, open instruments and find lists. viOpen parses the resource name
 * and gives it to the first backend that claims it. It opens the connection with the table
 * unlocked, and only then adds the instrument under the resource manager that opened it. Read,
 * write and attribute calls fetch the instrument's shared pointer under the table lock, then run
 * under that instrument's own mutex. Backends registered at run time are tried before the system
 * VISA library, or, when that library is not loaded, before the built-in socket and USBTMC
 * backends.
 */
#include "visa.h"

#include "visabackend.h"
#include "visaconnection.h"
#include "visaexpression.h"
#include "visaresourcename.h"
#include "visasocketbackend.h"
#include "visasystemlibrary.h"
#include "visausbtmcbackend.h"

#include <QByteArray>
#include <QStringList>

#include <cstring>
#include <map>
#include <mutex>
#include <vector>

namespace {

struct Instrument
{
    // Serialises calls on one connection, so calls on different instruments never wait on each
    // other.
    std::mutex io;
    std::unique_ptr<VisaConnection> connection;
};

struct Session
{
    enum Type { ResourceManager, Instr, FindList } type = ResourceManager;
    // Zero for resource managers. Closing a resource manager erases every session whose owner is
    // its handle.
    ViSession owner = 0; // the resource manager of an instrument or find list
    // Shared, so an I/O call that has already fetched it keeps the connection alive if viClose
    // erases the session in the meantime.
    std::shared_ptr<Instrument> instrument;
    QStringList found;
    // Index of the next name viFindNext hands out. viFindRsrc sets it to 1 because it returns the
    // first name itself.
    int next = 0;
};

// One table for the whole process: the supply's worker thread and the GUI thread (address
// dialog scan, signal generator) use it at the same time. I/O runs outside the table's lock,
// serialised per instrument, so a 5 s read on one session never blocks a search.
struct State
{
    std::mutex lock;
    std::map<ViSession, Session> sessions;
    ViSession lastHandle = 0;
    std::vector<std::shared_ptr<VisaBackend>> registered;
    // The built-ins live as long as the table, so raw pointers to them stay valid; they are
    // offered only while the system library is not loaded.
    std::shared_ptr<VisaBackend> socket = std::make_shared<VisaSocketBackend>();
    std::shared_ptr<VisaBackend> usbtmc = std::make_shared<VisaUsbtmcBackend>();

    // Handles start at 1 and only grow. If the counter wraps, 0 is skipped and any handle still in
    // the map is passed over. Every caller in this file holds lock.
    ViSession add(Session s)
    {
        do {
            ++lastHandle;
        } while (lastHandle == 0 || sessions.count(lastHandle));
        sessions.emplace(lastHandle, std::move(s));
        return lastHandle;
    }

    // Callers hold `lock`.
    std::vector<VisaBackend*> backends()
    {
        // The order decides who claims a name: registered backends first, in registration order,
        // then the system library alone if it is loaded, otherwise socket and then USBTMC.
        std::vector<VisaBackend*> out;
        for (const auto& b : registered)
            out.push_back(b.get());
        VisaSystemLibrary* system = VisaSystemLibrary::instance();
        if (system->isLoaded()) {
            out.push_back(system);
        } else {
            out.push_back(socket.get());
            out.push_back(usbtmc.get());
        }
        return out;
    }
};

State& state()
{
    // A function-local static is initialised once, even if several threads make the first call
    // together.
    static State s;
    return s;
}

std::shared_ptr<Instrument> instrumentOf(ViSession vi)
{
    State& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    const auto it = s.sessions.find(vi);
    // Unknown handles, resource managers and find lists all yield null, which callers turn into an
    // error status.
    if (it == s.sessions.end() || it->second.type != Session::Instr)
        return nullptr;
    return it->second.instrument;
}

void copyDescription(const QString& text, ViChar* description)
{
    const QByteArray bytes = text.toLatin1();
    // The name is cut to VI_FIND_BUFLEN - 1 bytes so the terminating zero always fits. Characters
    // outside Latin-1 come out as '?'.
    const size_t n = qMin<size_t>(size_t(bytes.size()), VI_FIND_BUFLEN - 1);
    std::memcpy(description, bytes.constData(), n);
    description[n] = 0;
}

} // namespace

ViStatus viOpenDefaultRM(ViSession* rm)
{
    if (!rm)
        return VI_ERROR_USER_BUF;
    State& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    *rm = s.add(Session{});
    return VI_SUCCESS;
}

ViStatus viOpen(ViSession rm, const ViChar* resource, ViAccessMode, ViUInt32 openTimeout, ViSession* vi)
{
    // Zeroed first, so every failure return leaves *vi at 0.
    if (vi)
        *vi = 0;
    if (!vi || !resource)
        return VI_ERROR_USER_BUF;
    const VisaResourceName name = VisaResourceName::parse(QString::fromLatin1(resource));
    VisaBackend* backend = nullptr;
    std::shared_ptr<VisaBackend> keep;
    {
        State& s = state();
        std::lock_guard<std::mutex> guard(s.lock);
        const auto it = s.sessions.find(rm);
        if (it == s.sessions.end() || it->second.type != Session::ResourceManager)
            return VI_ERROR_INV_SESSION;
        // The session is checked before the name, so a bad handle reports VI_ERROR_INV_SESSION
        // even when the name is also bad. The access mode argument is not used.
        if (!name.isValid())
            return VI_ERROR_INV_RSRC_NAME;
        for (VisaBackend* b : s.backends()) {
            if (b->claims(name)) {
                backend = b;
                break;
            }
        }
        // keep holds a registered backend alive until this call returns, in case it is
        // unregistered while open runs unlocked. Built-ins and the system library need no such
        // hold.
        for (const auto& b : s.registered) {
            if (b.get() == backend)
                keep = b;
        }
    }
    // GPIB and the other kinds nobody built in serves need the system library.
    if (!backend)
        return VI_ERROR_LIBRARY_NFOUND;

    auto instrument = std::make_shared<Instrument>();
    // Opening can block for up to openTimeout, so it runs without the table lock, and other
    // threads' searches and I/O carry on meanwhile.
    const ViStatus status = backend->open(name, openTimeout, instrument->connection);
    // Negative statuses are errors. A non-negative status with no connection is turned into
    // VI_ERROR_SYSTEM_ERROR.
    if (status < VI_SUCCESS || !instrument->connection)
        return status < VI_SUCCESS ? status : VI_ERROR_SYSTEM_ERROR;

    // The table is locked again only to record the result. If rm is gone, instrument is released
    // at return, so its connection is destroyed before any handle is given out.
    State& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    // The resource manager may have been closed while the open ran.
    if (!s.sessions.count(rm))
        return VI_ERROR_INV_SESSION;
    Session session;
    session.type = Session::Instr;
    session.owner = rm;
    session.instrument = std::move(instrument);
    *vi = s.add(std::move(session));
    return VI_SUCCESS;
}

ViStatus viSetAttribute(ViObject vi, ViAttr attribute, ViAttrState value)
{
    // An unknown handle gives VI_ERROR_INV_OBJECT here, whereas read and write answer
    // VI_ERROR_INV_SESSION.
    const std::shared_ptr<Instrument> instrument = instrumentOf(vi);
    if (!instrument)
        return VI_ERROR_INV_OBJECT;
    std::lock_guard<std::mutex> guard(instrument->io);
    return instrument->connection->setAttribute(attribute, value);
}

ViStatus viWrite(ViSession vi, const ViByte* buffer, ViUInt32 count, ViUInt32* returned)
{
    if (returned)
        *returned = 0;
    const std::shared_ptr<Instrument> instrument = instrumentOf(vi);
    if (!instrument)
        return VI_ERROR_INV_SESSION;
    // A null buffer is accepted when count is 0, which gives an empty write.
    if (!buffer && count > 0)
        return VI_ERROR_USER_BUF;
    // QByteArray sizes are int, so counts above 0x7FFFFFFF are cut to that. The bytes are copied
    // before the instrument lock is taken.
    const QByteArray data(reinterpret_cast<const char*>(buffer), int(qMin<ViUInt32>(count, 0x7FFFFFFF)));
    std::lock_guard<std::mutex> guard(instrument->io);
    return instrument->connection->write(data, returned);
}

ViStatus viRead(ViSession vi, ViByte* buffer, ViUInt32 count, ViUInt32* returned)
{
    if (returned)
        *returned = 0;
    const std::shared_ptr<Instrument> instrument = instrumentOf(vi);
    if (!instrument)
        return VI_ERROR_INV_SESSION;
    // A zero count is refused rather than treated as an empty read.
    if (!buffer || count == 0)
        return VI_ERROR_USER_BUF;
    std::lock_guard<std::mutex> guard(instrument->io);
    ViUInt32 n = 0;
    const ViStatus status = instrument->connection->read(buffer, count, &n);
    // Clamped so the caller never sees more bytes than its buffer holds, whatever the backend
    // reports.
    if (returned)
        *returned = qMin(n, count);
    return status;
}

ViStatus viClose(ViObject object)
{
    // Declared before the guard, so it is destroyed after the guard releases the lock. Connections
    // therefore close outside the table lock, and an instrument still in use by another thread
    // lives until that call ends.
    std::vector<std::shared_ptr<Instrument>> dropped; // released after the lock
    State& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    const auto it = s.sessions.find(object);
    if (it == s.sessions.end())
        return VI_ERROR_INV_OBJECT;
    if (it->second.type == Session::ResourceManager) {
        // Closing a resource manager closes everything opened through it.
        for (auto child = s.sessions.begin(); child != s.sessions.end();) {
            // Both the instruments and the find lists of this manager are erased; find lists add a
            // null pointer to dropped.
            if (child->second.type != Session::ResourceManager && child->second.owner == object) {
                dropped.push_back(child->second.instrument);
                child = s.sessions.erase(child);
            } else {
                ++child;
            }
        }
    }
    // The session itself goes last; for a resource manager or a find list, its instrument pointer
    // is null.
    dropped.push_back(s.sessions.at(object).instrument);
    s.sessions.erase(object);
    return VI_SUCCESS;
}

ViStatus viFindRsrc(ViSession rm, const ViChar* expression, ViFindList* list, ViUInt32* count, ViChar* description)
{
    // list and count are zeroed first, so every failure leaves them at 0.
    if (list)
        *list = 0;
    if (count)
        *count = 0;
    if (!expression)
        return VI_ERROR_INV_EXPR;
    const QString expr = QString::fromLatin1(expression);
    const VisaExpression matcher(expr);
    // The expression is checked before the session, so a bad expression is reported even when the
    // handle is also bad.
    if (!matcher.isValid())
        return VI_ERROR_INV_EXPR;

    std::vector<std::shared_ptr<VisaBackend>> backends;
    {
        State& s = state();
        std::lock_guard<std::mutex> guard(s.lock);
        const auto it = s.sessions.find(rm);
        if (it == s.sessions.end() || it->second.type != Session::ResourceManager)
            return VI_ERROR_INV_SESSION;
        // Each backend is copied as a shared pointer, so the searches can run after the lock is
        // released.
        for (VisaBackend* b : s.backends()) {
            std::shared_ptr<VisaBackend> shared;
            for (const auto& r : s.registered) {
                if (r.get() == b)
                    shared = r;
            }
            // Built-in backends live as long as the process; registered ones are kept alive here.
            backends.push_back(shared ? shared : std::shared_ptr<VisaBackend>(b, [](VisaBackend*) {}));
        }
    }
    QStringList found;
    // Searches run unlocked. Each name is kept once, ignoring case, in the spelling and position
    // where it was first found; a name found by two backends appears once, where the earlier
    // backend put it.
    for (const auto& b : backends) {
        for (const QString& name : b->find(expr)) {
            if (matcher.matches(name) && !found.contains(name, Qt::CaseInsensitive))
                found << name;
        }
    }
    if (found.isEmpty())
        return VI_ERROR_RSRC_NFOUND;

    // description and count are written before the final session check, so they are filled even
    // when VI_ERROR_INV_SESSION is then returned.
    if (description)
        copyDescription(found.first(), description);
    if (count)
        *count = ViUInt32(found.size());
    State& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    if (!s.sessions.count(rm))
        return VI_ERROR_INV_SESSION;
    Session session;
    session.type = Session::FindList;
    session.owner = rm;
    session.found = found;
    // For example, with three names found, count is 3 and description holds the first. viFindNext
    // then returns the second and the third, and its third call returns VI_ERROR_RSRC_NFOUND.
    session.next = 1;
    const ViSession handle = s.add(std::move(session));
    if (list)
        *list = handle;
    return VI_SUCCESS;
}

ViStatus viFindNext(ViFindList list, ViChar* description)
{
    State& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    const auto it = s.sessions.find(list);
    if (it == s.sessions.end() || it->second.type != Session::FindList)
        return VI_ERROR_INV_SESSION;
    Session& session = it->second;
    if (session.next >= session.found.size())
        return VI_ERROR_RSRC_NFOUND;
    if (description)
        copyDescription(session.found.at(session.next), description);
    // The position only moves on success, so once the list is exhausted every further call keeps
    // returning VI_ERROR_RSRC_NFOUND.
    ++session.next;
    return VI_SUCCESS;
}

QString visaStatusText(ViStatus status)
{
    switch (status) {
    case VI_SUCCESS:
        return QStringLiteral("success");
    case VI_SUCCESS_MAX_CNT:
        return QStringLiteral("success, the read filled the buffer");
    case VI_ERROR_INV_OBJECT:
        return QStringLiteral("invalid session");
    case VI_ERROR_INV_EXPR:
        return QStringLiteral("invalid search expression");
    case VI_ERROR_RSRC_NFOUND:
        return QStringLiteral("resource not found");
    case VI_ERROR_INV_RSRC_NAME:
        return QStringLiteral("invalid resource name");
    case VI_ERROR_TMO:
        return QStringLiteral("time-out");
    case VI_ERROR_NSUP_ATTR:
        return QStringLiteral("attribute not supported");
    case VI_ERROR_NSUP_ATTR_STATE:
        return QStringLiteral("attribute value not supported");
    case VI_ERROR_IO:
        return QStringLiteral("I/O error");
    case VI_ERROR_USER_BUF:
        return QStringLiteral("invalid buffer");
    case VI_ERROR_LIBRARY_NFOUND:
        return QStringLiteral("no VISA library installed (needed for GPIB and other non-built-in resources)");
    case VI_ERROR_CONN_LOST:
        return QStringLiteral("connection lost");
    default:
        // Unlisted codes are shown as eight lowercase hex digits of the unsigned value, so -1
        // gives "VISA status 0xffffffff".
        return QStringLiteral("VISA status 0x%1").arg(quint32(status), 8, 16, QLatin1Char('0'));
    }
}

void visaRegisterBackend(const std::shared_ptr<VisaBackend>& backend)
{
    State& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    // Appended after earlier registrations, so those claim names first. The same backend can be
    // added more than once.
    s.registered.push_back(backend);
}

void visaUnregisterBackend(const std::shared_ptr<VisaBackend>& backend)
{
    State& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    // Removes every copy of this pointer. Sessions already opened through it keep their
    // connections, and a search already in progress keeps its own reference.
    s.registered.erase(std::remove(s.registered.begin(), s.registered.end(), backend), s.registered.end());
}
