// Writing members: the editor's add with its count card, photo and opening
// top-up in one transaction, its refusals, the race of two stations on one
// card number, the change of a member, and delete, loss and password reset.
#include <QBuffer>
#include <QDeadlineTimer>
#include <QImage>
#include <QThread>
#include <atomic>

#include "foundation/auth/passworddigest.h"
#include "foundation/db/datacontrol.h"
#include "foundation/db/onetransaction.h"
#include "hotel/chain/chainlink.h"
#include "hotel/members/memberlookup.h"
#include "memberfixture.h"
#include "testsupport/fakemessages.h"
#include "testsupport/stations.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using namespace lume::membership;
using namespace memberfixture;
using lume::test::FakeMessages;
using lume::test::TestDatabase;
using lume::test::holdUntilAnotherWaits;

namespace {

// Drives the functions that write members against test databases and then reads the tables back
// with SQL, so the checks rest on what was stored and not only on the returned result. A draft
// from the fixture is altered, passed on with a session, and the rows are compared as one joined
// text. The race tests run two stations at once, the first holding its transaction open until the
// second waits on it. The chain tests use separate databases for branch and head office, joined by
// a session that has to be ended.
QByteArray jpegPhoto()
{
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The buffer must be open for writing before the image is saved into it. The picture is only 8
    // by 6, so storing it involves no scaling.
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return bytes;
}

// Everything an add may write, counted.
QString written(const QSqlDatabase& db)
{
    // The order is members, count-card rows, photos, top-ups, payment lines. "1/0/0/1/1" thus
    // reads as one member with one top-up and its payment line, without count cards or photo.
    return one(db, "select (select count(*) from hy)||'/'||(select count(*) from hyjcmx)||'/'||(select count(*) from hyzp)"
                   "||'/'||(select count(*) from hycz)||'/'||(select count(*) from zdfkmxkf)");
}


} // namespace

