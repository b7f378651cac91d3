// Units of measure, material types and materials as the settings program's
// editors change them, each change one transaction with its checks inside.
#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include "hotel/catalogue/catalogueedits.h"

namespace lume::hotel::catalogue {

// ---- Units of measure ----------------------------------------------------------

// The scopes as the unit dialog lists them, by index (jjdw_fw).
const QStringList& unitScopes();

// Adds a unit (name unique) or changes one by its serial (the name stays).
// An empty order becomes "0".
EditResult saveUnit(const QSqlDatabase& db, bool adding, const QString& serial, const QString& name, int scope,
                    const QString& order);
// Refused while items or materials are priced in it.
EditResult deleteUnit(const QSqlDatabase& db, const QString& name, const Editor& by);

// ---- Material types ------------------------------------------------------------

EditResult saveMaterialType(const QSqlDatabase& db, bool adding, const QString& code, const QString& name,
                            const QString& remark);
// Refused while materials belong to it.
EditResult deleteMaterialType(const QSqlDatabase& db, const QString& code, const QString& name, const Editor& by);

// ---- Materials -------------------------------------------------------------------

struct MaterialRecord {
    QString code, name, barcode, shelfDays, pinyin, type, unit, unitCost, alarmStock, remark;
    bool available = true;
    // The saleable item made of the material alone, when asked for.
    bool withItem = false;
    QString itemCode, itemCategory, itemPrice, itemMemberPrice;
    bool itemNoPoints = false, itemNoMinimum = false;
};

// Adds or changes a material, with its saleable item (its row, its one
// component line and its default-menu line) in the same transaction.
EditResult saveMaterial(const QSqlDatabase& db, bool adding, const MaterialRecord& m);
// Refused while an item is made of it or stock of it is kept.
EditResult deleteMaterial(const QSqlDatabase& db, const QString& code, const QString& name, const Editor& by);

} // namespace lume::hotel::catalogue
