// Rights groups and their guards.
#include "settings/operators/rightsgroups.h"

#include <QSqlQuery>

#include "foundation/auth/rights.h"
#include "foundation/base/typedtext.h"
#include "foundation/db/datacontrol.h"
#include "foundation/db/onetransaction.h"
#include "foundation/db/routines.h"
#include "hotel/edits/references.h"
#include "hotel/numbering/numbers.h"
#include "hotel/rights/rightsmap.h"
#include "settings/domain/settingssession.h"

namespace lume::settings {

namespace {

// Every column the editor writes after code and name, the module string first.
QStringList writtenColumns()
{
    // saveGroup relies on this order: it lines its values up with these names and binds entry i as
    // parameter i + 3. The names are in lower case because the rights strings are keyed that way.
    QStringList cols;
    for (const RightsColumn& c : rightsMap()) cols << c.column.toLower();
    return cols;
}

int countOperatorsPageHolders(const QSqlDatabase& db)
{
    // Read as every program reads the strings, not by their raw characters.
    QSqlQuery q = newQuery(db);
    // The join leaves out operators whose group does not exist. Without the coalesce a null state
    // would make the comparison null and drop the row, though such an operator counts as usable.
    mustOpen(q, QStringLiteral("select czqx_fun, xtsz_jcsz from czy, czqx where czy_qx=czqx_bh "
                               "and coalesce(trim(czy_zt),'') <> 'N'"));
    int holders = 0;
    while (q.next()) {
        RightsGroup g;
        // Only the two strings that opensOperatorsPage looks at are filled; the rest of this group
        // stays empty.
        g.modules = readRightsString(q.value(0).toString()).digits;
        g.strings.insert(QStringLiteral("xtsz_jcsz"), readRightsString(q.value(1).toString()).digits);
        if (opensOperatorsPage(g)) ++holders;
    }
    return holders;
}

QString digitsOf(const RightsGroup& g, const RightsColumn& c)
{
    // The module string has its own field, the others are looked up by lower-case name. A column
    // that was never filled gives an empty string, which grants nothing.
    return c.column == kModuleColumn ? g.modules : g.strings.value(c.column.toLower());
}

QString shownDigits(const RightsGroup& g, const RightsColumn& c)
{
    // The "?" never equals a string of digits, so replacing an unreadable value shows up in the
    // log as a change.
    return g.unreadable.contains(c.column, Qt::CaseInsensitive) ? QStringLiteral("?") : digitsOf(g, c);
}

} // namespace

// Gives the one-based position in the module string, chosen by the column's prefix; 0 means the
// column switches no module.
int moduleDigitOf(const QString& column)
{
    const QString c = column.toLower();
    if (c.startsWith(QLatin1String("xtsz_"))) return 1;
    if (c.startsWith(QLatin1String("cy_"))) return 2;
    if (c.startsWith(QLatin1String("kf_"))) return 3;
    if (c.startsWith(QLatin1String("kc_"))) return 4;
    if (c.startsWith(QLatin1String("rs_"))) return 5;
    if (c == u"pos_qx") return 6;
    if (c.startsWith(QLatin1String("xy_"))) return 7;
    return 0;
}

QString moduleStringFor(const RightsStrings& strings)
{
    // Starts with all seven modules off ('1') and turns one on ('2') as soon as a string of that
    // module grants anything. With kf_ rights "1211" alone the result is "1121111", since kf_ is
    // position 3.
    QString digits(7, u'1');
    for (auto it = strings.begin(); it != strings.end(); ++it) {
        const int d = moduleDigitOf(it.key());
        if (d > 0 && it.value().contains(u'2')) digits[d - 1] = u'2';
    }
    return digits;
}

QString fullLengthRights(const QString& column, const QString& digits)
{
    const RightsColumn* c = rightsColumn(column);
    // The result has the column's full length whatever came in: for a length of 4, "2" becomes
    // "2111" and an empty string "1111". Positions past that length are dropped. A column not in
    // the map keeps the length it was given.
    const int n = c ? c->length() : int(digits.size());
    QString out(n, u'1');
    for (int i = 0; i < n; ++i)
        if (rightGranted(digits, i + 1)) out[i] = u'2';
    return out;
}

bool readGroup(const QSqlDatabase& db, const QString& code, RightsGroup* group)
{
    QSqlQuery q = newQuery(db);
    mustOpen(q, QStringLiteral("select * from czqx where czqx_bh=:a1"), {code});
    // The group is left untouched when no row is found, so callers must look at the result before
    // using it.
    if (!q.next()) return false;
    group->code = fieldText(q, QStringLiteral("czqx_bh"));
    group->name = fieldText(q, QStringLiteral("czqx_mc"));
    group->strings.clear();
    group->unreadable.clear();
    // Collects the name and the raw strings as one text that saveGroup compares to notice a save
    // made in between. The raw text is taken, not the digits read from it, so a difference that
    // reads the same still counts. The separator keeps neighbouring values from running together.
    group->stored = group->name;
    for (const RightsColumn& c : rightsMap()) {
        const QString raw = fieldText(q, c.column);
        const StoredRights read = readRightsString(raw);
        group->stored += u'\x1f' + raw;
        // The column is noted but the reading goes on, so one unreadable string does not keep the
        // group from loading.
        if (!read.readable) group->unreadable << c.column;
        if (c.column == kModuleColumn) group->modules = read.digits;
        else group->strings.insert(c.column.toLower(), read.digits);
    }
    return true;
}

// Both rights are needed: with position 16 granted but the module off, the page stays closed. The
// editor's own check and the holder count both use this test, so they agree on who is an
// administrator.
bool opensOperatorsPage(const RightsGroup& rights)
{
    // The program's digit of the module string and position 16 of the basic settings.
    return rightGranted(rights.modules, 1) && rightGranted(rights.strings.value(QStringLiteral("xtsz_jcsz")), 16);
}

// Reads the editor's rights from the database at each call instead of relying on what he had at
// login, so a right withdrawn meanwhile no longer counts. No value means he has no rights to act
// with, and the callers refuse.
std::optional<RightsGroup> rightsHeldBy(const QSqlDatabase& db, const Editor& editor)
{
    QSqlQuery q = newQuery(db);
    mustOpen(q, QStringLiteral("select czy_qx, czy_zt from czy where upper(czy_bh)=upper(:a1)"),
             {editor.operatorCode.trimmed()});
    // An unknown code, a code matching several rows and a disabled operator all end here.
    if (q.size() != 1 || !q.next() || q.value(1).toString().trimmed() == u"N") return std::nullopt;
    RightsGroup held;
    if (!readGroup(db, q.value(0).toString().trimmed(), &held)) return std::nullopt;
    return held;
}

// Finds the first right that `after` grants, `before` did not have and the editor does not hold,
// and returns its caption; empty means none. With before "12", after "22" and held "11", position
// 1 is refused, while position 2 passes because it was there already. A null `before` makes every
// granted right count as new.
QString rightNotHeld(const RightsGroup& held, const RightsGroup* before, const RightsGroup& after)
{
    for (const RightsColumn& c : rightsMap()) {
        const QString granted = digitsOf(after, c);
        const QString had = before ? digitsOf(*before, c) : QString();
        const QString holds = digitsOf(held, c);
        for (int i = 1; i <= granted.size(); ++i)
            if (rightGranted(granted, i) && !rightGranted(had, i) && !rightGranted(holds, i)) {
                const QString caption = rightCaption(c.column, i);
                // A position without a caption is named by its number, so the result is never
                // empty for a right that is refused.
                return c.caption + u'-' + (caption.isEmpty() ? QString::number(i) : caption);
            }
    }
    return {};
}

// Goes through the throwing form of the log write, so a rights change is not committed without its
// log row.
void logRightsChange(QSqlQuery& q, const Editor& editor, const QString& kind, const QString& text)
{
    WriteLogOrThrow(q, editor.operatorCode, kind, editor.siteCode, kLogProgram, text, QStringLiteral("N"));
}

// Builds the log text. A new group lists just the columns that grant something, as name=digits; a
// changed one lists the columns that differ, as name:old→new, for example "1121→1221".
QString rightsDifference(const RightsGroup* before, const RightsGroup& after)
{
    QStringList parts;
    for (const RightsColumn& c : rightsMap()) {
        const QString now = digitsOf(after, c);
        if (!before) {
            if (now.contains(u'2')) parts << c.column + u'=' + now;
            continue;
        }
        const QString was = shownDigits(*before, c);
        if (was != now) parts << c.column + u':' + was + QStringLiteral("→") + now;
    }
    return parts.join(u';');
}

// This mode shuts out other writers and other holders of the same lock but lets plain reads go on.
// The savers and deleters of groups and operators all come through here, so they take the two
// tables in the same order and cannot deadlock on them. The locks last until the transaction ends.
void lockRightsTables(const QSqlDatabase& db)
{
    QSqlQuery q = newQuery(db);
    mustExec(q, QStringLiteral("lock table czqx in share row exclusive mode"));
    mustExec(q, QStringLiteral("lock table czy in share row exclusive mode"));
}

bool operatorsPageStillHeld(const QSqlDatabase& db)
{
    return countOperatorsPageHolders(db) > 0;
}

// An empty code adds a group, another one changes it. `loaded` is the group as the editor opened
// it and matters only for a change, where it shows whether someone saved in between.
GroupSave saveGroup(const QSqlDatabase& db, const Editor& editor, const QString& code, const QString& name,
                    const RightsStrings& strings, const RightsGroup& loaded)
{
    GroupSave r;
    const QString n = name.trimmed();
    if (n.isEmpty()) {
        r.kind = GroupSave::EmptyName;
        r.message = QStringLiteral("权限组名称不能为空！");
        return r;
    }
    if (const TypedTextProblem p = checkTypedTexts({{QStringLiteral("权限组名称"), n, 50, QStringLiteral("emc")}});
        !p.ok()) {
        r.kind = GroupSave::BadName;
        r.message = p.message;
        return r;
    }
    const bool adding = code.trimmed().isEmpty();
    if (!adding && code.trimmed() == kSystemGroupCode) {
        r.kind = GroupSave::SystemGroup;
        r.message = QStringLiteral("系统级权限组不能修改！");
        return r;
    }
    // Each column of the map gets a full-length string, also one the caller did not pass, which
    // then grants nothing.
    RightsStrings full;
    for (const RightsColumn& c : rightsMap()) {
        if (c.column == kModuleColumn) continue;
        const QString col = c.column.toLower();
        full.insert(col, fullLengthRights(col, strings.value(col)));
    }
    // Derived from the rights themselves, so a module is on exactly when one of its strings grants
    // something.
    const QString modules = moduleStringFor(full);
    const QStringList cols = writtenColumns();
    QStringList values;
    for (const QString& col : cols) values << (col == kModuleColumn.toLower() ? modules : full.value(col));

    // The group as it will be stored, built for the rights check and the log text; neither needs
    // its code.
    RightsGroup after;
    after.name = n;
    after.modules = modules;
    after.strings = full;

    QString failure;
    const TxEnd end = runTransaction(db, "rights group save", [&] {
        lockRightsTables(db);
        const std::optional<RightsGroup> held = rightsHeldBy(db, editor);
        if (!held || !opensOperatorsPage(*held)) {
            r.kind = GroupSave::NoRight;
            r.message = kNoRight;
            return false;
        }
        const int holdersBefore = countOperatorsPageHolders(db);
        QSqlQuery q = newQuery(db);
        if (adding) {
            // Names are compared trimmed and without case, so "Front" and "front " count as the
            // same group.
            mustOpen(q, QStringLiteral("select * from czqx where upper(trim(czqx_mc))=upper(:a1)"), {n});
            if (q.next()) {
                r.kind = GroupSave::DuplicateName;
                r.message = QStringLiteral("此权限组名称已存在！");
                return false;
            }
            if (const QString right = rightNotHeld(*held, nullptr, after); !right.isEmpty()) {
                r.kind = GroupSave::RightNotHeld;
                r.message = kRightNotHeld + right + QStringLiteral("！");
                return false;
            }
            // The number is drawn only after the checks that can refuse the new group.
            r.code = NewId(db);
            QStringList params;
            // The two extra parameters are code and name: with 8 columns the list runs from :a1 to
            // :a10, in the order of the values bound below.
            for (int i = 1; i <= cols.size() + 2; ++i) params << QStringLiteral(":a%1").arg(i);
            mustExec(q,
                     QStringLiteral("insert into czqx(czqx_bh,czqx_mc,%1) values(%2)")
                         .arg(cols.join(u','), params.join(u',')),
                     QStringList{r.code, n} + values);
            logRightsChange(q, editor, QStringLiteral("增加操作"),
                            editor.operatorCode + QStringLiteral("增加了名称为\"") + n + QStringLiteral("\"的权限组:")
                                + rightsDifference(nullptr, after));
            return true;
        }
        r.code = code.trimmed();
        RightsGroup before;
        if (!readGroup(db, r.code, &before)) {
            r.kind = GroupSave::Missing;
            r.message = QStringLiteral("此权限组已不存在，请刷新后重试！");
            return false;
        }
        // Saved over another station's save, this editor's ticks would undo
        // it unseen.
        if (before.stored != loaded.stored) {
            r.kind = GroupSave::Changed;
            r.message = kGroupChanged;
            return false;
        }
        // The group's own row is left out, so keeping its name or changing only the case is no
        // duplicate.
        mustOpen(q, QStringLiteral("select czqx_mc from czqx where upper(trim(czqx_mc))=upper(:a1) and czqx_bh<>:a2"),
                 {n, r.code});
        if (q.next()) {
            r.kind = GroupSave::DuplicateName;
            r.message = QStringLiteral("此权限组名称已存在！");
            return false;
        }
        // Rights the group already had pass even if the editor lacks them, so he can still rename
        // it or take rights away. In his own group, what he holds is what the group had, so any
        // right he adds there is refused.
        if (const QString right = rightNotHeld(*held, &before, after); !right.isEmpty()) {
            const bool ownGroup = held->code.trimmed() == r.code;
            r.kind = ownGroup ? GroupSave::OwnGroupRaised : GroupSave::RightNotHeld;
            r.message = ownGroup ? kOwnRightsRaised : kRightNotHeld + right + QStringLiteral("！");
            return false;
        }
        QStringList sets = {QStringLiteral("czqx_mc=:a2")};
        // Column parameters start at :a3, because :a1 is the code in the where clause and :a2 the
        // name.
        for (int i = 0; i < cols.size(); ++i) sets << QStringLiteral("%1=:a%2").arg(cols[i]).arg(i + 3);
        mustExec(q, QStringLiteral("update czqx set %1 where czqx_bh=:a1").arg(sets.join(u',')),
                 QStringList{r.code, n} + values);
        // Sees the update just made. If the group's new strings leave no usable operator able to
        // open the page, the save is refused and nothing is kept.
        if (holdersBefore > 0 && countOperatorsPageHolders(db) == 0) {
            r.kind = GroupSave::LastAdministrator;
            r.message = kLastAdministrator;
            return false;
        }
        // The log names the group by its old name and adds the new one only when it changed.
        QString text = editor.operatorCode + QStringLiteral("修改了名称为\"") + before.name.trimmed()
                       + QStringLiteral("\"的权限组:");
        if (before.name.trimmed() != n) text += QStringLiteral("名称→\"") + n + QStringLiteral("\";");
        logRightsChange(q, editor, QStringLiteral("修改操作"), text + rightsDifference(&before, after));
        return true;
    }, {}, &failure);
    if (end == TxEnd::Committed) {
        r.kind = GroupSave::Saved;
        r.message.clear();
    } else if (end == TxEnd::Failed) {
        r.kind = GroupSave::Failed;
        r.message = shownFailure(failure, QStringLiteral("保存失败！"));
    }
    return r;
}

// The row is found by code alone; the name serves only the log text.
GroupDelete deleteGroup(const QSqlDatabase& db, const Editor& editor, const QString& code, const QString& name)
{
    GroupDelete r;
    if (code.trimmed() == kSystemGroupCode) {
        r.kind = GroupDelete::SystemGroup;
        r.message = QStringLiteral("系统级权限组不能删除！");
        return r;
    }
    QString failure;
    const TxEnd end = runTransaction(db, "rights group delete", [&] {
        lockRightsTables(db);
        const std::optional<RightsGroup> held = rightsHeldBy(db, editor);
        if (!held || !opensOperatorsPage(*held)) {
            r.kind = GroupDelete::NoRight;
            r.message = kNoRight;
            return false;
        }
        QSqlQuery q = newQuery(db);
        // Checked under the table locks, so no operator can be put into the group between this
        // check and the delete.
        if (const QString use = hotel::edits::stillNamed(q, QStringLiteral("czqx"), QStringLiteral("czqx_bh"), code);
            !use.isEmpty()) {
            r.kind = GroupDelete::HasOperators;
            r.message = use;
            return false;
        }
        WriteLog(q, editor.operatorCode, QStringLiteral("删除操作"), editor.siteCode, kLogProgram,
                 editor.operatorCode + QStringLiteral("删除了名称为\"") + name + QStringLiteral("\"的权限组."),
                 QStringLiteral("N"));
        mustExec(q, QStringLiteral("delete from czqx where czqx_bh=:a1"), {code});
        return true;
    }, {}, &failure);
    // On a refusal neither branch applies, and the kind and message set in the transaction are
    // returned as they are.
    if (end == TxEnd::Committed) {
        r.kind = GroupDelete::Deleted;
    } else if (end == TxEnd::Failed) {
        r.kind = GroupDelete::Failed;
        r.message = shownFailure(failure, QStringLiteral("删除失败！"));
    }
    return r;
}

} // namespace lume::settings
