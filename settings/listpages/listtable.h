// A table that a list page maintains: its key and name columns, the grid's
// columns, the rows nobody may change, the texts the page and its dialog
// show; and the reads and writes every such page runs.
#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include "foundation/db/resultrows.h"

namespace lume {
struct OperatorAccount;
}

namespace lume::settings {

struct ListColumn {
    QString field;
    QString caption;
    bool visible = true;
};

struct ListTexts {
    QString pageCaption;
    QString dialogAddCaption;
    QString dialogEditCaption;
    QString dialogGroup;         // the dialog's group box
    QString keyLabel;
    QString nameLabel;
    QString emptyKey;
    QString emptyName;
    QString duplicateOnAdd;      // key or name taken
    QString duplicateOnEdit;     // name taken by another row
    QString builtInEdit;
    QString builtInDelete;
    QString deleteQuestion;
    QString deleteLog;           // %1: the deleted row's name
    QString deleteFailed;
    QString saveFailed;
    QString inUseDelete;         // a row other tables name by its name
    QString noRight;             // the operator's rights do not allow the change
    QString orderLabel;          // the display order's caption
    QString defaultLabel;        // the "shown by default" box's caption
    QString saveButton = QStringLiteral("确定 [F9]");
    QString cancelButton = QStringLiteral("取消[Esc]");
    QString messageCaption;      // notices and questions; empty: the program's own captions
};

struct ListTable {
    QString table;
    QString keyField;
    QString nameField;
    QString orderBy;                   // the list's order
    QList<ListColumn> columns;
    QStringList builtInKeys;           // compared without regard to case
    QList<QPair<QString, QString>> addDefaults;   // further columns an added row gets
    int keyChars = 0;                  // the key column's characters (varchar(n)); 0: unchecked
    int nameChars = 0;                 // the name column's
    // Rows named by a generated key (NewId) that the dialog never shows;
    // duplicates are then tested on the name alone.
    bool generatedKey = false;
    bool builtInNameEditable = false;  // a built-in row may be renamed (never deleted)
    QString orderField;                // display order, digits only; empty: none
    QString orderDefault;              // stored for an empty display order
    QString orderObjectName;           // the display order's control
    int orderChars = 0;
    QString defaultField;              // "shown by default", "Y" or "N"; empty: none
    int saveKey = 0x01000038;          // Qt::Key_F9
    // The page window whose rights allow a change; empty: every operator.
    QString pageWindow;
    ListTexts texts;

    bool isBuiltIn(const QString& key) const;
};

// The rows of the list, in its order. Throws DbError.
ResultRows listRows(const QSqlDatabase& db, const ListTable& t);

enum class SaveMode { Add, Edit };

struct SaveResult {
    // BadKey, BadName: a text the column cannot hold (too long, control characters)
    enum Kind { Saved, EmptyKey, EmptyName, BadKey, BadName, Duplicate, BuiltIn, Failed, NoRight };
    Kind kind = Failed;
    QString message;   // what the user is told; empty when saved
    QString key;       // the saved row's key
};

// Adds or changes one row (key and name trimmed, held to their columns). The duplicate test, a
// re-check that an edited row still exists and is not built in, and the write
// run in one transaction; nothing is written on any refusal. A table with a
// page window refuses (NoRight) unless `account` holds a right to it.
SaveResult saveRow(const QSqlDatabase& db, const ListTable& t, SaveMode mode, const QString& key,
                   const QString& name, const OperatorAccount* account);

// What the dialog hands over: the key (ignored on add when generated), the
// name, and the display order and default mark where the table has them.
struct ListRowInput {
    QString key;
    QString name;
    QString order;
    bool shownByDefault = false;
};
// The same with the further columns.
SaveResult saveRow(const QSqlDatabase& db, const ListTable& t, SaveMode mode, const ListRowInput& row,
                   const OperatorAccount* account);

struct DeleteResult {
    enum Kind { Deleted, BuiltIn, InUse, Failed, NoRight };
    Kind kind = Failed;
    QString message;
};

// Deletes the row `key` and writes its log row, in one transaction. The row
// is locked first and refused (InUse) while a table of `namedBy` names it;
// a writer that holds the row for share while it writes such a name is
// either waited for and then found, or finds the row gone. Refused (NoRight)
// as a save is.
DeleteResult deleteRow(const QSqlDatabase& db, const ListTable& t, const QString& key, const QString& name,
                       const QString& operatorCode, const QString& siteCode, const OperatorAccount* account);

// Whether `account` may change the rows of `t` (always, without a page window).
bool mayChange(const ListTable& t, const OperatorAccount* account);

} // namespace lume::settings
