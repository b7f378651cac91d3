// The item the catalogue tests save: a bottled beer of category 116 with a
// price and a member price.
#pragma once

#include <QString>

#include "hotel/catalogue/catalogueedits.h"

namespace lume::settings::testing {

inline hotel::catalogue::ItemRecord beer(const QString& code = QStringLiteral("A01"),
                                         const QString& name = QStringLiteral("测试啤酒"))
{
    hotel::catalogue::ItemRecord it;
    it.category = QStringLiteral("116");
    it.code = code;
    it.name = name;
    it.unit = QStringLiteral("瓶");
    it.price = QStringLiteral("12.50");
    it.memberPrice = QStringLiteral("11.00");
    return it;
}

} // namespace lume::settings::testing
