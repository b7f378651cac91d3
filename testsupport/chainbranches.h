// A chain in tests: a head office and two branches, each a database of its
// own on the test server, and at each branch a desk session in the chain.
#pragma once

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <memory>

#include "desk/domain/session.h"
#include "desk/shell/programlaunches.h"
#include "hotel/chain/chainlink.h"
#include "membership/members/memberrecord.h"
#include "testsupport/desksession.h"
#include "testsupport/headoffice.h"
#include "testsupport/sqlfixture.h"
#include "testsupport/testdatabase.h"

namespace lume::test {

struct TestChain {
    static inline const QString branchIds[2] = {QStringLiteral("BJ01"), QStringLiteral("SH02")};

    std::unique_ptr<TestDatabase> office;
    std::unique_ptr<TestDatabase> branches[2];
    std::unique_ptr<desk::Session> desks[2];

    // The head office `<name>-office` and the branches `<name>-branch0` and
    // `<name>-branch1` (ids BJ01, SH02): each branch with member level G1
    // (金卡) and its LsSet row naming the head office; its desk session on
    // it in the chain, whose operator (801, 802) exists as a program started
    // for him needs, with every member right. False (told to the log) when
    // a step failed.
    bool open(const QString& name)
    {
        office = std::make_unique<TestDatabase>(name + QStringLiteral("-office"));
        if (!office->isValid()) return failed("the head office's database");
        const TestServer server = testServer();
        for (int i = 0; i < 2; ++i) {
            branches[i] = std::make_unique<TestDatabase>(name + QStringLiteral("-branch%1").arg(i));
            const QSqlDatabase db = branches[i]->db();
            if (!branches[i]->isValid()) return failed("a branch's database");
            if (!insertRow(db, "hyjb", {{"hyjb_bh", "G1"}, {"hyjb_mc", "金卡"}})
                || !pointAtHeadOffice(db, *office, branchIds[i]))
                return failed("a branch's level or chain settings");
            desks[i] = deskSession(db);
            desk::Session& desk = *desks[i];
            desk.connection.server = server.serverName();
            desk.connection.password = server.password;
            desk.connection.catalogue = branches[i]->name();
            desk.account.code = QStringLiteral("80%1").arg(i + 1);
            if (!insertRow(db, "czy", {{"czy_bh", desk.account.code}, {"czy_mc", "收银员"}, {"czy_qx", "1001"},
                                       {"czy_zt", "Y"}}))
                return failed("a branch's operator");
            desk.account.rightFlags.insert(QStringLiteral("kf_hygl"), QStringLiteral("222222222222"));
            desk::loadChain(desk);
        }
        return true;
    }

    // Cardlume's arguments as branch `i`'s desk starts it, its environment
    // (the password the desk passes) set.
    QStringList cardlumeArguments(int i) const
    {
        const LaunchCommand launch = desk::membershipCommand(*desks[i]);
        for (auto it = launch.environment.cbegin(); it != launch.environment.cend(); ++it)
            qputenv(qPrintable(it.key()), it.value().toUtf8());
        return launch.arguments;
    }

    // The desks' head-office connections closed, the sessions and databases gone.
    void close()
    {
        for (int i = 0; i < 2; ++i) {
            if (branches[i]) dropConnection(hotel::chain::headOfficeConnectionName(branches[i]->db()));
            desks[i].reset();
            branches[i].reset();
        }
        office.reset();
    }

private:
    static bool failed(const char* what)
    {
        qWarning("the test chain: %s could not be made", what);
        return false;
    }
};

// A new member as Cardlume's editor holds it: a stored-value card of level
// G1 (金卡) opened on `day` with `amount` paid in cash.
inline membership::MemberDraft storedValueMember(const QString& number, const QString& amount, const QDate& day)
{
    membership::MemberDraft d;
    d.number = number;
    d.name = QStringLiteral("新会员");
    d.sex = QStringLiteral("女");
    d.cardType = membership::kStoredValueCard;
    d.level = QStringLiteral("金卡");
    d.levelCode = QStringLiteral("G1");
    d.state = membership::kStateNormal;
    d.opened = d.expires = d.birthday = day;
    d.amount = amount;
    d.method = QStringLiteral("现金");
    return d;
}

} // namespace lume::test
