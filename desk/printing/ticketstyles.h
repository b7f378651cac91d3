// The ticket styles of HcCcDyys as the ticket-style designer reads and writes
// them: the list of names, one style's values, and the save, save-as and
// delete, each in one transaction with its log row.
#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>

#include "foundation/db/onetransaction.h"

namespace lume::desk::printing {

namespace ticketMsg {
inline const QString Saved = QStringLiteral("保存成功");
inline const QString Deleted = QStringLiteral("删除成功!");
inline const QString BuiltInNoDelete = QStringLiteral("此打印样式为系统内置项,不允许删除");
inline const QString NameEmpty = QStringLiteral("请输入样式名称！");
inline const QString NoStyleToDelete = QStringLiteral("请先选择要删除的【打印样式】");
inline QString exists(const QString& name) { return QStringLiteral("打印样式【%1】已存在！").arg(name); }
inline QString askDelete(const QString& name) { return QStringLiteral("确定要删除打印样式【%1】吗？").arg(name); }
// The style was deleted at another station since it was loaded.
inline QString gone(const QString& name)
{
    return QStringLiteral("打印样式【%1】已不存在，请重新选择！").arg(name);
}
} // namespace ticketMsg

// One detail column: shown or not, and its width in half-width characters.
struct TicketColumn {
    bool shown = false;
    int width = 0;
};

// A style's values, named after their columns (HcCcDyys + name).
struct TicketStyleValues {
    int HZFS = 0;   // characters per line
    bool DJLX = false, XH = false, ZTH = false, RS = false, SJ = false, CZY = false;
    bool MXBT = false, KHYQ = false;
    TicketColumn XMMC, DJ, ZHDJ, XFSL, DW, JE, HHJE;
};

// Who writes, for the log rows.
struct TicketStyleAuthor {
    QString operatorCode;
    QString siteCode;
};

// The names in the order the database returns them. Throws DbError.
QStringList ticketStyleNames(const QSqlDatabase& db);
// The style of the name, when exactly one row carries it. Throws DbError.
std::optional<TicketStyleValues> loadTicketStyleValues(const QSqlDatabase& db, const QString& name);

struct TicketStyleWrite {
    enum Result {
        Done,
        BuiltIn,   // save: a built-in style is only saved under a new name
        Missing,   // save: no row of the name any more; delete: none to delete
        Exists,    // save as: the name is taken
        Failed,    // the database refused; nothing was written
    };
    Result result = Failed;
    QString error;   // when Failed: what the user may be told
    bool ok() const { return result == Done; }
};

// Updates the style of `name` in place (widths of hidden columns stored as 0).
TicketStyleWrite saveTicketStyle(const QSqlDatabase& db, const TicketStyleAuthor& author, const QString& name,
                                 const TicketStyleValues& values, const BeforeCommit& beforeCommit = {});
// Inserts a new style `newName` (trimmed); `fromName` names the style shown, for the log.
TicketStyleWrite saveTicketStyleAs(const QSqlDatabase& db, const TicketStyleAuthor& author, const QString& fromName,
                                   const QString& newName, const TicketStyleValues& values,
                                   const BeforeCommit& beforeCommit = {});
// Deletes a style that is not built in; BuiltIn when it is or is gone.
TicketStyleWrite deleteTicketStyle(const QSqlDatabase& db, const TicketStyleAuthor& author, const QString& name,
                                   const BeforeCommit& beforeCommit = {});

} // namespace lume::desk::printing
