// The member-card reader libraries, looked up by name at the first use; a
// missing library or routine reads no card.
#include "foundation/platform/membercardreaders.h"

#include <QLibrary>

#include "foundation/platform/vendorlibrary.h"

namespace lume {

namespace {

// The card number a routine returns as a C text (the readers speak GBK
// digits; a number is plain ASCII).
QString cardText(const char* text) { return text ? QString::fromLatin1(text).trimmed() : QString(); }

class LibraryContactCard final : public ContactCardLibrary {
public:
    LibraryContactCard() : m_lib(vendorLibraryName("LUME_ICJC_LIBRARY", "ICjc")) {}
    int initIC() override
    {
        auto f = vendorRoutine<int (*)()>(m_lib, "initIC");
        return f ? f() : 0;
    }
    QString readIC() override
    {
        auto f = vendorRoutine<const char* (*)()>(m_lib, "readIC");
        return f ? cardText(f()) : QString();
    }
    void releaseIC() override
    {
        if (auto f = vendorRoutine<void (*)()>(m_lib, "releaseIC")) f();
    }

private:
    QLibrary m_lib;
};

class LibraryProximityCard final : public ProximityCardLibrary {
public:
    LibraryProximityCard() : m_lib(vendorLibraryName("LUME_ICGY_LIBRARY", "ICgy")) {}
    int open() override
    {
        auto f = vendorRoutine<int (*)()>(m_lib, "RF_open");
        return f ? f() : -1;
    }
    QString readIC(int handle) override
    {
        auto f = vendorRoutine<const char* (*)(int)>(m_lib, "RF_readIC");
        return f ? cardText(f(handle)) : QString();
    }
    void close() override
    {
        if (auto f = vendorRoutine<void (*)()>(m_lib, "RF_close")) f();
    }

private:
    QLibrary m_lib;
};

} // namespace

std::shared_ptr<ContactCardLibrary> systemContactCardLibrary()
{
    return sharedDevice<ContactCardLibrary, LibraryContactCard>();
}

std::shared_ptr<ProximityCardLibrary> systemProximityCardLibrary()
{
    return sharedDevice<ProximityCardLibrary, LibraryProximityCard>();
}

} // namespace lume
