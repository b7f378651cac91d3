// The departments' business options (one row each in cyxtsz, kfxtsz and
// xyxtsz): which columns a department's page shows and writes, reading the
// row and saving the page's columns. kfxtsz is shared with the front desk's
// business rules: the room page writes every column but the desk's, so a
// save of one never changes the other's.
#pragma once

#include <QList>
#include <QMap>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include "foundation/db/onetransaction.h"
#include "hotel/venue/venue.h"

namespace lume::settings {

struct SettingsSession;

// One option column with its control on the page.
struct OptionColumn {
    enum Kind { Flag, Choice, Time, Minutes, Amount };
    QString column;
    QString control;       // objectName
    QString caption;       // the dining page's caption
    QString roomCaption;   // the room and recreation pages' caption, where it differs
    Kind kind = Flag;
    bool everyTable = true;   // false: only kfxtsz and xyxtsz have it
    int group = 0;            // index into optionGroups()
};

// The columns in the order the pages load and write them.
const QList<OptionColumn>& optionColumns();
// The captions of the group boxes; the last two are hidden on the room page.
const QStringList& optionGroups();

// A department's options page.
struct OptionsPageSpec {
    Department department;
    QString window;    // Tfcyxtsz, Tfkfxtsz, Tfxyxtsz
    QString caption;   // 系统设置, 客房系统设置, 洗浴系统设置
    QString table;
};
const OptionsPageSpec& optionsPage(Department department);

// The columns the page shows, and those it writes (the room page leaves the
// front desk's own columns to the desk).
QStringList shownOptionColumns(Department department);
QStringList writtenOptionColumns(Department department);

// The row's values by column, as texts; empty when the table has no row.
// Throws DbError.
QMap<QString, QString> readOptions(const QSqlDatabase& db, Department department);

// What a flag column holds: -1 for yes and 0 for no, as the pages write it;
// any value but 0 (and empty) reads as yes.
QString flagText(bool yes);
bool flagOn(const QString& stored);

struct OptionsSave {
    bool saved = false;
    QString message;   // what the user is told
    QString control;   // the control to focus on a refusal
};

// Updates the page's columns of the one row (made when missing) in one
// transaction; `values` by column for every written column. Refused
// without the page's right and for minutes or an amount that are not
// numbers.
OptionsSave saveOptions(const SettingsSession& session, Department department, const QMap<QString, QString>& values,
                        const BeforeCommit& beforeCommit = {});

inline const QString kOptionsSaved = QStringLiteral("保存成功！");

} // namespace lume::settings
