// Shared rows and values of the membership tests: a session on the test
// database, two levels, a count card of three lines, staff and a draft.
#pragma once

#include <QDate>
#include <QSqlQuery>

#include "foundation/base/clock.h"
#include "membership/domain/membersession.h"
#include "membership/members/memberrecord.h"
#include "testsupport/headoffice.h"
#include "testsupport/sqlfixture.h"

namespace memberfixture {

inline const QDateTime kNow(QDate(2024, 3, 5), QTime(10, 15, 0));

inline lume::membership::MemberSession session(const QSqlDatabase& db, const QString& rights = QStringLiteral("222222222222"))
{
    lume::membership::MemberSession s;
    s.db = db;
    s.local = db;
    s.operatorCode = QStringLiteral("801");
    s.rights = rights;
    s.businessLineCode = QStringLiteral("kf");
    s.line = lume::membership::businessLineFor(QStringLiteral("kf"));
    return s;
}

// A branch of a chain on `branch`, its head office the test database
// `office`: the main connection is the head office's, made as the program's
// start makes it (the station's one head-office connection); the levels and
// the top-ups stay at the branch. endChainSession ends it.
inline lume::membership::MemberSession chainSession(const QSqlDatabase& branch, const lume::test::TestDatabase& office,
                                                    const QString& branchId = QStringLiteral("BJ01"))
{
    lume::membership::MemberSession s = session(branch);
    s.chain = {QStringLiteral("Y"), lume::test::officeServerSetting(office), lume::test::testServer().password,
               branchId};
    lume::hotel::chain::HeadOffice head(s.chain, lume::hotel::chain::headOfficeConnectionName(branch));
    s.db = head.connect() ? head.db() : QSqlDatabase();
    return s;
}

// Ends a chainSession: its head-office connection closed and forgotten.
inline void endChainSession(lume::membership::MemberSession& s)
{
    const QString name = s.db.connectionName();
    s.db = QSqlDatabase();
    lume::test::dropConnection(name);
}

// Levels G1 金卡 (opening amount 500) and G2 银卡; count card C1 with three
// lines; two employees.
inline bool seedLevelsAndCards(const QSqlDatabase& db)
{
    using lume::test::insertRow;
    bool ok = insertRow(db, "hyjb", {{"hyjb_bh", "G1"}, {"hyjb_mc", "金卡"}, {"hyjb_je", "500"}})
              && insertRow(db, "hyjb", {{"hyjb_bh", "G2"}, {"hyjb_mc", "银卡"}, {"hyjb_je", "0"}})
              && insertRow(db, "jsjc", {{"jsjc_bh", "C1"}, {"jsjc_mc", "足浴十次卡"}, {"Jsjc_kkje", "880"}})
              && insertRow(db, "ygxx", {{"Ygxx_bh", "E01"}, {"Ygxx_xm", "张三"}})
              && insertRow(db, "ygxx", {{"Ygxx_bh", "E02"}, {"Ygxx_xm", "李四"}});
    const char* items[][2] = {{"1018", "中药足浴"}, {"1013", "洗裤子"}, {"1015", "熨衣服"}};
    int serial = 0;
    for (const auto& item : items)
        ok = ok && insertRow(db, "jsjcmx",
                             {{"jsjcmx_xh", QString::number(++serial)}, {"jsjcmx_bh", "C1"}, {"jsjcmx_cpbh", item[0]},
                              {"jsjcmx_cpmc", QString::fromUtf8(item[1])}, {"Jsjcmx_zsl", "10"}});
    return ok;
}

// A stored-value member of level 金卡, every field filled.
inline lume::membership::MemberDraft draft(const QString& number = QStringLiteral("M100"))
{
    lume::membership::MemberDraft d;
    d.number = number;
    d.name = QStringLiteral("王小明");
    d.sex = QStringLiteral("男");
    d.cardType = lume::membership::kStoredValueCard;
    d.level = QStringLiteral("金卡");
    d.levelCode = QStringLiteral("G1");
    d.state = lume::membership::kStateNormal;
    d.opened = QDate(2024, 3, 5);
    d.expires = QDate(2025, 3, 5);
    d.birthday = QDate(1990, 6, 1);
    d.idType = QStringLiteral("身份证");
    d.amount = QStringLiteral("0");
    d.method = QStringLiteral("现金");
    return d;
}

inline QString one(const QSqlDatabase& db, const char* sql, const QStringList& params = {})
{
    return lume::test::scalar(db, QString::fromUtf8(sql), params);
}

} // namespace memberfixture
