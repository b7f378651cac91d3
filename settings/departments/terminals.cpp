// Reading and writing the handheld terminals.
#include "settings/departments/terminals.h"

#include <QSqlQuery>
#include <QStringEncoder>

#include "foundation/base/typedtext.h"
#include "foundation/db/datacontrol.h"
#include "foundation/db/routines.h"
#include "hotel/edits/references.h"
#include "settings/domain/pages.h"
#include "settings/domain/settingssession.h"

namespace lume::settings {

namespace {

// Lists, adds, changes and deletes the handheld terminals of a department, whose terminal and
// outlet tables come from venue(). The two writing functions first test the page's right, then do
// their work in one transaction. saveTerminal() checks the typed values before it opens the
// transaction, and tests for duplicates inside it, under a table lock. A refusal carries the
// message and, where one field is to blame, the name of the control to return to.
TerminalChange refused(const QString& message, const QString& control)
{
    return TerminalChange{false, message, control};
}

// Length in bytes, not characters: an ASCII letter takes one byte in GBK and a common Chinese
// character two, so "A1手" counts as 4.
qsizetype gbkBytes(const QString& text)
{
    QStringEncoder gbk("GBK");
    return QByteArray(gbk(text)).size();
}

} // namespace

QList<Outlet> terminalOutlets(const QSqlDatabase& db, Department department)
{
    QSqlQuery q = newQuery(db);
    // The table name comes from the venue and not from the user, which is why it may be put
    // straight into the statement.
    mustOpen(q, QStringLiteral("select Yyd_bh,Yyd_mc from %1 order by Yyd_bh").arg(venue(department).outletTable));
    QList<Outlet> out;
    while (q.next()) out << Outlet{q.value(0).toString().trimmed(), q.value(1).toString().trimmed()};
    return out;
}

ResultRows terminalRows(const QSqlDatabase& db, Department department)
{
    const Venue& v = venue(department);
    // The left join keeps a terminal whose outlet no longer exists; its outlet columns are then
    // null, and it can still be seen and corrected.
    return readRows(db, QStringLiteral("select * from %1 left join %2 on DcbYyd=Yyd_bh order by DcbBh")
                            .arg(v.terminalTable, v.outletTable));
}

TerminalChange saveTerminal(const SettingsSession& session, Department department, bool adding,
                            const TerminalEntry& entry, const BeforeCommit& beforeCommit)
{
    if (!pageGranted(kTerminalsWindow, session.account)) return refused(kNoPageRight, QString());
    // All later tests and statements use the trimmed values, so a number typed with spaces around
    // it meets the same duplicate test and is stored without them.
    const QString number = entry.number.trimmed();
    const QString product = entry.product.trimmed();
    const QString outlet = entry.outlet.trimmed();
    if (number.isEmpty()) return refused(QStringLiteral("请输入 点菜宝|本机编号"), QStringLiteral("Etbh"));
    if (product.isEmpty()) return refused(QStringLiteral("请输入 点菜宝|产品编号"), QStringLiteral("EtCpbh"));
    // The limit itself is refused: 79 ASCII characters pass and 80 do not, and for two-byte
    // characters 39 pass and 40 do not.
    if (gbkBytes(product) >= 80)
        return refused(QStringLiteral("手持机|产品编号 长度太长超出规范"), QStringLiteral("EtCpbh"));
    if (outlet.isEmpty()) return refused(QStringLiteral("请选择所属营业站点"), QStringLiteral("CBgzzd"));
    if (const TypedTextProblem p = checkTypedTexts({{QStringLiteral("手持机|本机编号"), number, 20, QStringLiteral("Etbh")},
                                                    {QStringLiteral("手持机|产品编号"), product, 80, QStringLiteral("EtCpbh")}});
        !p.ok())
        return refused(p.message, p.field);

    const Venue& v = venue(department);
    TerminalChange out;
    // The outlet must still be there, and stays until the commit.
    const auto outletHeld = [&](QSqlQuery& q) {
        const QString gone = hotel::edits::namedRowGone(
            q, v.terminalTable, QStringLiteral("DcbBh"), number,
            {{QStringLiteral("dcbyyd"), QStringLiteral("CBgzzd"), QStringLiteral("请选择所属营业站点")}});
        if (gone.isEmpty()) return true;
        out = refused(gone, QStringLiteral("CBgzzd"));
        return false;
    };
    const WriteOutcome w = runInOneTransaction(
        session.db, "saving a handheld terminal",
        [&](QSqlQuery& q) {
            // taken before the tests, so two stations adding one number queue up
            mustExec(q, QStringLiteral("lock table %1 in share row exclusive mode").arg(v.terminalTable));
            if (adding) {
                // Comparing in upper case makes "a01" and "A01" the same number, so they cannot
                // both be added.
                mustOpen(q, QStringLiteral("select 1 from %1 where upper(DcbBh)=upper(:a1)").arg(v.terminalTable),
                         {number});
                if (q.next()) {
                    out = refused(QStringLiteral("点菜宝|本机编号 已存在！"), QStringLiteral("Etbh"));
                    return false;
                }
                mustOpen(q, QStringLiteral("select 1 from %1 where upper(DcbCpbh)=upper(:a1)").arg(v.terminalTable),
                         {product});
                if (q.next()) {
                    out = refused(QStringLiteral("点菜宝|产品编号 已存在！"), QStringLiteral("EtCpbh"));
                    return false;
                }
                mustExec(q, QStringLiteral("insert into %1 (DcbBh,DcbCpbh,DcbYyd) values(:a1,:a2,:a3)").arg(v.terminalTable),
                         {number, product, outlet});
                return outletHeld(q);
            }
            // The terminal's own row is left out, otherwise saving it with an unchanged product
            // number would be refused as a duplicate. The number needs no such test here, because
            // it is the key and is not changed by an update.
            mustOpen(q, QStringLiteral("select 1 from %1 where upper(DcbCpbh)=upper(:a1) and DcbBh<>:a2").arg(v.terminalTable),
                     {product, number});
            if (q.next()) {
                out = refused(QStringLiteral("点菜宝|产品编号 已存在！"), QStringLiteral("EtCpbh"));
                return false;
            }
            mustExec(q, QStringLiteral("update %1 set DcbYyd=:a1,DcbCpbh=:a2 where DcbBh=:a3").arg(v.terminalTable),
                     {outlet, product, number});
            // deleted at another station since the list was read
            if (q.numRowsAffected() != 1) {
                out = refused(QStringLiteral("修改点菜宝信息失败！"), QString());
                return false;
            }
            return outletHeld(q);
        },
        beforeCommit);
    if (w.ok()) return TerminalChange{true, {}, {}};
    // A database failure left no refusal in out, so its message is built here. When a test in the
    // transaction said no, out already holds the reason and is returned below.
    if (w.result == WriteOutcome::Failed)
        return refused(shownFailure(w.error, adding ? QStringLiteral("增加点菜宝信息失败！")
                                                    : QStringLiteral("修改点菜宝信息失败！")),
                       QString());
    return out;
}

TerminalChange deleteTerminal(const SettingsSession& session, Department department, const QString& number,
                              const BeforeCommit& beforeCommit)
{
    if (!pageGranted(kTerminalsWindow, session.account)) return refused(kNoPageRight, QString());
    const Venue& v = venue(department);
    const WriteOutcome w = runInOneTransaction(
        session.db, "deleting a handheld terminal",
        [&](QSqlQuery& q) {
            mustExec(q, QStringLiteral("delete from %1 where DcbBh=:a1").arg(v.terminalTable), {number});
            // The log entry is part of the same transaction and throws if it cannot be written, so
            // a deletion is not committed without its entry.
            WriteLogOrThrow(q, session.operatorCode(), QStringLiteral("删除"), session.siteCode(), kLogProgram,
                            QStringLiteral("删除手持机【%1】的信息.").arg(number), QStringLiteral("N"));
            return true;
        },
        beforeCommit);
    if (w.ok()) return TerminalChange{true, {}, {}};
    return refused(shownFailure(w.error, QStringLiteral("删除失败！")), QString());
}

} // namespace lume::settings
