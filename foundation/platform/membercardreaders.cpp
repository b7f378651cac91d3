// The member-card reader libraries, looked up by name at the first use; a
// missing library or routine reads no card.
#include "foundation/platform/membercardreaders.h"

#include <QLibrary>

namespace lume {

namespace {

QString libraryName(const char* variable, const char* fallback)
{
    const QString v = qEnvironmentVariable(variable).trimmed();
    return v.isEmpty() ? QString::fromLatin1(fallback) : v;
}

template <class F>
F routine(QLibrary& library, const char* name)
{
    if (!library.isLoaded() && !library.load()) return nullptr;
    return reinterpret_cast<F>(library.resolve(name));
}

// The card number a routine returns as a C text (the readers speak GBK
// digits; a number is plain ASCII).
QString cardText(const char* text) { return text ? QString::fromLatin1(text).trimmed() : QString(); }

class LibraryContactCard final : public ContactCardLibrary {
public:
    LibraryContactCard() : m_lib(libraryName("LUME_ICJC_LIBRARY", "ICjc")) {}
    int initIC() override
    {
        auto f = routine<int (*)()>(m_lib, "initIC");
        return f ? f() : 0;
    }
    QString readIC() override
    {
        auto f = routine<const char* (*)()>(m_lib, "readIC");
        return f ? cardText(f()) : QString();
    }
    void releaseIC() override
    {
        if (auto f = routine<void (*)()>(m_lib, "releaseIC")) f();
    }

private:
    QLibrary m_lib;
};

class LibraryProximityCard final : public ProximityCardLibrary {
public:
    LibraryProximityCard() : m_lib(libraryName("LUME_ICGY_LIBRARY", "ICgy")) {}
    int open() override
    {
        auto f = routine<int (*)()>(m_lib, "RF_open");
        return f ? f() : -1;
    }
    QString readIC(int handle) override
    {
        auto f = routine<const char* (*)(int)>(m_lib, "RF_readIC");
        return f ? cardText(f(handle)) : QString();
    }
    void close() override
    {
        if (auto f = routine<void (*)()>(m_lib, "RF_close")) f();
    }

private:
    QLibrary m_lib;
};

} // namespace

std::shared_ptr<ContactCardLibrary> systemContactCardLibrary()
{
    static const std::shared_ptr<ContactCardLibrary> lib = std::make_shared<LibraryContactCard>();
    return lib;
}

std::shared_ptr<ProximityCardLibrary> systemProximityCardLibrary()
{
    static const std::shared_ptr<ProximityCardLibrary> lib = std::make_shared<LibraryProximityCard>();
    return lib;
}

} // namespace lume
