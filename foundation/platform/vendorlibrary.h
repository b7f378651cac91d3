// Finding a vendor's device library and its routines by name: the name an
// environment variable may replace, and a routine that is null while the
// library or the routine is missing.
#pragma once

#include <QLibrary>
#include <QString>
#include <memory>

namespace lume {

// The value of `variable` when set, else `fallback`.
inline QString vendorLibraryName(const char* variable, const char* fallback)
{
    const QString v = qEnvironmentVariable(variable).trimmed();
    return v.isEmpty() ? QString::fromLatin1(fallback) : v;
}

// A routine of `library` (loaded at the first use), or null.
template <class F>
F vendorRoutine(QLibrary& library, const char* name)
{
    if (!library.isLoaded() && !library.load()) return nullptr;
    return reinterpret_cast<F>(library.resolve(name));
}

// One shared instance of the real device `T`, made at the first use.
template <class Interface, class T>
std::shared_ptr<Interface> sharedDevice()
{
    static const std::shared_ptr<Interface> device = std::make_shared<T>();
    return device;
}

} // namespace lume
