#pragma once

#include "visabackend.h"

#include <QString>

// The system's VISA shared library, loaded at run time. When it is there it serves every resource
// the in-process backends do not claim, GPIB included; when it is not, the calls that need it fail
// with VI_ERROR_LIBRARY_NFOUND. The library is looked up in the environment variable
// ZAVIX_VISA_LIBRARY first, then under the usual file names.
class VisaSystemLibrary : public VisaBackend
{
public:
    // The process-wide instance; loads the library on first use.
    static VisaSystemLibrary* instance();

    bool isLoaded() const { return m_loaded; }
    QString fileName() const { return m_fileName; }

    bool claims(const VisaResourceName& name) const override;
    QStringList find(const QString& expression) override;
    ViStatus open(const VisaResourceName& name, ViUInt32 openTimeout,
                  std::unique_ptr<VisaConnection>& connection) override;

    // The library's own entry points (C calling convention, the standard's 64-bit types).
    using OpenDefaultRM = ViStatus (*)(ViSession*);
    using Open = ViStatus (*)(ViSession, const char*, ViUInt32, ViUInt32, ViSession*);
    using SetAttribute = ViStatus (*)(ViSession, ViUInt32, ViAttrState);
    using Write = ViStatus (*)(ViSession, const unsigned char*, ViUInt32, ViUInt32*);
    using Read = ViStatus (*)(ViSession, unsigned char*, ViUInt32, ViUInt32*);
    using Close = ViStatus (*)(ViSession);
    using FindRsrc = ViStatus (*)(ViSession, const char*, ViSession*, ViUInt32*, char*);
    using FindNext = ViStatus (*)(ViSession, char*);

    struct Api
    {
        OpenDefaultRM openDefaultRM = nullptr;
        Open open = nullptr;
        SetAttribute setAttribute = nullptr;
        Write write = nullptr;
        Read read = nullptr;
        Close close = nullptr;
        FindRsrc findRsrc = nullptr;
        FindNext findNext = nullptr;
    };

private:
    VisaSystemLibrary();

    bool m_loaded = false;
    QString m_fileName;
    Api m_api;
};
