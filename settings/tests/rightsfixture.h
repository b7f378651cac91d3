// Rights groups and operators written straight into a test database.
#pragma once

#include <QMap>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

#include "foundation/auth/operatoraccount.h"
#include "foundation/auth/passworddigest.h"
#include "foundation/db/datacontrol.h"
#include "hotel/rights/rightsmap.h"
#include "settings/domain/pages.h"
#include "settings/operators/rightsgroups.h"

namespace lume::settings::testing {

// A group granting the given positions (column -> digits); every other
// column "1" to its full length. The module string follows from `modules`.
inline bool insertGroup(const QSqlDatabase& db, const QString& code, const QString& name, const QString& modules,
                        const QMap<QString, QString>& digits)
{
    QStringList cols = {QStringLiteral("czqx_bh"), QStringLiteral("czqx_mc")};
    QStringList values = {code, name};
    for (const RightsColumn& c : rightsMap()) {
        cols << c.column;
        if (c.column == kModuleColumn) values << modules;
        else values << digits.value(c.column.toLower(), fullRights(c.column, false));
    }
    QStringList params;
    for (int i = 1; i <= values.size(); ++i) params << QStringLiteral(":a%1").arg(i);
    QSqlQuery q = newQuery(db);
    return ExecWithParams(q, QStringLiteral("insert into czqx (%1) values (%2)").arg(cols.join(u','), params.join(u',')),
                          values);
}

inline bool insertOperator(const QSqlDatabase& db, const QString& code, const QString& group,
                           const QString& password = {}, const QString& state = QStringLiteral("Y"))
{
    QSqlQuery q = newQuery(db);
    return ExecWithParams(q,
                          QStringLiteral("insert into czy (czy_bh,czy_mc,czy_mm,czy_qx,czy_zt,czy_ztm,czy_qd,czy_dz) "
                                         "values (:a1,:a2,:a3,:a4,:a5,:a6,'0','1')"),
                          {code, QStringLiteral("操作员") + code,
                           password.isEmpty() ? QStringLiteral(" ") : PasswordDigest(password), group, state,
                           state == u"Y" ? QStringLiteral("可用") : QStringLiteral("停用")});
}

// The group as an editor loads it before he saves it.
inline RightsGroup loadedGroup(const QSqlDatabase& db, const QString& code)
{
    RightsGroup g;
    readGroup(db, code, &g);
    return g;
}

inline QString value(const QSqlDatabase& db, const QString& sql, const QStringList& values = {})
{
    QSqlQuery q = newQuery(db);
    if (!OpenWithParams(q, sql, values) || !q.next()) return QStringLiteral("<none>");
    return q.value(0).toString();
}

// The settings program with every page of it granted.
inline void grantAllPages(OperatorAccount& account)
{
    account.modules = QStringLiteral("2222222");
    for (const char* c : {"xtsz_jcsz", "xtsz_cysz", "xtsz_kfsz", "xtsz_xysz"})
        account.rightFlags.insert(QLatin1String(c), fullRights(QLatin1String(c), true));
}

// Takes the page window `window` away: its links' positions, or the
// settings program itself for a page without a position.
inline void withdrawPage(OperatorAccount& account, const QString& window)
{
    for (const PageLink& l : pageLinks()) {
        if (l.window != window) continue;
        if (l.rightsColumn.isEmpty()) {
            account.modules[kSettingsModulePosition - 1] = u'1';
            continue;
        }
        QString digits = account.rights(l.rightsColumn);
        if (digits.size() >= l.rightsPosition) digits[l.rightsPosition - 1] = u'1';
        account.rightFlags.insert(l.rightsColumn.toLower(), digits);
    }
}

// Positions 1 and 16 of the basic settings: payment methods and operators.
inline QString operatorsPageRights()
{
    QString d = fullRights(QStringLiteral("xtsz_jcsz"), false);
    d[15] = u'2';
    return d;
}

} // namespace lume::settings::testing
