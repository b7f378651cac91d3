// The three departments' descriptors.
#include "hotel/venue/venue.h"

#include <array>

namespace lume {

namespace {

// Keeps one fixed descriptor per department in a static array and finds it by enum value or by
// code text. The lookups return a reference or pointer into that array, so callers must not delete
// it.
const std::array<Venue, 3>& venues()
{
    static const std::array<Venue, 3> all{{
        {Department::Rooms, QStringLiteral("kf"), QStringLiteral("kfxtsz"), QStringLiteral("KfDcbSet"),
         QStringLiteral("yydkf"), QStringLiteral("kfwjsb"), QStringLiteral("kf_"), 3, QStringLiteral("客房前台")},
        {Department::Dining, QStringLiteral("cy"), QStringLiteral("cyxtsz"), QStringLiteral("CyDcbSet"),
         QStringLiteral("yyd"), QStringLiteral("cywjsb"), QStringLiteral("cy_"), 2, QString()},
        {Department::Recreation, QStringLiteral("xy"), QStringLiteral("xyxtsz"), QStringLiteral("XyDcbSet"),
         QStringLiteral("yydxy"), QStringLiteral("xywjsb"), QStringLiteral("xy_"), 7, QString()},
    }};
    return all;
}

} // namespace

const Venue& venue(Department department)
{
    for (const Venue& v : venues())
        if (v.department == department) return v;
    // A value outside the enum gets the rooms descriptor, since a reference cannot be empty.
    return venues().front();
}

const Venue* venueByCode(const QString& code)
{
    // " KF " finds "kf"; an empty code matches nothing.
    for (const Venue& v : venues())
        if (v.code.compare(code.trimmed(), Qt::CaseInsensitive) == 0) return &v;
    return nullptr;
}

} // namespace lume
