// Reading and writing the ticket styles of HcCcDyys.
#include "desk/printing/ticketstyles.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include "foundation/db/onetransaction.h"
#include "foundation/db/datacontrol.h"
#include "foundation/db/routines.h"

namespace lume::desk::printing {

namespace {

const QString kLogKind = QStringLiteral("自定义幅面设置");
const QString kLogProgram = QStringLiteral("客房前台");
// Flag columns are compared with this exact text, so a null, empty or lower-case value reads as
// off.
const QString kYes = QStringLiteral("Y");

QString yesNo(bool on) { return on ? kYes : QStringLiteral("N"); }

// The values after the name, in the order of the columns below: hidden
// columns' widths and the cooking note's width are stored as 0, and every
// row written here is not built in.
QStringList valueTexts(const TicketStyleValues& v)
{
    // One column becomes two texts, its flag and its width. A shown column of width 12 gives "Y"
    // and "12"; hidden with the same width it gives "N" and "0", so the width is lost once the
    // style is saved.
    const auto column = [](const TicketColumn& c) {
        return QStringList{yesNo(c.shown), QString::number(c.shown ? c.width : 0)};
    };
    // The order must follow kValueColumns entry by entry, because texts meet their columns only by
    // position: 7 texts here, 12 from the six columns below and 6 more make the 25 that :a2 to
    // :a26 expect.
    QStringList out{QString::number(v.HZFS), yesNo(v.DJLX), yesNo(v.XH), yesNo(v.ZTH), yesNo(v.RS), yesNo(v.SJ),
                    yesNo(v.CZY)};
    out << column(v.XMMC) << column(v.DJ) << column(v.ZHDJ) << column(v.XFSL) << column(v.JE) << column(v.HHJE);
    // The fixed "0" lands in HcCcDyysKHYQKD and the fixed "N" in HcCcDyysXTNZ, the built-in flag.
    // DW comes last, after MXBT, unlike its place in TicketStyleValues.
    out << yesNo(v.KHYQ) << QStringLiteral("0") << QStringLiteral("N") << yesNo(v.MXBT) << column(v.DW);
    return out;
}

// The columns valueTexts fills, :a2 to :a26 (the name is :a1).
const char* const kValueColumns[] = {
    "HcCcDyysHZFS", "HcCcDyysDJLX", "HcCcDyysXH",    "HcCcDyysZTH",    "HcCcDyysRS",     "HcCcDyysSJ",
    "HcCcDyysCZY",  "HcCcDyysXMMC", "HcCcDyysXMKD",  "HcCcDyysDJ",     "HcCcDyysDJKD",   "HcCcDyysZHDJ",
    "HcCcDyysZHDJKD", "HcCcDyysXFSL", "HcCcDyysXFSLKD", "HcCcDyysJE",  "HcCcDyysJEKD",   "HcCcDyysHHJE",
    "HcCcDyysHHJEKD", "HcCcDyysKHYQ", "HcCcDyysKHYQKD", "HcCcDyysXTNZ", "HcCcDyysMXBT",  "HcCcDyysDW",
    "HcCcDyysDWKD",
};

// Gives "HcCcDyysHZFS=:a2,HcCcDyysDJLX=:a3" and so on from the column list. The key :a1 stands
// last in the statement but first in the value list, so the placeholder's number counts, not its
// place in the text.
QString updateSql()
{
    QStringList sets;
    int n = 2;
    for (const char* c : kValueColumns) sets << QStringLiteral("%1=:a%2").arg(QLatin1String(c)).arg(n++);
    return QStringLiteral("update HcCcDyys set %1 where HcCcDyysYSMC=:a1").arg(sets.join(u','));
}

// Numbers the columns from :a2 just as updateSql does, so both statements can take their values
// from valueTexts. A column added to the list needs its text at the same position there.
QString insertSql()
{
    QStringList columns{QStringLiteral("HcCcDyysYSMC")}, params{QStringLiteral(":a1")};
    int n = 2;
    for (const char* c : kValueColumns) {
        columns << QLatin1String(c);
        params << QStringLiteral(":a%1").arg(n++);
    }
    // A name taken meanwhile by another station inserts nothing, so the count tells.
    return QStringLiteral("insert into HcCcDyys (%1) values (%2) on conflict (HcCcDyysYSMC) do nothing")
        .arg(columns.join(u','), params.join(u','));
}

void writeLog(QSqlQuery& q, const TicketStyleAuthor& author, const QString& text)
{
    WriteLog(q, author.operatorCode, kLogKind, author.siteCode, kLogProgram, text, QStringLiteral("N"));
}

// Turns the transaction's outcome into a TicketStyleWrite. The refusal comes by pointer because
// the work may change it while it runs, so it is read only after runInOneTransaction has returned.
// An outcome that is neither Done nor Refused keeps the initial Failed and brings its error text.
TicketStyleWrite runWrite(const QSqlDatabase& db, const char* what, TicketStyleWrite::Result* refusal,
                     const std::function<bool(QSqlQuery&)>& work, const BeforeCommit& beforeCommit)
{
    TicketStyleWrite out;
    const WriteOutcome outcome = runInOneTransaction(db, what, work, beforeCommit);
    if (outcome.result == WriteOutcome::Done) out.result = TicketStyleWrite::Done;
    else if (outcome.result == WriteOutcome::Refused) out.result = *refusal;
    else out.error = outcome.error;
    return out;
}

} // namespace

QStringList ticketStyleNames(const QSqlDatabase& db)
{
    QSqlQuery q = newQuery(db);
    mustOpen(q, QStringLiteral("select HcCcDyysYSMC from HcCcDyys order by HcCcDyysYSMC"));
    QStringList out;
    while (q.next()) out << q.value(0).toString();
    return out;
}

std::optional<TicketStyleValues> loadTicketStyleValues(const QSqlDatabase& db, const QString& name)
{
    QSqlQuery q = newQuery(db);
    mustOpen(q, QStringLiteral("select * from HcCcDyys where HcCcDyysYSMC = :a1"), {name});
    if (!q.next()) return std::nullopt;
    // The record is taken before the second next(), which moves off the row and only tests whether
    // another one carries the name. No row and two rows both give nullopt.
    const QSqlRecord r = q.record();
    if (q.next()) return std::nullopt;
    const auto on = [&](const char* c) { return r.value(QStringLiteral("HcCcDyys") + QLatin1String(c)).toString() == kYes; };
    // A null or non-numeric value reads as 0.
    const auto number = [&](const char* c) { return r.value(QStringLiteral("HcCcDyys") + QLatin1String(c)).toInt(); };
    const auto column = [&](const char* flagColumn, const char* widthColumn) {
        return TicketColumn{on(flagColumn), number(widthColumn)};
    };
    TicketStyleValues v;
    v.HZFS = number("HZFS");
    v.DJLX = on("DJLX");
    v.XH = on("XH");
    v.ZTH = on("ZTH");
    v.RS = on("RS");
    v.SJ = on("SJ");
    v.CZY = on("CZY");
    v.MXBT = on("MXBT");
    v.KHYQ = on("KHYQ");
    v.XMMC = column("XMMC", "XMKD");
    v.DJ = column("DJ", "DJKD");
    v.ZHDJ = column("ZHDJ", "ZHDJKD");
    v.XFSL = column("XFSL", "XFSLKD");
    v.DW = column("DW", "DWKD");
    v.JE = column("JE", "JEKD");
    v.HHJE = column("HHJE", "HHJEKD");
    return v;
}

TicketStyleWrite saveTicketStyle(const QSqlDatabase& db, const TicketStyleAuthor& author, const QString& name,
                                 const TicketStyleValues& values, const BeforeCommit& beforeCommit)
{
    const QString key = name.trimmed();
    TicketStyleWrite::Result refusal = TicketStyleWrite::Missing;
    return runWrite(
        db, "ticket style save", &refusal,
        [&](QSqlQuery& q) {
            // The row lock keeps another station from changing or deleting the style between this
            // check and the update. A null flag reads as empty text and so counts as not built in.
            mustOpen(q, QStringLiteral("select HcCcDyysXTNZ from HcCcDyys where HcCcDyysYSMC =:a1 for update"), {key});
            if (!q.next()) {
                refusal = TicketStyleWrite::Missing;
                return false;
            }
            if (q.value(0).toString() == kYes) {
                refusal = TicketStyleWrite::BuiltIn;
                return false;
            }
            mustExec(q, updateSql(), QStringList{key} + valueTexts(values));
            writeLog(q, author, QStringLiteral("修改幅面[%1]").arg(key));
            return true;
        },
        beforeCommit);
}

TicketStyleWrite saveTicketStyleAs(const QSqlDatabase& db, const TicketStyleAuthor& author, const QString& fromName,
                                   const QString& newName, const TicketStyleValues& values,
                                   const BeforeCommit& beforeCommit)
{
    const QString key = newName.trimmed();
    TicketStyleWrite::Result refusal = TicketStyleWrite::Exists;
    return runWrite(
        db, "ticket style save as", &refusal,
        [&](QSqlQuery& q) {
            mustExec(q, insertSql(), QStringList{key} + valueTexts(values));
            // Returns before the log row is written, so a taken name leaves no entry about a save;
            // runWrite then reports Exists.
            if (q.numRowsAffected() != 1) return false;
            // Both names go into one arg call, so a "%2" inside fromName stays plain text.
            writeLog(q, author, QStringLiteral("修改幅面[%1]另存为[%2]").arg(fromName, key));
            return true;
        },
        beforeCommit);
}

TicketStyleWrite deleteTicketStyle(const QSqlDatabase& db, const TicketStyleAuthor& author, const QString& name,
                                   const BeforeCommit& beforeCommit)
{
    const QString key = name.trimmed();
    TicketStyleWrite::Result refusal = TicketStyleWrite::BuiltIn;
    return runWrite(
        db, "ticket style delete", &refusal,
        [&](QSqlQuery& q) {
            // The coalesce is needed because null <> 'Y' is null in SQL and would pass over a
            // style whose flag was never set. A built-in style and a missing one both find no row
            // here, so both end as BuiltIn.
            mustOpen(q,
                     QStringLiteral("select HcCcDyysXTNZ from HcCcDyys where HcCcDyysYSMC = :a1 "
                                    "and coalesce(HcCcDyysXTNZ, '') <> :a2 for update"),
                     {key, kYes});
            if (!q.next()) return false;
            mustExec(q, QStringLiteral("delete from HcCcDyys where HcCcDyysYSMC = :a1"), {key});
            writeLog(q, author, QStringLiteral("删除幅面[%1]").arg(key));
            return true;
        },
        beforeCommit);
}

} // namespace lume::desk::printing
