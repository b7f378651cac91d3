// The member-card readers behind the member dialog's read button: the
// contact reader's library and the proximity reader's library, each an
// interface; the real side loads the vendor's shared library by name when
// first used and, while it is missing, answers the way the library reports a
// failure (no card).
#pragma once

#include <QString>
#include <memory>

namespace lume {

// The contact reader (ICjc).
class ContactCardLibrary {
public:
    virtual ~ContactCardLibrary() = default;
    virtual int initIC() = 0;        // 1 when the reader is ready
    virtual QString readIC() = 0;    // the card number
    virtual void releaseIC() = 0;
};

// The proximity reader (ICgy).
class ProximityCardLibrary {
public:
    virtual ~ProximityCardLibrary() = default;
    virtual int open() = 0;                    // RF_open: a handle
    virtual QString readIC(int handle) = 0;    // RF_readIC: the card number
    virtual void close() = 0;                  // RF_close
};

// The real libraries. Names (QLibrary's): LUME_ICJC_LIBRARY (default "ICjc"),
// LUME_ICGY_LIBRARY ("ICgy").
std::shared_ptr<ContactCardLibrary> systemContactCardLibrary();
std::shared_ptr<ProximityCardLibrary> systemProximityCardLibrary();

} // namespace lume
