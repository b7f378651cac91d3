// The external devices of each department (one row each in cywjsb, kfwjsb
// and xywjsb): the columns with their controls, which groups each
// department's page shows, reading and saving the row. Each drop-down stores
// the index of its chosen entry (hotel/venue/departmentsettings.h).
#pragma once

#include <QList>
#include <QMap>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "foundation/db/onetransaction.h"
#include "hotel/venue/venue.h"

namespace lume::settings {

struct SettingsSession;

struct DeviceColumn {
    enum Kind { CardKind, Port, Choice, Text, Secret, Flag };
    QString column;
    QString control;   // objectName
    QString label;     // its caption (a check box's text)
    Kind kind = Text;
    int group = 0;     // index into deviceGroups()
    int chars = 0;     // a text's column width
};

const QList<DeviceColumn>& deviceColumns();
const QStringList& deviceGroups();
// The telephone exchanges the billing offers, by index.
const QStringList& telephoneSystems();

struct DevicesPageSpec {
    Department department;
    QString window;     // Tfcywjsb, Tfkfwjsb, Tfxywjsb
    QString caption;
    QString table;
    QList<int> shownGroups;
    bool tellsSaved = true;
};
const DevicesPageSpec& devicesPage(Department department);

// A stored row: each column's value, null where nothing is chosen. Empty
// when the table has no row. Throws DbError.
QMap<QString, QVariant> readDevices(const QSqlDatabase& db, Department department);

struct DevicesSave {
    bool saved = false;
    QString message;
    QString control;
};

// Replaces the table's rows by one row of `values` (by column; a null or
// missing value stores null), in one transaction. Refused without the
// page's right and for texts their columns cannot hold.
DevicesSave saveDevices(const SettingsSession& session, Department department, const QMap<QString, QVariant>& values,
                        const BeforeCommit& beforeCommit = {});

} // namespace lume::settings