// Each test makes its own database, and each row of a _data table starts from a new one. Where a
// refusal is tested, the stored rows are compared as well as the message, because a refusal that
// left something behind would otherwise pass.
class MemberRecordTest : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test and each data row. The clock is put to kNow, so the dates written can
    // be compared with fixed texts such as 2024-03-05.
    void init() { Clock::set(kNow, true); }
    // Runs after a failed test too, so a set clock does not reach the next one.
    void cleanup() { Clock::reset(); }

    // A stored-value member with a password, a count card of three lines, a
    // photo and 500 opened with: the row with the password's digest, one
    // count-card row per line, the photo's bytes and the opening top-up with
    // its payment line, so the shift's takings see the money.
    void addWritesEverythingTogether()
    {
        TestDatabase t;
        QVERIFY(seedLevelsAndCards(t.db()));
        // The blanks around the number are there to be trimmed: the rows below are all expected
        // under M100.
        MemberDraft d = draft(QStringLiteral("  M100 "));
        d.password = d.confirmation = QStringLiteral("123456");
        d.countCard = QStringLiteral("C1");
        d.photo = jpegPhoto();
        d.amount = QStringLiteral("500");
        d.adviser = QStringLiteral("张三");
        d.adviserCode = QStringLiteral("E01");
        const SaveResult r = addMember(session(t.db()), d);
        QVERIFY2(r.saved, qPrintable(r.message));
        // The 500 typed once is expected three times, as balance, sum of top-ups and points. The
        // initials WXM are derived from the name, 801 is the session's operator, and the "*"
        // stands where no chip id was given.
        QCOMPARE(one(t.db(), "select hy_bh||'|'||hy_mc||'|'||hy_lx||'|'||hy_lxbh||'|'||hy_jb||'|'||hy_jbbh||'|'||hy_zt"
                             "||'|'||hy_kye||'|'||hy_ljcz||'|'||hy_jf||'|'||hy_jp||'|'||hy_name||'|'||hy_ckbh||'|'||hy_id"
                             "||'|'||hy_gw||'|'||hy_gwbh||'|'||hy_bate||'|'||hy_edate from hy"),
                 QStringLiteral("M100|王小明|储值卡|cz|金卡|G1|正常|500.00|500.00|500.00|WXM|801|C1|*|张三|E01|2024-03-05|2025-03-05"));
        // The column holds the digest, so the typed password itself must not be found there.
        QCOMPARE(one(t.db(), "select hy_mm from hy"), PasswordDigest(QStringLiteral("123456")));
        // The rows are sorted by item code, since the fixture adds the lines as 1018, 1013, 1015
        // and the database promises no order by itself. Each of the three lines starts with both
        // counts at 0.000.
        QCOMPARE(one(t.db(), "select string_agg(hyjcmx_hybh||'/'||hyjcmx_xmbm||'/'||hyjcmx_total||'/'||hyjcmx_bccs||'/'"
                             "||hyjcmx_YNcx||'/'||hyjcmx_scrq||'/'||hyjcmx_bcrq, ',' order by hyjcmx_xmbm) from hyjcmx"),
                 QStringLiteral("M100/1013/0.000/0.000/Y/2024-03-05/2024-03-05,M100/1015/0.000/0.000/Y/2024-03-05/2024-03-05,"
                                "M100/1018/0.000/0.000/Y/2024-03-05/2024-03-05"));
        // The stored bytes are compared with what acceptedPhoto makes of the picture, not with the
        // input, because a photo is written anew before it is stored.
        QCOMPARE(memberPhoto(t.db(), QStringLiteral("M100")), acceptedPhoto(d.photo).bytes);
        QCOMPARE(one(t.db(), "select hycz_bh||'/'||hycz_czje||'/'||hycz_ssje||'/'||hycz_yhje||'/'||hycz_fkfs||'/'||hycz_name"
                             "||'/'||hycz_jbbh from hycz"),
                 QStringLiteral("M100/500.00/500.00/0.00/现金/801/G1"));
        // the clock runs on from kNow: the top-up is stamped within the add
        const QDateTime stamped = QDateTime::fromString(one(t.db(), "select hycz_date||'' from hycz"), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        // The time cannot be compared with one fixed value, so it is held between the start of the
        // test and now.
        QVERIFY2(stamped >= kNow && stamped <= Clock::now(), qPrintable(stamped.toString(Qt::ISODate)));
        // The last part compares the payment line's zdfkmx_zdh with the id of the top-up. That
        // link ties the money to its top-up, and "true" at the end of the expected text proves it.
        QCOMPARE(one(t.db(), "select zdfkmx_fkfs||'/'||zdfkmx_fkje||'/'||zdfkmx_hybh||'/'||zdfkmx_lx||'/'||zdfkmx_czy"
                             "||'/'||(zdfkmx_zdh=(select hycz_id from hycz)) from zdfkmxkf"),
                 QStringLiteral("现金/500.00/M100/会员充值/801/true"));
        // Both rows must carry one and the same time. Two separate readings of the clock could put
        // a top-up and its payment on different sides of a shift's end.
        QCOMPARE(QDateTime::fromString(one(t.db(), "select zdfkmx_fksj||'' from zdfkmxkf"), QStringLiteral("yyyy-MM-dd HH:mm:ss")), stamped);
    }

    // What the amount field opens a card with.
    void openingAmounts_data()
    {
        QTest::addColumn<QString>("cardType");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("stored");   // balance/top-ups/points, then top-up rows/payment rows
        // Money paid in gives one top-up row and one payment row, hence the 1/1.
        QTest::newRow("stored value 500") << kStoredValueCard << "500" << "500.00/500.00/500.00 1/1";
        // With nothing paid the member is still saved, but no top-up or payment row of 0.00 is
        // made.
        QTest::newRow("stored value, nothing paid") << kStoredValueCard << "0" << "0.00/0.00/0.00 0/0";
        // For a discount card the amount counts as points only: the balance and the sum of top-ups
        // stay 0.00 and no money rows appear.
        QTest::newRow("discount card takes no money") << kDiscountCard << "500" << "0.00/0.00/500.00 0/0";
    }
    void openingAmounts()
    {
        QFETCH(QString, cardType);
        QFETCH(QString, amount);
        TestDatabase t;
        QVERIFY(seedLevelsAndCards(t.db()));
        MemberDraft d = draft();
        d.cardType = cardType;
        d.amount = amount;
        QVERIFY(addMember(session(t.db()), d).saved);
        QTEST(one(t.db(), "select hy_kye||'/'||hy_ljcz||'/'||hy_jf||' '||(select count(*) from hycz)||'/'"
                          "||(select count(*) from zdfkmxkf) from hy"),
              "stored");
    }

    // Optional fields left empty are one blank each, the document type as
    // typed, no chip id "*" and no password one blank.
    void emptyOptionalFields()
    {
        TestDatabase t;
        QVERIFY(seedLevelsAndCards(t.db()));
        MemberDraft d = draft();
        d.idType = QStringLiteral("护照");
        QVERIFY(addMember(session(t.db()), d).saved);
        // Eight columns are joined between the brackets, so eight blanks are expected. In SQL a
        // null in any of them would make the whole text null, so this also shows that blanks were
        // stored and not nulls.
        QCOMPARE(one(t.db(), "select '['||hy_zjbh||hy_email||hy_dh||hy_sj||hy_gw||hy_jsr||hy_dz||hy_bz||']'||hy_zjlx||'|'"
                             "||hy_id||'|['||hy_mm||']|'||hy_ckbh from hy"),
                 QStringLiteral("[        ]护照|*|[ ]|*"));
    }

    // Refusals write nothing and name the field to correct.
    void refusals_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("message");
        // The focus is the name of the field the editor should go back to. It is empty for the
        // discount card with a count card, the one refusal here that names no field.
        QTest::addColumn<QString>("focus");
        QTest::newRow("no number") << "number" << memberMsg::NumberEmpty << "ebh";
        QTest::newRow("no name") << "name" << memberMsg::NameEmpty << "emc";
        QTest::newRow("passwords differ") << "password" << memberMsg::PasswordsDiffer << "emm";
        QTest::newRow("discount card with a count card") << "discount" << memberMsg::DiscountCardCounts << "";
        QTest::newRow("number taken, other case") << "taken" << memberMsg::Exists << "ebh";
        // A chip id already in use gives the same message and the same field as a number already
        // in use.
        QTest::newRow("chip id taken") << "chip" << memberMsg::Exists << "ebh";
        QTest::newRow("money without a method") << "method" << memberMsg::NoMethod << "cfkfs";
        // held to the member's columns, the field named
        QTest::newRow("number too long") << "long number" << "会员编号不能超过30个字符！" << "ebh";
        QTest::newRow("name too long") << "long name" << "会员名称不能超过50个字符！" << "emc";
        QTest::newRow("phone with NUL") << "nul phone" << "固定电话含有不能保存的字符！" << "edh";
        QTest::newRow("address too long") << "long address" << "联系地址不能超过255个字符！" << "edz";
        QTest::newRow("remark with a control") << "control remark" << "备注信息含有不能保存的字符！" << "ebz";
        // the ID type is typed into its drop-down like any other field
        QTest::newRow("ID type with a tab") << "tab id type" << "证件类型含有不能保存的字符！" << "ezjlx";
        QTest::newRow("ID type with a line break") << "break id type" << "证件类型含有不能保存的字符！" << "ezjlx";
        QTest::newRow("ID type with an emoji") << "emoji id type" << "证件类型含有不能保存的字符！" << "ezjlx";
        QTest::newRow("ID type outside GBK") << "non-gbk id type" << "证件类型含有不能保存的字符！" << "ezjlx";
        QTest::newRow("ID type too long") << "long id type" << "证件类型不能超过20个字符！" << "ezjlx";
    }
    void refusals()
    {
        QFETCH(QString, change);
        TestDatabase t;
        QVERIFY(seedLevelsAndCards(t.db()));
        // One member is there beforehand, with a number and a chip id for the draft to collide
        // with. It is also the 1 in the count of members checked at the end.
        QVERIFY(lume::test::insertRow(t.db(), "hy", {{"hy_bh", "M9"}, {"hy_mc", "旧会员"}, {"hy_id", "CHIP9"}}));
        MemberDraft d = draft();
        // A number of blanks only must count as empty.
        if (change == "number") d.number = QStringLiteral("   ");
        if (change == "name") d.name = QString();
        // The comma joins both assignments into one statement, so both depend on the condition.
        // Splitting it into two statements without braces would run the second for each row.
        if (change == "password") d.password = QStringLiteral("123456"), d.confirmation = QStringLiteral("123457");
        if (change == "discount") d.cardType = kDiscountCard, d.countCard = QStringLiteral("C1");
        // The stored number is M9; the check ignores case, so m9 is the same card.
        if (change == "taken") d.number = QStringLiteral("m9");
        if (change == "chip") d.chipId = QStringLiteral("CHIP9");
        if (change == "method") d.amount = QStringLiteral("100"), d.method = QStringLiteral(" ");
        // The long texts are each one character over the limit: 31 for 30 here, and below 51 for
        // 50, 256 for 255 and 21 for 20. The Chinese ones show that characters are counted, not
        // bytes.
        if (change == "long number") d.number = QString(31, u'9');
        if (change == "long name") d.name = QString(51, u'名');
        // The NUL stands inside the text, with a digit after it, so trimming the ends cannot
        // remove it.
        if (change == "nul phone") d.phone = QStringLiteral("0571") + QChar(0) + QStringLiteral("1");
        if (change == "long address") d.address = QString(256, u'路');
        if (change == "control remark") d.remark = QStringLiteral("备注") + QChar(0x1b);
        if (change == "tab id type") d.idType = QStringLiteral("身份\t证");
        if (change == "break id type") d.idType = QStringLiteral("身份\n证");
        if (change == "emoji id type") d.idType = QStringLiteral("身份证\U0001F600");
        if (change == "non-gbk id type") d.idType = QStringLiteral("身份证\u0E01");
        if (change == "long id type") d.idType = QString(21, u'证');
        const SaveResult r = addMember(session(t.db()), d);
        QVERIFY(!r.saved);
        QTEST(r.message, "message");
        QTEST(r.focus, "focus");
        // Only the member seeded above is left, so the refused draft wrote no row in any of the
        // five tables.
        QCOMPARE(written(t.db()), QStringLiteral("1/0/0/0/0"));
    }

    // The amount field read exactly or refused at the field: places beyond
    // fen get the editor's own message instead of rounding, more digits than
    // any bill holds name the field under its caption, nothing is written.
    void typedAmounts_data()
    {
        QTest::addColumn<bool>("change");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("message");   // empty: saved
        QTest::addColumn<QString>("stored");    // balance/points of each member, then top-ups
        // 100.005 lies between two amounts of whole fen. Rounding it would store an amount the
        // operator did not type, so it is refused.
        QTest::newRow("opening, places beyond fen") << false << "100.005" << "会员积分有误！" << "none 0";
        // 12345678901 has eleven digits before the point, while the largest amount accepted is
        // 9999999999.99 with ten.
        QTest::newRow("opening, eleven digits") << false << "12345678901" << "会员积分不能大于9999999999.99！"
                                                << "none 0";
        QTest::newRow("opening, below zero") << false << "-1" << "会员积分不能小于0！" << "none 0";
        QTest::newRow("opening, exact") << false << "100.5" << "" << "100.50/100.50 1";
        QTest::newRow("points, places beyond fen") << true << "88.125" << "累计积分有误！" << "200.00/200.00 1";
        QTest::newRow("points, eleven digits") << true << "10000000000" << "累计积分不能大于9999999999.99！"
                                               << "200.00/200.00 1";
        // On a change the amount field holds the points: the balance stays at 200.00, the points
        // become 88.50, and the one top-up is still that of the opening.
        QTest::newRow("points, exact") << true << "88.5" << "" << "200.00/88.50 1";
    }
    void typedAmounts()
    {
        QFETCH(bool, change);
        QFETCH(QString, amount);
        QFETCH(QString, message);
        TestDatabase t;
        QVERIFY(seedLevelsAndCards(t.db()));
        MemberDraft d = draft();
        // A change needs a member to work on, so one is opened with 200 first. Its points are then
        // 200.00, which is what the editor would have loaded before the operator typed the new
        // amount.
        if (change) {
            d.amount = QStringLiteral("200");
            QVERIFY(addMember(session(t.db()), d).saved);
            d.loadedPoints = QStringLiteral("200.00");
        }
        d.amount = amount;
        const SaveResult r = change ? changeMember(session(t.db()), d, false) : addMember(session(t.db()), d);
        // Saved and an empty message go together in both functions here, so one expected text
        // describes the two outcomes.
        QCOMPARE(r.saved, message.isEmpty());
        QCOMPARE(r.message, message);
        QCOMPARE(r.focus, message.isEmpty() ? QString() : QStringLiteral("eje"));
        // With no member string_agg gives null, which coalesce turns into "none"; otherwise the
        // whole text would be null and the number of top-ups lost with it.
        QTEST(one(t.db(), "select coalesce(string_agg(hy_kye||'/'||hy_jf,',' order by hy_bh),'none')||' '||"
                          "(select count(*) from hycz) from hy"),
              "stored");
    }

    // All or nothing: the payment line refused by the database, or a failure
    // after every statement succeeded, leaves no member, count card, photo
    // or top-up behind.
    void allOrNothing_data()
    {
        QTest::addColumn<bool>("refusedStatement");
        QTest::newRow("payment line refused") << true;
        QTest::newRow("failure before the commit") << false;
    }
    void allOrNothing()
    {
        QFETCH(bool, refusedStatement);
        TestDatabase t;
        QVERIFY(seedLevelsAndCards(t.db()));
        // The constraint admits only amounts below zero, so the payment line of 300 is refused by
        // the database itself, after other rows of the same add were already written.
        if (refusedStatement)
            QVERIFY(lume::test::exec(t.db(), "alter table zdfkmxkf add constraint no_lines check (zdfkmx_fkje < 0)"));
        MemberDraft d = draft();
        d.countCard = QStringLiteral("C1");
        d.photo = jpegPhoto();
        d.amount = QStringLiteral("300");
        // The function passed in runs after the last statement and before the commit. What it
        // throws is no database error, and the add must still roll back and answer with its usual
        // message.
        const SaveResult r = addMember(session(t.db()), d, [&] {
            if (!refusedStatement) throw std::runtime_error("after the last statement");
        });
        QVERIFY(!r.saved);
        QCOMPARE(r.message, memberMsg::AddFailed);
        // Count card, photo and amount were all set in the draft, so each of the five tables would
        // have had a row to leave behind.
        QCOMPARE(written(t.db()), QStringLiteral("0/0/0/0/0"));
    }

    // Two stations add the same card number (one in other case) at once: the
    // second waits for the first and is refused; one member, one top-up.
    void twoStationsOneNumber()
    {
        // Three rounds, each with a database of its own, because the order in which two stations
        // get going differs from run to run.
        for (int round = 0; round < 3; ++round) {
            TestDatabase t;
            QVERIFY(seedLevelsAndCards(t.db()));
            // Both stations use these flags while they run, hence the atomics. The results need
            // none: each station writes only its own element, and they are read after runStations
            // has returned.
            std::atomic<bool> firstHolds{false};
            std::atomic<bool> secondWaited{false};
            SaveResult results[2];
            const bool ended = lume::test::runStations(t, 2, [&](int station, QSqlDatabase db) {
                MemberDraft d = draft(station == 0 ? QStringLiteral("M200") : QStringLiteral("m200"));
                d.amount = QStringLiteral("100");
                if (station == 0) {
                    // The first station stops inside its open transaction, tells the second to
                    // start, and commits only once another connection is seen waiting. Without the
                    // hold the two adds might simply run one after the other and prove nothing.
                    results[0] = addMember(session(db), d, [&] {
                        firstHolds = true;
                        secondWaited = holdUntilAnotherWaits(db);
                    });
                } else {
                    // The wait has an end of 20 seconds. If the first add fails before it reaches
                    // its hold, the flag stays false, and the second station must go on so that
                    // the test can end and report it.
                    QDeadlineTimer deadline(20000);
                    while (!firstHolds && !deadline.hasExpired()) QThread::msleep(2);
                    results[1] = addMember(session(db), d);
                }
            });
            QVERIFY(ended);
            // Shows that the second add really was blocked by the first. Without this check the
            // test could pass without the two having met.
            QVERIFY(secondWaited);
            QVERIFY2(results[0].saved, qPrintable(results[0].message));
            QVERIFY(!results[1].saved);
            QCOMPARE(results[1].message, memberMsg::Exists);
            // The second station's 100 must not appear either: one top-up and one payment line
            // belong to the one member.
            QCOMPARE(written(t.db()), QStringLiteral("1/0/0/1/1"));
        }
    }

    // A change writes what the editor changes, the points as typed, never
    // the card type, opening date, password, balance, top-ups or creator; a picture
    // replaces the photo, none keeps it; a count card is added only while
    // the member still has none.
    void changeKeepsMoneyAndPassword()
    {
        TestDatabase t;
        QVERIFY(seedLevelsAndCards(t.db()));
        MemberDraft d = draft();
        d.password = d.confirmation = QStringLiteral("654321");
        d.amount = QStringLiteral("200");
        d.photo = jpegPhoto();
        QVERIFY(addMember(session(t.db()), d).saved);
        QVERIFY(lume::test::exec(t.db(), "update hy set hy_jf=88, hy_kye=150"));   // the desk spent and credited meanwhile
        // The copy starts from the draft that was added and then alters fields of both kinds:
        // those a change may write, and those it has to leave alone.
        MemberDraft changed = d;
        changed.name = QStringLiteral("王大明");
        changed.level = QStringLiteral("银卡");
        changed.levelCode = QStringLiteral("G2");
        // An empty password in a change means leave it as it is, not clear it; the digest of
        // 654321 is checked below.
        changed.password = changed.confirmation = QString();
        changed.amount = QStringLiteral("999");
        changed.loadedPoints = QStringLiteral("88.00");   // as the editor showed them
        changed.photo.clear();
        changed.countCard = QStringLiteral("C1");
        MemberSession other = session(t.db());
        // Another operator makes the change, so that the 801 expected below shows the creator was
        // kept and not overwritten by the one who saved.
        other.operatorCode = QStringLiteral("802");
        const SaveResult r = changeMember(other, changed, true);
        QVERIFY2(r.saved, qPrintable(r.message));
        // The 150.00 is the balance set directly in the table and the 200.00 the sum of top-ups
        // from the opening; neither follows the 999 typed, which goes to the points alone. The
        // initials follow the new name, WDM.
        QCOMPARE(one(t.db(), "select hy_mc||'|'||hy_jb||'|'||hy_jbbh||'|'||hy_lx||'|'||hy_kye||'|'||hy_ljcz||'|'||hy_jf"
                             "||'|'||hy_name||'|'||hy_jp||'|'||hy_ckbh from hy"),
                 QStringLiteral("王大明|银卡|G2|储值卡|150.00|200.00|999.00|801|WDM|C1"));
        QCOMPARE(one(t.db(), "select hy_mm from hy"), PasswordDigest(QStringLiteral("654321")));
        QCOMPARE(memberPhoto(t.db(), QStringLiteral("M100")), acceptedPhoto(d.photo).bytes);
        // The member had no count card before, so C1 was added with its three lines.
        QCOMPARE(one(t.db(), "select count(*) from hyjcmx"), QStringLiteral("3"));
        // The count-card page was open, but the member has count cards now.
        changed.loadedPoints = QStringLiteral("999.00");
        // The third argument says that the count-card page was in use. The draft still names C1,
        // but the member got its count card from the save above, so adding it a second time is
        // refused.
        const SaveResult again = changeMember(session(t.db()), changed, true);
        QVERIFY(!again.saved);
        QCOMPARE(again.message, memberMsg::CountCardsChanged);
        QCOMPARE(one(t.db(), "select count(*) from hyjcmx"), QStringLiteral("3"));
        // A new picture replaces the old one.
        QImage red(4, 4, QImage::Format_RGB32);
        red.fill(Qt::red);
        QByteArray bmp;
        QBuffer buffer(&bmp);
        buffer.open(QIODevice::WriteOnly);
        red.save(&buffer, "BMP");
        changed.photo = bmp;
        // The count-card page is now passed as not in use, so the C1 still in the draft is ignored
        // and the save goes through.
        QVERIFY(changeMember(session(t.db()), changed, false).saved);
        QCOMPARE(memberPhoto(t.db(), QStringLiteral("M100")), acceptedPhoto(bmp).bytes);
        // The picture took the place of the old row; a second row for the same member would show
        // here as 2.
        QCOMPARE(one(t.db(), "select count(*) from hyzp"), QStringLiteral("1"));
        // A loss reported meanwhile is not undone by the state the editor showed.
        QVERIFY(lume::test::exec(t.db(), "update hy set hy_zt='挂失'"));
        changed.loadedState = kStateNormal;
        changed.remark = QStringLiteral("改备注");
        // The editor loaded the state as normal while the row now says lost. The whole save is
        // refused, so the remark keeps its single blank too.
        QCOMPARE(changeMember(session(t.db()), changed, false).message, memberMsg::StateChanged);
        QCOMPARE(one(t.db(), "select hy_zt||'|'||hy_bz from hy"), QStringLiteral("挂失| "));
        // An empty loaded state is not compared with the row, as in the earlier saves. Clearing it
        // makes sure that the next refusal comes from the missing member and not from the state.
        changed.loadedState = QString();
        // A member deleted meanwhile is not written again.
        changed.number = QStringLiteral("M404");
        // The change finds no row with this number and must say so; it must not add the member
        // anew, hence the count of 1 below.
        QCOMPARE(changeMember(session(t.db()), changed, false).message, memberMsg::Gone);
        QCOMPARE(one(t.db(), "select count(*) from hy"), QStringLiteral("1"));
    }

    // Two stations opened one member and each saves a photo of its own, at
    // once or one after the other: the first is kept and the second is told
    // the photo changed, writing nothing; a save that leaves the photo as
    // loaded goes through and keeps the other station's photo.
    void photoSavedAtTwoStations_data()
    {
        QTest::addColumn<bool>("race");
        QTest::addColumn<bool>("photoAtFirst");
        // The case without a photo matters by itself: there is no photo row yet that the two
        // stations could both be holding, and the second must still notice the first one's
        // picture.
        QTest::newRow("behind a barrier, no photo before") << true << false;
        QTest::newRow("behind a barrier, a photo before") << true << true;
        QTest::newRow("in turn, no photo before") << false << false;
        QTest::newRow("in turn, a photo before") << false << true;
    }
    void photoSavedAtTwoStations()
    {
        QFETCH(bool, race);
        QFETCH(bool, photoAtFirst);
        // One plain colour each, so the pictures of the two stations and the one stored before are
        // different from one another.
        const auto picture = [](Qt::GlobalColor colour) {
            QImage image(6, 6, QImage::Format_RGB32);
            image.fill(colour);
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "BMP");
            return bytes;
        };
        TestDatabase t;
        QVERIFY(seedLevelsAndCards(t.db()));
        MemberDraft d = draft();
        if (photoAtFirst) d.photo = picture(Qt::blue);
        QVERIFY(addMember(session(t.db()), d).saved);
        // what each station's editor loaded
        MemberDraft opened = d;
        opened.photo = memberPhoto(t.db(), QStringLiteral("M100"));
        // Photo and loaded photo start out equal, which means untouched. A station that sets only
        // the photo has made a change, and the loaded one tells what it believed it was replacing.
        opened.loadedPhoto = opened.photo;
        const QByteArray photos[2] = {picture(Qt::red), picture(Qt::green)};
        SaveResult results[2];
        if (race) {
            std::atomic<bool> firstHolds{false};
            std::atomic<bool> secondWaited{false};
            const bool ended = lume::test::runStations(t, 2, [&](int station, QSqlDatabase db) {
                MemberDraft mine = opened;
                mine.photo = photos[station];
                if (station == 0) {
                    // The first station has written its photo but not yet committed when the
                    // second starts. The second therefore has to wait, and must look at the stored
                    // photo again after that.
                    results[0] = changeMember(session(db), mine, false, [&] {
                        firstHolds = true;
                        secondWaited = holdUntilAnotherWaits(db);
                    });
                } else {
                    QDeadlineTimer deadline(20000);
                    while (!firstHolds && !deadline.hasExpired()) QThread::msleep(2);
                    results[1] = changeMember(session(db), mine, false);
                }
            });
            QVERIFY(ended);
            QVERIFY(secondWaited);
        } else {
            // The same conflict without any waiting: the second save starts after the first is
            // committed, but its draft still carries the photo loaded before it.
            for (int station = 0; station < 2; ++station) {
                MemberDraft mine = opened;
                mine.photo = photos[station];
                results[station] = changeMember(session(t.db()), mine, false);
            }
        }
        QVERIFY2(results[0].saved, qPrintable(results[0].message));
        QVERIFY(!results[1].saved);
        QCOMPARE(results[1].message, memberMsg::PhotoChanged);
        QCOMPARE(memberPhoto(t.db(), QStringLiteral("M100")), acceptedPhoto(photos[0]).bytes);
        QCOMPARE(one(t.db(), "select count(*) from hyzp"), QStringLiteral("1"));

        // the second station changes the remark only, its photo as it loaded it
        MemberDraft remarkOnly = opened;
        // The photo in this draft is out of date, since the stored one is now the first station's.
        // It equals what was loaded, so it counts as untouched and must neither be refused nor
        // written back.
        remarkOnly.remark = QStringLiteral("只改备注");
        const SaveResult r = changeMember(session(t.db()), remarkOnly, false);
        QVERIFY2(r.saved, qPrintable(r.message));
        QCOMPARE(one(t.db(), "select hy_bz from hy"), QStringLiteral("只改备注"));
        QCOMPARE(memberPhoto(t.db(), QStringLiteral("M100")), acceptedPhoto(photos[0]).bytes);
    }

    // The count-card page was offered for a stored-value card without count
    // cards; a change at another station since then refuses the save.
    void countCardPageOnAChangedCard_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<QString>("countRows");
        // Discount cards take no count cards, so the page offered for a stored-value card no
        // longer applies once the type has changed.
        QTest::newRow("became a discount card") << "update hy set hy_lxbh='zk',hy_lx='折扣卡'" << "0";
        // The row is put in by itself, without hy_ckbh being set on the member. The refusal must
        // therefore come from the count-card rows that exist, not only from the card named on the
        // member.
        QTest::newRow("count cards added") << "insert into hyjcmx(hyjcmx_bh,hyjcmx_hybh,hyjcmx_xmbm,hyjcmx_total) "
                                              "values('H1','M100','1018',1)"
                                           << "1";
    }
    void countCardPageOnAChangedCard()
    {
        QFETCH(QString, meanwhile);
        TestDatabase t;
        QVERIFY(seedLevelsAndCards(t.db()));
        MemberDraft d = draft();
        QVERIFY(addMember(session(t.db()), d).saved);
        QVERIFY(lume::test::exec(t.db(), meanwhile));
        // Taken after the other station's change and before the save. An empty hy_ckbh is covered
        // by coalesce, because a null would make the joined text null both times and the
        // comparison worthless.
        const QString before = one(t.db(), "select coalesce(hy_ckbh,'')||'|'||hy_mc from hy");
        d.countCard = QStringLiteral("C1");
        d.name = QStringLiteral("王大明");
        const SaveResult r = changeMember(session(t.db()), d, true);
        QVERIFY(!r.saved);
        QCOMPARE(r.message, memberMsg::CountCardsChanged);
        QTEST(one(t.db(), "select count(*) from hyjcmx"), "countRows");
        // The new name was in the same draft. Finding the old one shows that the refusal stopped
        // the whole change and not just its count-card part.
        QCOMPARE(one(t.db(), "select coalesce(hy_ckbh,'')||'|'||hy_mc from hy"), before);
    }

    // Delete: a card with money on it is refused and nothing changes; an
    // empty card goes with its count cards and its photo (the next member
    // given the number must not show this face), the top-ups stay; the
    // delete right is needed.
    void deleting_data()
    {
        QTest::addColumn<QString>("balance");
        QTest::addColumn<QString>("rights");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("left");   // members/count cards/photos
        QTest::newRow("a fen left") << "0.01" << "222222222222" << memberMsg::HasBalance << "1/3/1";
        // A debt counts as money on the card as well: only a balance of exactly zero lets the card
        // go.
        QTest::newRow("in debt") << "-5.00" << "222222222222" << memberMsg::HasBalance << "1/3/1";
        QTest::newRow("empty card") << "0" << "222222222222" << "" << "0/0/0";
        // The third character is 1 here where the other rows have 2, and that alone refuses the
        // delete of an otherwise empty card.
        QTest::newRow("without the right") << "0" << "221222222222" << kNoRight << "1/3/1";
    }
    void deleting()
    {
        QFETCH(QString, balance);
        QFETCH(QString, rights);
        TestDatabase t;
        QVERIFY(seedLevelsAndCards(t.db()));
        MemberDraft d = draft();
        // The count card's three lines and the photo give the delete something to remove with the
        // member: "1/3/1" when refused, "0/0/0" when done.
        d.countCard = QStringLiteral("C1");
        d.photo = jpegPhoto();
        QVERIFY(addMember(session(t.db()), d).saved);
        // The balance is set straight in the table, since an amount such as -5.00 could not be
        // typed when the card is opened. It is bound as text and cast to a number there.
        QVERIFY(lume::test::exec(t.db(), "update hy set hy_kye=cast(:a1 as numeric)", {balance}));
        const SaveResult r = deleteMember(session(t.db(), rights), QStringLiteral("M100"));
        QTEST(r.message, "message");
        QCOMPARE(r.saved, r.message.isEmpty());
        QTEST(one(t.db(), "select (select count(*) from hy)||'/'||(select count(*) from hyjcmx)||'/'"
                          "||(select count(*) from hyzp)"),
              "left");
    }

    // A top-up committed by another station while the delete waits on the
    // member's row: the delete sees the money and is refused.
    void deleteWaitsForATopUp()
    {
        TestDatabase t;
        QVERIFY(seedLevelsAndCards(t.db()));
        // The card is opened with nothing on it, so by its balance at this moment it could be
        // deleted.
        QVERIFY(addMember(session(t.db()), draft()).saved);
        std::atomic<bool> firstHolds{false};
        SaveResult refused;
        const bool ended = lume::test::runStations(t, 2, [&](int station, QSqlDatabase db) {
            if (station == 0) {
                QSqlQuery q(db);
                db.transaction();
                // The update locks the member's row until the commit. The 50 is not visible to the
                // other station before that.
                q.exec(QStringLiteral("update hy set hy_kye=hy_kye+50 where hy_bh='M100'"));
                firstHolds = true;
                // The commit waits until the delete is blocked on the row. A delete that had read
                // the balance before it got the row would have seen 0.00 and removed the card
                // together with the 50.
                holdUntilAnotherWaits(db);
                db.commit();
            } else {
                QDeadlineTimer deadline(20000);
                while (!firstHolds && !deadline.hasExpired()) QThread::msleep(2);
                refused = deleteMember(session(db), QStringLiteral("M100"));
            }
        });
        QVERIFY(ended);
        QCOMPARE(refused.message, memberMsg::HasBalance);
        QCOMPARE(one(t.db(), "select hy_kye from hy"), QStringLiteral("50.00"));
    }

    // Loss and its undo from the state the window showed; a state changed
    // meanwhile is refused.
    void loss_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("after");
        QTest::addColumn<bool>("saved");
        QTest::newRow("report lost") << "正常" << "正常" << "挂失" << true;
        QTest::newRow("undo") << "挂失" << "挂失" << "正常" << true;
        // A disabled card goes back to normal just as a lost one does; of the states tried here
        // only a normal card becomes lost.
        QTest::newRow("disabled is set normal") << "停用" << "停用" << "正常" << true;
        // The window showed normal while the card was already reported lost. Switching on the
        // shown state alone would report it a second time, and switching on the stored one would
        // undo the loss against the operator's wish.
        QTest::newRow("changed meanwhile") << "挂失" << "正常" << "挂失" << false;
    }
    void loss()
    {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        QFETCH(bool, saved);
        TestDatabase t;
        QVERIFY(lume::test::insertRow(t.db(), "hy", {{"hy_bh", "M1"}, {"hy_zt", stored}}));
        QString state;
        const SaveResult r = toggleLoss(session(t.db()), QStringLiteral("M1"), shown, &state);
        QCOMPARE(r.saved, saved);
        if (!saved) QCOMPARE(r.message, memberMsg::StateChanged);
        QTEST(one(t.db(), "select hy_zt from hy"), "after");
    }

    // Clearing a password needs the password right and leaves a log row.
    void clearingPassword_data()
    {
        QTest::addColumn<QString>("rights");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("logRows");
        QTest::newRow("granted") << "222222222222" << " " << 1;
        // The fifth character of the rights is 1 and the others are 2, so only that position can
        // be what refuses.
        QTest::newRow("position 5 not granted") << "222212222222" << PasswordDigest(QStringLiteral("123456")) << 0;
        // The string ends after four characters. A position beyond the end counts as not granted.
        QTest::newRow("string too short") << "2222" << PasswordDigest(QStringLiteral("123456")) << 0;
    }
    void clearingPassword()
    {
        QFETCH(QString, rights);
        QFETCH(int, logRows);
        TestDatabase t;
        QVERIFY(lume::test::insertRow(t.db(), "hy", {{"hy_bh", "M1"}, {"hy_mm", PasswordDigest(QStringLiteral("123456"))}}));
        const SaveResult r = clearPassword(session(t.db(), rights), QStringLiteral("M1"));
        // A success has a message of its own here, so an empty text cannot serve as the sign that
        // it worked, as it does for the add.
        QCOMPARE(r.message, logRows ? memberMsg::PasswordCleared : kNoRight);
        QTEST(one(t.db(), "select hy_mm from hy"), "stored");
        // The log row must carry the operator and mention the member's number; a refused attempt
        // leaves no such row.
        QCOMPARE(one(t.db(), "select count(*) from log where log_czy='801' and log_nr like '%M1%'"), QString::number(logRows));
    }

    // The editor's add and change ask their own right of the operator's
    // string: without it refused, nothing written (no member, no opening
    // top-up or payment line, no changed name); with it the same draft goes
    // through.
    void addAndChangeNeedTheirRights_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("position");
        // The position counts from 1, which is why the test takes one off before it uses it as an
        // index into the rights.
        QTest::newRow("add") << "add" << right::Add;
        QTest::newRow("change") << "change" << right::Modify;
    }
    void addAndChangeNeedTheirRights()
    {
        QFETCH(QString, command);
        QFETCH(int, position);
        TestDatabase t;
        QVERIFY(seedLevelsAndCards(t.db()));
        MemberDraft d = draft();
        d.amount = QStringLiteral("500");
        if (command == u"change") {
            // For the change a member must exist first. It is opened with nothing, so the top-up
            // and payment counts stay at 0 and any money written by the change would show.
            d.amount = QStringLiteral("0");
            QVERIFY(addMember(session(t.db()), d).saved);
            d.name = QStringLiteral("王大明");
        }
        // concat_ws leaves out a null, so without a member the text is just "0/0" and can still be
        // compared before and after.
        const char* state = "select concat_ws('/',(select string_agg(hy_bh||':'||hy_mc||':'||hy_kye,',') from hy),"
                            "(select count(*) from hycz),(select count(*) from zdfkmxkf))";
        const QString before = one(t.db(), state);
        QString rights = QStringLiteral("222222222222");
        rights[position - 1] = u'1';
        // The refused and the granted run share one draft; the rights string is the only thing
        // that differs between them.
        const auto run = [&](const MemberSession& s) {
            return command == u"add" ? addMember(s, d) : changeMember(s, d, false);
        };
        const SaveResult refused = run(session(t.db(), rights));
        QVERIFY(!refused.saved);
        QCOMPARE(refused.message, kNoRight);
        QCOMPARE(one(t.db(), state), before);
        const SaveResult granted = run(session(t.db()));
        QVERIFY2(granted.saved, qPrintable(granted.message));
        // The granted add brings 500.00 with its top-up and payment line; the granted change gives
        // the new name and leaves the balance at 0.00 and both counts at 0.
        QCOMPARE(one(t.db(), state), command == u"add" ? QStringLiteral("M100:王小明:500.00/1/1")
                                                        : QStringLiteral("M100:王大明:0.00/0/0"));
    }

    // The member window's money commands each ask their own right of the
    // operator's string: refused, nothing moves; granted, the same request
    // goes through.
    void moneyCommandsNeedTheirRights_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("position");
        QTest::newRow("top-up") << "top-up" << right::TopUp;
        // The renewal asks the same right as the top-up, so one position covers both commands.
        QTest::newRow("count-card renewal") << "renewal" << right::TopUp;
        QTest::newRow("transfer") << "transfer" << right::Transfer;
        QTest::newRow("password change") << "password" << right::Password;
        QTest::newRow("card change") << "card" << right::CardChange;
    }
    void moneyCommandsNeedTheirRights()
    {
        QFETCH(QString, command);
        QFETCH(int, position);
        using namespace lume::hotel::members;
        using lume::test::insertRow;
        TestDatabase t;
        const QSqlDatabase db = t.db();
        QVERIFY(insertRow(db, "jsjc", {{"jsjc_bh", "C10"}, {"jsjc_mc", "十次卡"}, {"Jsjc_kkje", "50"}}));
        QVERIFY(lume::test::insertItem(db, "X"));
        // A1 is fit for each of the commands: it has a balance to transfer, a count card to renew
        // and a known password. A refusal can then come from nothing but the missing right.
        QVERIFY(insertRow(db, "hy",
                          {{"hy_bh", "A1"}, {"hy_mc", "甲会员"}, {"hy_lxbh", "cz"}, {"hy_zt", "正常"}, {"hy_kye", "500"},
                           {"hy_ljcz", "0"}, {"hy_ckbh", "C10"}, {"hy_mm", PasswordDigest(QStringLiteral("123456"))}}));
        QVERIFY(insertRow(db, "hy", {{"hy_bh", "B1"}, {"hy_mc", "乙会员"}, {"hy_lxbh", "cz"}, {"hy_zt", "正常"},
                                     {"hy_kye", "0"}, {"hy_mm", " "}}));
        QVERIFY(insertRow(db, "jsjcmx", {{"jsjcmx_xh", "1"}, {"jsjcmx_bh", "C10"}, {"jsjcmx_cpbh", "X"},
                                         {"Jsjcmx_xsxc", "Y"}, {"Jsjcmx_zsl", "10"}, {"Jsjcmx_ts", "0"}}));
        // The member's own count-card row, with 4 left in its total, is what the renewal works on.
        QVERIFY(insertRow(db, "hyjcmx", {{"hyjcmx_bh", "H1"}, {"hyjcmx_hybh", "A1"}, {"hyjcmx_xmbm", "X"},
                                         {"hyjcmx_total", "4"}, {"hyjcmx_YNcx", "Y"}, {"hyjcmx_bcrq", "2024-01-01"}}));
        // Maps the row's name to one command. The names tested above return first, so what remains
        // is the card change.
        const auto run = [&](const MemberSession& s) -> MoneyResult {
            const QString op = s.operatorCode;
            if (command == u"top-up")
                return topUp(s, TopUpRequest{"A1", Money::parse("100"), Money::parse("100"), QStringLiteral("现金"), op,
                                             s.line.paymentTable, kNow});
            if (command == u"renewal")
                return renewCountCard(s, RenewalRequest{"A1", Money::parse("50"), Money::parse("50"),
                                                        QStringLiteral("现金"), op, s.line.paymentTable, kNow});
            if (command == u"transfer")
                return transfer(s, TransferRequest{"A1", "B1", Money::parse("100"), "123456", op, kNow});
            if (command == u"password") return changePassword(s, "A1", "123456", "654321", "654321");
            return changeCard(s, CardChangeRequest{"A1", "A9", "123456", op, kNow});
        };
        // One text covers all that the five commands may touch: balances, passwords, card numbers,
        // the totals of the count cards and the number of rows in the money tables.
        const char* state = "select concat_ws('/',(select string_agg(hy_bh||':'||hy_kye||':'||hy_mm, ',' order by hy_bh) "
                            "from hy),(select count(*) from hycz),(select count(*) from hyckxf),(select count(*) from hyzz),"
                            "(select count(*) from hyhk),(select count(*) from zdfkmxkf),(select string_agg(hyjcmx_hybh||':'||"
                            "hyjcmx_total, ',') from hyjcmx))";
        const QString before = one(db, state);
        QString rights = QStringLiteral("222222222222");
        rights[position - 1] = u'1';
        const MoneyResult refused = run(session(db, rights));
        QVERIFY(!refused.done);
        QCOMPARE(refused.message, kNoRight);
        QCOMPARE(one(db, state), before);
        const MoneyResult granted = run(session(db));
        QVERIFY2(granted.done, qPrintable(granted.message));
        // The commands change different things, so it is only asked that something changed. It
        // shows that the earlier refusal was not due to a request that could not have worked.
        QVERIFY(one(db, state) != before);
    }

    // In a chain every member change is made at the head office, in one
    // transaction there with its checks, and the branch's own member rows
    // stay as they were; a top-up is written at the branch for the head
    // office's member, with its upload row. With the head office out of
    // reach each says so and nothing is written anywhere; a top-up then
    // waits in the queue only for a member the branch holds itself.
    void inAChainChangesAreTheHeadOffices_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("office");   // members, transfers and card changes after it
        QTest::addColumn<QString>("branch");   // top-ups, payment lines and upload rows after it
        QTest::addColumn<QString>("offline");  // what it says with the head office out of reach
        // Each member reads as number, state, balance, name and the first six characters of the
        // stored password, ordered by number. The rows below derive their expected text from this
        // starting state.
        const QString members = QStringLiteral("L1:挂失:0.00:郑三:,M1:正常:500.00:周一:E10ADC,M2:正常:100.00:吴二:,"
                                               "Z0:正常:0.00:王四:");
        // QString::replace alters the text it is called on, so a copy is made and the starting
        // text stays good for the next row.
        const auto with = [&](const QString& from, const QString& to) { return QString(members).replace(from, to); };
        const QString& cut = hotel::chain::chainMsg::Disconnected;
        QTest::newRow("add") << "add"
                             << QStringLiteral("L1:挂失:0.00:郑三:,M1:正常:500.00:周一:E10ADC,M2:正常:100.00:吴二:,"
                                               "N1:正常:0.00:王小明:,Z0:正常:0.00:王四:/0/0")
                             << "0/0/0" << cut;
        // The balance of 300.00 stands at the head office while the top-up and its payment line
        // stay at the branch. There is no upload row, because the amount already went into the
        // member's balance with the add; a waiting row would count it twice.
        QTest::newRow("add with an opening amount")
            << "add300"
            << QStringLiteral("L1:挂失:0.00:郑三:,M1:正常:500.00:周一:E10ADC,M2:正常:100.00:吴二:,"
                              "N1:正常:300.00:王小明:,Z0:正常:0.00:王四:/0/0")
            << "1/1/0" << cut;
        QTest::newRow("change") << "change" << with("周一", "周一改") + "/0/0" << "0/0/0" << cut;
        QTest::newRow("delete") << "delete" << QString(members).remove(",Z0:正常:0.00:王四:") + "/0/0" << "0/0/0" << cut;
        QTest::newRow("loss") << "loss" << with("M1:正常", "M1:挂失") + "/0/0" << "0/0/0" << cut;
        QTest::newRow("loss undone") << "undo" << with("L1:挂失", "L1:正常") + "/0/0" << "0/0/0" << cut;
        QTest::newRow("password cleared") << "clear" << with(":E10ADC", ":") + "/0/0" << "0/0/0" << cut;
        QTest::newRow("password changed") << "password" << with(":E10ADC", ":C33367") + "/0/0" << "0/0/0" << cut;
        // 100 moves from M1 to M2: 500.00 becomes 400.00 and 100.00 becomes 200.00, with two
        // transfer rows after it. The 500.00 is replaced first, and its result holds no 100.00 for
        // the second replacement to hit.
        QTest::newRow("transfer") << "transfer"
                                  << with("500.00", "400.00").replace("100.00", "200.00") + "/2/0" << "0/0/0" << cut;
        // M1 turns into M9 with its balance, name and password, so it now sorts behind M2, and one
        // card-change row is added.
        QTest::newRow("card change") << "card"
                                     << QStringLiteral("L1:挂失:0.00:郑三:,M2:正常:100.00:吴二:,M9:正常:500.00:周一:"
                                                       "E10ADC,Z0:正常:0.00:王四:/0/1")
                                     << "0/0/0" << cut;
        // The head office shows no change yet. The branch holds the top-up, its payment line and
        // one waiting upload row, which will carry the money there later.
        QTest::newRow("top-up") << "topup" << members + "/0/0" << "1/1/1" << cut;
    }
    void inAChainChangesAreTheHeadOffices()
    {
        QFETCH(QString, command);
        using namespace lume::hotel::members;
        using lume::test::insertRow;
        TestDatabase branch;
        TestDatabase office(QStringLiteral("member office"));
        QVERIFY(office.isValid());
        QVERIFY(seedLevelsAndCards(branch.db()));
        // the branch's own, stale copy of one member
        QVERIFY(insertRow(branch.db(), "hy", {{"hy_bh", "M1"}, {"hy_mc", "周一"}, {"hy_lxbh", "cz"}, {"hy_zt", "正常"},
                                              {"hy_kye", "20"}}));
        // Each member has its part: M1 and M2 are the two sides of the transfer, L1 is already
        // lost so that its loss can be undone, and Z0 has no balance so that it can be deleted.
        const struct {
            const char *number, *name, *type, *state, *balance, *password;
        } seeded[] = {{"M1", "周一", "cz", "正常", "500", "123456"}, {"M2", "吴二", "cz", "正常", "100", ""},
                      {"L1", "郑三", "cz", "挂失", "0", ""}, {"Z0", "王四", "zk", "正常", "0", ""}};
        // The level goes in before the members, since their rows name its code.
        QVERIFY(insertRow(office.db(), "hyjb", {{"hyjb_bh", "G1"}, {"hyjb_mc", "金卡"}}));
        for (const auto& m : seeded)
            QVERIFY(insertRow(office.db(), "hy",
                              {{"hy_bh", m.number}, {"hy_mc", QString::fromUtf8(m.name)}, {"hy_lxbh", m.type},
                               {"hy_zt", QString::fromUtf8(m.state)}, {"hy_kye", m.balance}, {"hy_ljcz", "0"},
                               {"hy_jb", "金卡"}, {"hy_jbbh", "G1"},
                               {"hy_mm", storedCardPassword(QString::fromUtf8(m.password))}}));
        const char* officeState =
            "select concat_ws('/',(select string_agg(hy_bh||':'||hy_zt||':'||hy_kye||':'||hy_mc||':'||"
            "left(trim(coalesce(hy_mm,'')),6),',' order by hy_bh) from hy),(select count(*) from hyzz),"
            "(select count(*) from hyhk))";
        // The branch's own M1 has a balance of 20, unlike the 500 at the head office. A command
        // that worked on the wrong database would change this text.
        const char* branchMembers = "select string_agg(hy_bh||':'||hy_kye,',' order by hy_bh) from hy";
        const char* branchState = "select (select count(*) from hycz)||'/'||(select count(*) from zdfkmxkf)||'/'||"
                                  "(select count(*) from VirtualAction)";
        FakeMessages messages;
        MemberSession s = chainSession(branch.db(), office);
        QVERIFY(s.db.isOpen());
        // Brings the differing results down to one text: empty when it worked, else the message.
        // Clearing a password needs its own step because it reports success with a message.
        const auto run = [&]() -> QString {
            if (command.startsWith(u"add")) {
                MemberDraft d = draft(QStringLiteral("N1"));
                if (command == u"add300") d.amount = QStringLiteral("300");
                const SaveResult r = addMember(s, d);
                return r.saved && r.message.isEmpty() ? QString() : r.message;
            }
            if (command == u"change") {
                MemberDraft d = draft(QStringLiteral("M1"));
                d.name = QStringLiteral("周一改");
                d.loadedState = kStateNormal;
                d.loadedPoints = QStringLiteral("0");
                return changeMember(s, d, false).message;
            }
            if (command == u"delete") return deleteMember(s, QStringLiteral("Z0")).message;
            if (command == u"loss") return toggleLoss(s, QStringLiteral("M1"), kStateNormal).message;
            if (command == u"undo") return toggleLoss(s, QStringLiteral("L1"), kStateLost).message;
            if (command == u"clear") {
                const SaveResult r = clearPassword(s, QStringLiteral("M1"));
                return r.saved ? QString() : r.message;
            }
            MoneyResult r;
            if (command == u"password")
                r = changePassword(s, QStringLiteral("M1"), QStringLiteral("123456"), QStringLiteral("654321"),
                                   QStringLiteral("654321"));
            if (command == u"transfer")
                r = transfer(s, TransferRequest{"M1", "M2", Money::parse("100"), "123456", "801", kNow});
            if (command == u"card") r = changeCard(s, CardChangeRequest{"M1", "M9", "123456", "801", kNow});
            if (command == u"topup")
                r = topUp(s, TopUpRequest{"M2", Money::parse("50"), Money::parse("50"), "现金", "801", "zdfkmxkf",
                                          kNow, topUpQueue(s)});
            return r.done ? QString() : r.message;
        };
        const QString officeBefore = one(office.db(), officeState);
        const QString membersBefore = one(branch.db(), branchMembers);

        // The run without the head office comes first. It must leave everything as it was, so the
        // second run of the same command starts from the seeded state.
        QVERIFY(lume::test::setOfficeReachable(office, false));
        QTEST(run(), "offline");
        QCOMPARE(one(office.db(), officeState), officeBefore);
        QCOMPARE(one(branch.db(), branchState), QStringLiteral("0/0/0"));

        QVERIFY(lume::test::setOfficeReachable(office, true));
        // The session is the one opened before the head office went out of reach. It has to work
        // again afterwards without being made anew.
        QCOMPARE(run(), QString());
        QTEST(one(office.db(), officeState), "office");
        QTEST(one(branch.db(), branchState), "branch");
        QCOMPARE(one(branch.db(), branchMembers), membersBefore);
        // The session holds a connection to the office database, so it is ended while both
        // databases still exist.
        endChainSession(s);
    }

    // In a chain the head office applies a branch's waiting rows to the card
    // number they name: while one waits (a top-up of the card, a bill paid
    // with it) the card keeps its number and its member, and nothing is
    // written anywhere.
    void inAChainAWaitingRowHoldsTheCard_data()
    {
        QTest::addColumn<QString>("waiting");
        QTest::newRow("a top-up") << "topup";
        QTest::newRow("a bill paid with the card") << "bill";
    }
    void inAChainAWaitingRowHoldsTheCard()
    {
        QFETCH(QString, waiting);
        using namespace lume::hotel::members;
        using lume::test::insertRow;
        TestDatabase branch;
        TestDatabase office(QStringLiteral("member office"));
        QVERIFY(office.isValid());
        // The members are seeded at the head office only; the branch knows them just through its
        // waiting rows.
        for (const char* number : {"M1", "M2"})
            QVERIFY(insertRow(office.db(), "hy", {{"hy_bh", number}, {"hy_mc", "会员"}, {"hy_lxbh", "cz"},
                                                  {"hy_zt", "正常"}, {"hy_kye", "0"}, {"hy_mm", " "}}));
        // The two cases wait in different queue tables and name the card in different places. The
        // upload row itself holds only an id; the card number is found through the top-up row in
        // one case and through the bill's payment line in the other.
        if (waiting == u"topup")
            QVERIFY(insertRow(branch.db(), "hycz", {{"hycz_id", "T1_BJ01"}, {"hycz_bh", "M1"}, {"hycz_czje", "30"}})
                    && insertRow(branch.db(), "VirtualAction",
                                 {{"VA_zdh", "T1_BJ01"}, {"VA_jzlx", "3"}, {"VA_datetime", "2024-03-05 09:00:00"}}));
        else
            QVERIFY(insertRow(branch.db(), "zdfkmxkf", {{"zdfkmx_bh", "P1_BJ01"}, {"zdfkmx_zdh", "ZD1_BJ01"},
                                                         {"zdfkmx_fkfs", "储值卡"}, {"zdfkmx_fkje", "10"},
                                                         {"zdfkmx_hybh", "M1"}})
                    && insertRow(branch.db(), "VirtualActionkf",
                                 {{"VA_zdh", "ZD1_BJ01"}, {"VA_jzlx", "1"}, {"VA_datetime", "2024-03-05 09:00:00"}}));
        FakeMessages messages;
        MemberSession s = chainSession(branch.db(), office);
        QVERIFY(s.db.isOpen());
        const char* state = "select string_agg(hy_bh,',' order by hy_bh)||'/'||(select count(*) from hyhk) from hy";
        // Both commands would take the number M1 away. The waiting row still names it, and the
        // head office would then look for a card that is no longer there.
        QCOMPARE(changeCard(s, CardChangeRequest{"M1", "M9", "", "801", kNow}).message, memberMsg::WaitingUpload);
        QCOMPARE(deleteMember(s, QStringLiteral("M1")).message, memberMsg::WaitingUpload);
        QCOMPARE(one(office.db(), state), QStringLiteral("M1,M2/0"));
        // another card is free to change
        QVERIFY(changeCard(s, CardChangeRequest{"M2", "M8", "", "801", kNow}).done);
        // Only the row of M2 is renamed, and the one card-change row is its own; M1 is still
        // there.
        QCOMPARE(one(office.db(), state), QStringLiteral("M1,M8/1"));
        endChainSession(s);
    }

    // Another branch of the chain has a row of a member waiting at the
    // head office. A cash top-up holds nothing there, so Cardlume may delete
    // the member at 0.00, but the top-up is not lost: its upload waits with
    // its reason and goes once the member is there again. A card debit the
    // other branch holds there keeps the card from changing until its
    // upload applied it to that card.
    void inAChainAnotherBranchsWaitingRowIsNeverLost()
    {
        using namespace lume::hotel;
        using lume::test::insertRow;
        TestDatabase branch;
        TestDatabase other(QStringLiteral("other branch"));
        TestDatabase office(QStringLiteral("member office"));
        QVERIFY(other.isValid() && office.isValid());
        // M1 has nothing on it, so its balance does not stop a delete. M2 has 500 to pay from in
        // the second half.
        for (const auto& [number, balance] : {std::pair{"M1", "0"}, std::pair{"M2", "500"}})
            QVERIFY(insertRow(office.db(), "hy", {{"hy_bh", number}, {"hy_mc", "会员"}, {"hy_lxbh", "cz"},
                                                  {"hy_zt", "正常"}, {"hy_kye", balance}, {"hy_mm", " "}}));
        // The same head office as the session's, but seen from another branch, SH02, with the
        // queue for membership rows.
        const chain::ChainQueue queue{{QStringLiteral("Y"), lume::test::officeServerSetting(office),
                                       lume::test::testServer().password, QStringLiteral("SH02")},
                                      chain::kMembershipQueue};
        QVERIFY(chain::makeBranchToken(other.db()));
        // 10000 fen are 100.00. The other branch takes the cash and leaves an upload row in its
        // own queue, where the session's branch has no way to see it.
        const members::MoneyResult topUp = members::topUpMember(
            other.db(), {QStringLiteral("M1"), lume::Money::fromFen(10000), lume::Money::fromFen(10000),
                         QStringLiteral("现金"), QStringLiteral("802"), QStringLiteral("zdfkmx"), kNow, queue,
                         office.db()});
        QVERIFY(topUp.done);
        // The context says whose queue is emptied and where to. It starts out for top-ups only and
        // is turned to the desk's queue further down.
        chain::UploadContext upload;
        upload.local = other.db();
        upload.queue = queue;
        upload.paymentTable.clear();
        upload.topUpsOnly = true;
        upload.rereads = 0;

        FakeMessages messages;
        MemberSession s = chainSession(branch.db(), office);
        QVERIFY(s.db.isOpen());
        // The test accepts either answer to the delete. If it went through, the upload must fail
        // with its reason kept on the row; if not, the upload below simply goes on.
        if (deleteMember(s, QStringLiteral("M1")).saved) {
            QCOMPARE(chain::uploadChainAction(upload, topUp.id), chain::UploadFailed);
            const QString why = chain::chainMsg::MemberMissing.arg(QStringLiteral("M1"));
            QCOMPARE(chain::oldestRow(other.db(), chain::kMembershipQueue)->failure, why);
            QCOMPARE(messages.last(), why);
            QCOMPARE(one(office.db(), "select count(*) from hycz"), QStringLiteral("0"));
            // With the member back under the same number, the waiting row has a card to go to
            // again.
            QVERIFY(insertRow(office.db(), "hy", {{"hy_bh", "M1"}, {"hy_mc", "会员"}, {"hy_lxbh", "cz"},
                                                  {"hy_zt", "正常"}, {"hy_kye", "0"}, {"hy_mm", " "}}));
        }
        // The same top-up id is sent once more. The queue is then empty and the 100.00 is on the
        // card, so the failed attempt cost nothing.
        QCOMPARE(chain::uploadChainAction(upload, topUp.id), chain::Uploaded);
        QCOMPARE(chain::queuedRows(other.db(), chain::kMembershipQueue), 0);
        QCOMPARE(one(office.db(), "select hy_kye from hy where hy_bh='M1'"), QStringLiteral("100.00"));

        // the other branch pays 300.00 from M2, held at the head office, its upload waiting
        const chain::ChainQueue desk{queue.settings, chain::kDeskQueue};
        // The debit at the head office, the bill, its payment line and the upload row belong to
        // one transaction of the branch. An error in a later statement then leaves no bill without
        // its upload row.
        const lume::WriteOutcome paid = lume::runInOneTransaction(other.db(), "a card payment", [&](QSqlQuery& q) {
            // 30000 fen are 300.00. When the head office does not take the debit, false ends the
            // step before any bill is written.
            if (!chain::spendFromHeadOffice(q, desk, chain::headOfficeConnectionName(other.db()), QStringLiteral("M2"),
                                            lume::Money::fromFen(30000)))
                return false;
            lume::mustExec(q, QStringLiteral("insert into zdjlkf (zdjl_zdh,zdjl_xfje,zdjl_hybh) values('ZD1_SH02',300,'M2')"));
            lume::mustExec(q, QStringLiteral("insert into zdfkmxkf (zdfkmx_bh,zdfkmx_zdh,zdfkmx_fkfs,zdfkmx_fkje,"
                                             "zdfkmx_hybh) values('P1_SH02','ZD1_SH02','储值卡',300,'M2')"));
            chain::queueUpload(q, desk, QStringLiteral("ZD1_SH02"), QStringLiteral("802"), chain::UploadKind::Checkout,
                               kNow);
            return true;
        });
        QVERIFY(paid.ok());
        const members::CardChangeRequest change{"M2", "M8", "", "801", kNow};
        // The waiting row is in the other branch's database, so this refusal rests on what that
        // branch left at the head office, and its message differs from the one for a row waiting
        // at the own branch.
        QCOMPARE(changeCard(s, change).message, members::moneyMsg::BranchDebitWaiting);
        QCOMPARE(one(office.db(), "select count(*) from hyhk"), QStringLiteral("0"));
        // From here the upload works on the desk's queue: it needs the table of payment lines and
        // may no longer be limited to top-ups.
        upload.queue = desk;
        upload.paymentTable = QStringLiteral("zdfkmxkf");
        upload.topUpsOnly = false;
        QCOMPARE(chain::uploadChainAction(upload, QStringLiteral("ZD1_SH02")), chain::Uploaded);
        // The request that was refused above goes through unchanged once the debit has been
        // applied.
        QVERIFY(changeCard(s, change).done);
        // M2 had 500.00, paid 300.00 and took the remaining 200.00 along to M8; M1 has its top-up
        // of 100.00.
        QCOMPARE(one(office.db(), "select string_agg(hy_bh||':'||hy_kye,',' order by hy_bh) from hy"),
                 QStringLiteral("M1:100.00,M8:200.00"));
        endChainSession(s);
        // The other branch had its own connection to the head office, which ending the session
        // does not close.
        lume::test::dropConnection(chain::headOfficeConnectionName(other.db()));
    }

    // The password pair as the editor checks it on leaving the confirmation:
    // six GBK bytes, so three Chinese characters pass.
    void passwordPairs_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<QString>("problem");
        QTest::newRow("both empty") << "" << "" << "";
        QTest::newRow("six") << "123456" << "123456" << "";
        // Each of these characters takes two bytes in GBK, so three of them make the six that are
        // asked for, although the text has only three characters.
        QTest::newRow("three Chinese characters") << "密码好" << "密码好" << "";
        QTest::newRow("five") << "12345" << "12345" << memberMsg::PasswordLength;
        QTest::newRow("seven") << "1234567" << "1234567" << memberMsg::PasswordLength;
        QTest::newRow("differ") << "123456" << "123465" << memberMsg::PasswordsDifferOnLeave;
        // GBK would make it "12345?", whose digest "12345?" typed opens too.
        QTest::newRow("outside GBK") << "12345😀" << "12345😀" << memberMsg::BadPasswordCharacters;
    }
    void passwordPairs()
    {
        QFETCH(QString, password);
        QFETCH(QString, confirmation);
        QTEST(passwordPairProblem(password, confirmation), "problem");
    }

    // The logic refuses such a password itself, on add as on the editor's leave.
    void passwordOutsideGbkRefused()
    {
        TestDatabase t;
        QVERIFY(seedLevelsAndCards(t.db()));
        MemberDraft d = draft();
        d.password = d.confirmation = QStringLiteral("12345😀");
        // The draft goes straight to the add, without the check the editor makes on leaving the
        // field, so the refusal must come from the add itself.
        const SaveResult r = addMember(session(t.db()), d);
        QVERIFY(!r.saved);
        QCOMPARE(r.message, QStringLiteral("卡内密码含有不能保存的字符！"));
        QCOMPARE(r.focus, QStringLiteral("emm"));
        QCOMPARE(written(t.db()), QStringLiteral("0/0/0/0/0"));
    }

    // Only a picture the editor can show again is kept, as this program
    // writes it (JPEG), a large one scaled down to the stored size; whatever
    // a file carries after its picture is not stored; anything else is
    // refused with a message and writes nothing.
    void photos_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QSize>("stored");   // invalid: the bytes as given
        // Encodes one plain picture in the format named, so that size and format can be varied
        // independently of each other.
        auto picture = [](int w, int h, const char* format) {
            QImage image(w, h, QImage::Format_RGB32);
            image.fill(Qt::darkGreen);
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, format);
            return bytes;
        };
        // An invalid size marks a row whose stored bytes must equal the given ones; without a
        // picture both are empty.
        QTest::newRow("no picture") << QByteArray() << QString() << QSize();
        QTest::newRow("small jpeg kept") << picture(120, 150, "JPG") << QString() << QSize(120, 150);
        QTest::newRow("small bitmap kept") << picture(30, 40, "BMP") << QString() << QSize(30, 40);
        // The picture at the front is whole, so it is accepted, and the 15 MB of filler behind it
        // have to be gone from what is stored.
        QTest::newRow("jpeg followed by 15 MB") << picture(120, 150, "JPG") + QByteArray(15 * 1024 * 1024, 'x')
                                                << QString() << QSize(120, 150);
        // The sides keep their proportion of 2 to 1, and the width is what limits here. In the
        // next row the height does: 600 by 1500 becomes 120 wide at the full height.
        QTest::newRow("large bitmap scaled") << picture(2000, 1000, "BMP") << QString() << QSize(kPhotoWidth, 120);
        QTest::newRow("tall jpeg scaled") << picture(600, 1500, "JPG") << QString() << QSize(120, kPhotoHeight);
        QTest::newRow("text") << QByteArray(5000, 'x') << memberMsg::BadPhoto << QSize();
        // The bytes are a sound PNG; it is refused for its format and not because it is damaged.
        QTest::newRow("a picture the editor cannot show") << picture(20, 20, "PNG") << memberMsg::BadPhoto << QSize();
        // Forty bytes leave the start of a JPEG without its picture. Looking at the first bytes
        // alone would take it for a good one, so it has to be decoded to be refused.
        QByteArray cut = picture(200, 200, "JPG");
        cut.truncate(40);
        QTest::newRow("a broken jpeg") << cut << memberMsg::BadPhoto << QSize();
    }
    void photos()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        QFETCH(QSize, stored);
        TestDatabase t;
        QVERIFY(seedLevelsAndCards(t.db()));
        MemberDraft d = draft();
        d.photo = bytes;
        const SaveResult r = addMember(session(t.db()), d);
        QCOMPARE(r.message, message);
        // A refused photo stops the whole add: the member is not saved without it either.
        if (!message.isEmpty()) {
            QCOMPARE(written(t.db()), QStringLiteral("0/0/0/0/0"));
            return;
        }
        const QByteArray kept = memberPhoto(t.db(), QStringLiteral("M100"));
        if (!stored.isValid()) {
            QCOMPARE(kept, bytes);
            return;
        }
        QImage image;
        // The format is given on purpose: a bitmap that had been stored unconverted would fail to
        // load as JPEG.
        QVERIFY(image.loadFromData(kept, "JPG"));
        QCOMPARE(image.size(), stored);
        // the picture's own bytes: a frame of this size takes far less than a megabyte
        QVERIFY2(kept.size() < 1024 * 1024, qPrintable(QString::number(kept.size())));
    }
};

LUME_TEST_MAIN(MemberRecordTest)
#include "test_memberrecord.moc"
