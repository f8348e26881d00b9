/*
 * Loads a system VISA shared library with dlopen on the first instance() call and resolves eight
 * entry points into an Api table. find and open are forwarded to that table. Each opened session
 * gets its own default resource manager, and SystemConnection holds both handles, closing the
 * session and then the manager when destroyed. If no candidate file exports every entry point,
 * m_loaded stays false: claims refuses every name, find returns nothing and open returns
 * VI_ERROR_LIBRARY_NFOUND.
 */
#include "visasystemlibrary.h"

#include "visaconnection.h"
#include "visaresourcename.h"

#include <QByteArray>
#include <QFile>

#include <dlfcn.h>

namespace {

class SystemConnection : public VisaConnection
{
public:
    SystemConnection(const VisaSystemLibrary::Api& api, ViSession rm, ViSession vi) : m_api(api), m_rm(rm), m_vi(vi)
    {
    }
    ~SystemConnection() override
    {
        // The instrument session is closed before the resource manager it was opened under.
        m_api.close(m_vi);
        m_api.close(m_rm);
    }

    ViStatus write(const QByteArray& data, ViUInt32* returned) override
    {
        // The bytes go through unchanged; unlike the socket backend, no line feed is appended.
        return m_api.write(m_vi, reinterpret_cast<const unsigned char*>(data.constData()), ViUInt32(data.size()),
                           returned);
    }
    ViStatus read(ViByte* buffer, ViUInt32 count, ViUInt32* returned) override
    {
        return m_api.read(m_vi, buffer, count, returned);
    }
    ViStatus setAttribute(ViAttr attribute, ViAttrState value) override
    {
        return m_api.setAttribute(m_vi, attribute, value);
    }

private:
    VisaSystemLibrary::Api m_api;
    ViSession m_rm;
    ViSession m_vi;
};

template <typename F> bool resolve(void* handle, const char* symbol, F& out)
{
    out = reinterpret_cast<F>(::dlsym(handle, symbol));
    return out != nullptr;
}

} // namespace

VisaSystemLibrary* VisaSystemLibrary::instance()
{
    // A function-local static, so the library is looked up once, on first use, and the instance
    // lives until the process exits.
    static VisaSystemLibrary library;
    return &library;
}

VisaSystemLibrary::VisaSystemLibrary()
{
    QList<QByteArray> candidates;
    const QByteArray configured = qgetenv("ZAVIX_VISA_LIBRARY");
    if (!configured.isEmpty())
        candidates << configured;
    candidates << "libvisa.so" << "libvisa.so.0";
    for (const QByteArray& name : qAsConst(candidates)) {
        // RTLD_NOW makes missing dependencies fail here rather than at a later call. RTLD_LOCAL
        // keeps the library's C symbols out of the global namespace.
        void* handle = ::dlopen(name.constData(), RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            continue;
        Api api;
        if (resolve(handle, "viOpenDefaultRM", api.openDefaultRM) && resolve(handle, "viOpen", api.open) &&
            resolve(handle, "viSetAttribute", api.setAttribute) && resolve(handle, "viWrite", api.write) &&
            resolve(handle, "viRead", api.read) && resolve(handle, "viClose", api.close) &&
            resolve(handle, "viFindRsrc", api.findRsrc) && resolve(handle, "viFindNext", api.findNext)) {
            // Kept loaded for the life of the process: sessions may be open until the end.
            m_api = api;
            m_loaded = true;
            m_fileName = QFile::decodeName(name);
            return;
        }
        ::dlclose(handle);
    }
}

bool VisaSystemLibrary::claims(const VisaResourceName& name) const
{
    // Every name that parse accepted qualifies, including GPIB and Other kinds.
    return m_loaded && name.isValid();
}

QStringList VisaSystemLibrary::find(const QString& expression)
{
    QStringList out;
    if (!m_loaded)
        return out;
    ViSession rm = 0;
    if (m_api.openDefaultRM(&rm) != VI_SUCCESS)
        return out;
    ViSession list = 0;
    ViUInt32 count = 0;
    char description[VI_FIND_BUFLEN] = {};
    // Characters outside Latin-1 become "?".
    const QByteArray expr = expression.toLatin1();
    // findRsrc delivers the first name and the count. The rest come from findNext: a count of 3
    // means one name here and two more calls. A search that matches nothing returns an error
    // status and an empty list.
    if (m_api.findRsrc(rm, expr.constData(), &list, &count, description) == VI_SUCCESS) {
        // Forces termination in case the library filled all 256 bytes.
        description[VI_FIND_BUFLEN - 1] = 0;
        out << QString::fromLatin1(description);
        for (ViUInt32 i = 1; i < count; ++i) {
            char next[VI_FIND_BUFLEN] = {};
            // A failed findNext skips that entry, and the loop goes on to the next one.
            if (m_api.findNext(list, next) == VI_SUCCESS) {
                next[VI_FIND_BUFLEN - 1] = 0;
                out << QString::fromLatin1(next);
            }
        }
    }
    // Under the VISA standard, closing the resource manager also closes the find list opened under
    // it.
    m_api.close(rm);
    return out;
}

ViStatus VisaSystemLibrary::open(const VisaResourceName& name, ViUInt32 openTimeout,
                                 std::unique_ptr<VisaConnection>& connection)
{
    if (!m_loaded)
        return VI_ERROR_LIBRARY_NFOUND;
    ViSession rm = 0;
    ViStatus status = m_api.openDefaultRM(&rm);
    // Positive statuses are successes with a remark, so only negative values abort.
    if (status < VI_SUCCESS)
        return status;
    ViSession vi = 0;
    const QByteArray text = name.text().toLatin1();
    // Access mode VI_NULL (0) requests no lock.
    status = m_api.open(rm, text.constData(), VI_NULL, openTimeout, &vi);
    if (status < VI_SUCCESS) {
        // The manager opened above is closed so a failed open holds no handles. A positive remark
        // from open is still reported as VI_SUCCESS below.
        m_api.close(rm);
        return status;
    }
    connection.reset(new SystemConnection(m_api, rm, vi));
    return VI_SUCCESS;
}
