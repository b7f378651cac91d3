// The member window's money and card commands driven through their dialogs:
// a top-up in bonus mode B with its record, payment line and receipt, a
// count-card renewal, a transfer, a password change and a card change, and
// the refusals of discount cards.
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include "foundation/auth/passworddigest.h"
#include "foundation/base/inifile.h"
#include "foundation/platform/rawprinter.h"
#include "membership/members/tests/memberfixture.h"
#include "membership/members/ui/memberwindow.h"
#include "testsupport/fakemessages.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using namespace lume::membership;
using namespace memberfixture;
using lume::test::exec;
using lume::test::FakeMessages;
using lume::test::insertRow;
using lume::test::scalar;
using lume::test::TestDatabase;

namespace {

// Members A1 (金卡, 500.00, password "123456", count card C10: minimum
// 50.00, item X 10 a unit, item Y 30 days), B1 (0.00) and discount card D1;
// bonus mode B with 500 → 600.
bool seed(const QSqlDatabase& db)
{
    // The inserts are chained with &&, so the first failure skips the rest and the caller's
    // QVERIFY(seed(...)) stops the test before any window exists. Clearing param first leaves a
    // single settings row, the one with mode B. A1 and B1 carry hy_lxbh "cz" and D1 carries "zk",
    // which is what separates the refused card from the other two.
    return insertRow(db, "hyjb", {{"hyjb_bh", "G1"}, {"hyjb_mc", "金卡"}})
           && insertRow(db, "jsjc", {{"jsjc_bh", "C10"}, {"jsjc_mc", "十次卡"}, {"Jsjc_kkje", "50"}})
           && lume::test::insertItem(db, "X") && lume::test::insertItem(db, "Y")
           && insertRow(db, "hy",
                        {{"hy_bh", "A1"}, {"hy_mc", "甲会员"}, {"hy_lxbh", "cz"}, {"hy_zt", "正常"}, {"hy_jb", "金卡"},
                         {"hy_jbbh", "G1"}, {"hy_kye", "500"}, {"hy_ckbh", "C10"},
                         {"hy_mm", PasswordDigest(QStringLiteral("123456"))}})
           && insertRow(db, "hy",
                        {{"hy_bh", "B1"}, {"hy_mc", "乙会员"}, {"hy_lxbh", "cz"}, {"hy_zt", "正常"}, {"hy_jbbh", "G1"},
                         {"hy_kye", "0"}, {"hy_mm", " "}})
           && insertRow(db, "hy",
                        {{"hy_bh", "D1"}, {"hy_mc", "折扣会员"}, {"hy_lxbh", "zk"}, {"hy_zt", "正常"}, {"hy_jbbh", "G1"}})
           && exec(db, "delete from param")
           && insertRow(db, "param", {{"param_zdff", "B"}, {"param_xg", "N"}})
           && insertRow(db, "zdff", {{"zdff_bh", "1"}, {"zdff_czje", "500"}, {"zdff_zdjj", "600"}})
           && insertRow(db, "jsjcmx",
                        {{"jsjcmx_xh", "1"}, {"jsjcmx_bh", "C10"}, {"jsjcmx_cpbh", "X"}, {"Jsjcmx_xsxc", "Y"},
                         {"Jsjcmx_zsl", "10"}})
           && insertRow(db, "jsjcmx",
                        {{"jsjcmx_xh", "2"}, {"jsjcmx_bh", "C10"}, {"jsjcmx_cpbh", "Y"}, {"Jsjcmx_xsxc", "N"},
                         {"Jsjcmx_ts", "30"}})
           && insertRow(db, "hyjcmx",
                        {{"hyjcmx_bh", "H1"}, {"hyjcmx_hybh", "A1"}, {"hyjcmx_xmbm", "X"}, {"hyjcmx_total", "1"},
                         {"hyjcmx_YNcx", "Y"}})
           && insertRow(db, "hyjcmx",
                        {{"hyjcmx_bh", "H2"}, {"hyjcmx_hybh", "A1"}, {"hyjcmx_xmbm", "Y"}, {"hyjcmx_YNcx", "N"},
                         {"hyjcmx_bcrq", "2024-03-20"}});
}

// Puts text in a field by its object name. setText bypasses any validator on the field, so amounts
// such as "100.005" reach the dialog's own check. When the field is missing, QVERIFY2 marks the
// test failed but returns from this helper alone; the caller's next statements still run.
void type(QWidget* parent, const char* name, const QString& text)
{
    auto* e = parent->findChild<QLineEdit*>(QString::fromLatin1(name));
    QVERIFY2(e, name);
    e->setText(text);
}

// Selects member `number` in the window and clicks `button`; the dialog it
// opened is driven by `drive`.
void run(MemberWindow& w, const QString& number, const char* button, const std::function<void(QDialog*)>& drive)
{
    // The commands act on the window's current member, so the selection is confirmed before
    // anything is clicked.
    w.refresh(number);
    QCOMPARE(w.currentNumber(), number);
    bool opened = false;
    // The opener receives the dialog in place of a user, which lets the test fill it in and press
    // its buttons within the click. It is set again on every call, so one test can run two
    // commands in a row.
    w.setOpener([&](QWidget* dialog) {
        opened = true;
        drive(qobject_cast<QDialog*>(dialog));
        // Deletion waits for the event loop, so the dialog and its result can still be read by the
        // code that called the opener.
        dialog->deleteLater();
    });
    auto* b = w.findChild<QPushButton*>(QString::fromLatin1(button));
    // click() does nothing on a disabled button, so this is checked here to give a failure that
    // names the button.
    QVERIFY2(b && b->isEnabled(), button);
    b->click();
    // Fails when the command was refused before it reached a dialog; without it the checks inside
    // `drive` would be skipped unnoticed.
    QVERIFY(opened);
}

// click() runs the connected slots before it returns, so a caller can check d->result(), the
// messages and the tables on its next line. A dialog that was not accepted still has the result
// Rejected.
void press(QDialog* d, const char* button)
{
    auto* b = d->findChild<QPushButton*>(QString::fromLatin1(button));
    QVERIFY2(b, button);
    b->click();
}

} // namespace

// Each test builds its own database, message recorder and window, so balances start from the seed
// every time. The tests share the two temporary directories and the clock, which init() and
// cleanup() put back in order around each test.
class MoneyDialogsTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_home;
    // Holds the raw printer's output as files, so a test can prove a printout by counting them.
    QTemporaryDir m_jobs;

private slots:
    // Qt Test calls this once before the other slots. The environment variables have to be in
    // place before a test prints, and both ini files are written into the directory LUME_HOME
    // points to.
    void initTestCase()
    {
        qputenv("LUME_HOME", m_home.path().toUtf8());
        qputenv("LUME_RAW_PRINTER_DIR", m_jobs.path().toUtf8());
        IniFile ini(m_home.filePath(QStringLiteral("kfQtdysz.ini")));
        QVERIFY(ini.writeValues({{"Qtdysz", "Dyjmc", "POS58"}, {"Qtdysz", "Dyys", "58  mm小票样式"}}));
        IniFile pos(m_home.filePath(QStringLiteral("posprint.ini")));
        QVERIFY(pos.writeValues({{"pos", "posname", "POS80"}, {"pos", "posFM", "80"}}));
    }
    void init()
    {
        Clock::set(kNow, true);
        // Jobs left by an earlier test would spoil the counts: topUp and transfer each expect
        // exactly one file.
        for (const QString& f : QDir(m_jobs.path()).entryList(QDir::Files)) QFile::remove(m_jobs.filePath(f));
    }
    void cleanup() { Clock::reset(); }

    // 500 paid in mode B: 600 on the card, one record, one payment line of
    // 500 in the business line's payment table, and the receipt.
    void topUp()
    {
        TestDatabase t;
        QVERIFY(seed(t.db()));
        FakeMessages messages;
        // Locals are destroyed in reverse order, so the window goes before the session and the
        // database it was built on.
        const MemberSession s = session(t.db());
        MemberWindow w(s);
        RawPrinter printer;
        w.setPrinter(&printer);
        run(w, QStringLiteral("A1"), "butcz", [](QDialog* d) {
            QCOMPARE(d->objectName(), QStringLiteral("Tfhycz"));
            QCOMPARE(d->findChild<QLabel*>(QStringLiteral("Lab_ye"))->text(), QStringLiteral("500.00"));
            // In mode B the credited amount is not typed: the field is locked and is filled from
            // the bonus table, as the 600.00 checked below shows.
            QVERIFY(!d->findChild<QLineEdit*>(QStringLiteral("ezd"))->isEnabled());
            // The box must be ticked before BUTBC, because that press completes the top-up and
            // accepts the dialog.
            d->findChild<QCheckBox*>(QStringLiteral("check_print"))->setChecked(true);
            type(d, "eje", QStringLiteral("500"));
            press(d, "BUTBC");
            QCOMPARE(d->findChild<QLineEdit*>(QStringLiteral("ezd"))->text(), QStringLiteral("600.00"));
            QVERIFY(d->result() == QDialog::Accepted);
        });
        QCOMPARE(messages.texts(), QStringList());
        // There is no where clause, so a second record would show up after a ';'. The credited
        // 600.00 is the 500.00 paid plus the 100.00 bonus.
        QCOMPARE(scalar(t.db(), "select string_agg(hycz_bh||'|'||hycz_czje||'|'||hycz_ssje||'|'||hycz_yhje||'|'||hycz_name,"
                                "';') from hycz"),
                 QStringLiteral("A1|600.00|500.00|100.00|801"));
        // The payment line holds the money received, 500.00 and not 600.00, and must point to the
        // top-up record through its id.
        QCOMPARE(scalar(t.db(), "select string_agg(zdfkmx_fkje||'|'||zdfkmx_lx||'|'||(zdfkmx_zdh=(select hycz_id from "
                                "hycz)),';') from zdfkmxkf"),
                 QStringLiteral("500.00|会员充值|true"));
        // The old balance of 500.00 plus the credited 600.00 gives 1100.00.
        QCOMPARE(scalar(t.db(), "select hy_kye from hy where hy_bh='A1'"), QStringLiteral("1100.00"));
        // The row held by the window must show the new balance too, not just the database.
        QCOMPARE(w.members().rows().money(w.currentRow(), QStringLiteral("hy_kye")).toString(), QStringLiteral("1100.00"));
        QCOMPARE(QDir(m_jobs.path()).entryList(QDir::Files).size(), 1);
    }

    // Two units of the 10-use card: X gains 20 uses, Y runs 30 days on from its end once.
    void renewal()
    {
        TestDatabase t;
        QVERIFY(seed(t.db()));
        FakeMessages messages;
        const MemberSession s = session(t.db());
        MemberWindow w(s);
        run(w, QStringLiteral("A1"), "butjcxf", [](QDialog* d) {
            QCOMPARE(d->objectName(), QStringLiteral("Tfjcxf"));
            QCOMPARE(d->findChild<QLineEdit*>(QStringLiteral("edj"))->text(), QStringLiteral("50.00"));
            // At 50.00 a unit, 100 buys two units; this is the 2 expected in hyckxf_bccz below.
            type(d, "eje", QStringLiteral("100"));
            press(d, "BUTBC");
            QVERIFY(d->result() == QDialog::Accepted);
        });
        QCOMPARE(messages.texts(), QStringList());
        // X had 1 use left and gains 2 × 10, giving 21. Y ended on 2024-03-20 and 30 days later is
        // 2024-04-19; two units do not make it 60 days. Joining with || yields null if any part is
        // null, and string_agg drops nulls, so a row without a date would be absent from the
        // result.
        QCOMPARE(scalar(t.db(), "select string_agg(hyjcmx_xmbm||'='||hyjcmx_total||'/'||hyjcmx_bcrq,';' order by "
                                "hyjcmx_xmbm) from hyjcmx"),
                 QStringLiteral("X=21.000/2024-03-05;Y=0.000/2024-04-19"));
        // The join succeeds only if the payment line carries the renewal's own number.
        QCOMPARE(scalar(t.db(), "select hyckxf_bccz||'|'||zdfkmx_fkje||'|'||zdfkmx_lx from hyckxf join zdfkmxkf on "
                                "zdfkmx_zdh=hyckxf_bh"),
                 QStringLiteral("2|100.00|次卡续费"));
    }

    // 400 from A1 to B1, the password typed (a wrong one first is refused), and its slip.
    void transfer()
    {
        TestDatabase t;
        QVERIFY(seed(t.db()));
        FakeMessages messages;
        const MemberSession s = session(t.db());
        MemberWindow w(s);
        run(w, QStringLiteral("A1"), "butzz", [&](QDialog* d) {
            QCOMPARE(d->objectName(), QStringLiteral("Tfhyzz"));
            type(d, "emm", QStringLiteral("111111"));
            type(d, "eje", QStringLiteral("400"));
            // The blanks around B1 are deliberate: the receiver must still be found, as B1's
            // balance shows at the end.
            type(d, "ekh", QStringLiteral(" B1 "));
            press(d, "BUTBC");
            // The order matters: the confirmation comes first and the password is checked after
            // it, so a wrong password yields both messages.
            QCOMPARE(messages.texts(), QStringList({QStringLiteral("确定转账吗？"),
                                                    QStringLiteral("您输入的转账密码不正确,请重新输入！")}));
            QCOMPARE(scalar(t.db(), "select count(*) from hyzz"), QStringLiteral("0"));
            // The refused dialog stays open with its amount and receiver, so just the password is
            // typed again.
            type(d, "emm", QStringLiteral("123456"));
            d->findChild<QCheckBox*>(QStringLiteral("check_print"))->setChecked(true);
            press(d, "BUTBC");
            QVERIFY(d->result() == QDialog::Accepted);
        });
        QCOMPARE(QDir(m_jobs.path()).entryList(QDir::Files).size(), 1);
        // A1 goes from 500.00 to 100.00 and B1 from 0.00 to 400.00.
        QCOMPARE(scalar(t.db(), "select string_agg(hy_bh||'='||hy_kye,',' order by hy_bh) from hy where hy_bh in "
                                "('A1','B1')"),
                 QStringLiteral("A1=100.00,B1=400.00"));
        // A transfer writes two records whose amounts cancel out, so the sum is 0.00 over 2 rows.
        QCOMPARE(scalar(t.db(), "select sum(hyzz_je)||'/'||count(*) from hyzz"), QStringLiteral("0.00/2"));
    }

    // The two halves are linked: the card change is authorised with the password set just before,
    // which proves that the new one is in force.
    void passwordAndCardChange()
    {
        TestDatabase t;
        QVERIFY(seed(t.db()));
        FakeMessages messages;
        const MemberSession s = session(t.db());
        MemberWindow w(s);
        run(w, QStringLiteral("A1"), "butmm", [](QDialog* d) {
            QCOMPARE(d->objectName(), QStringLiteral("Tfxgmm"));
            type(d, "eold", QStringLiteral("123456"));
            type(d, "enew", QStringLiteral("abcdef"));
            type(d, "enew1", QStringLiteral("abcdef"));
            press(d, "BUTBC");
            QVERIFY(d->result() == QDialog::Accepted);
        });
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("密码修改成功！")});
        // The column stores the digest, not the typed text, so the expected value is computed the
        // same way as in seed().
        QCOMPARE(scalar(t.db(), "select hy_mm from hy where hy_bh='A1'"), PasswordDigest(QStringLiteral("abcdef")));
        // Texts accumulate in the recorder, so the password message is dropped before the second
        // command.
        messages.clear();
        run(w, QStringLiteral("A1"), "buthk", [](QDialog* d) {
            QCOMPARE(d->objectName(), QStringLiteral("Tfhyhk"));
            type(d, "emm", QStringLiteral("abcdef"));
            // B1 belongs to another member. The number is refused before the confirmation is
            // asked, and the dialog stays open for a second try with N7.
            type(d, "ekh", QStringLiteral("B1"));
            press(d, "BUTBC");
            type(d, "ekh", QStringLiteral("N7"));
            press(d, "BUTBC");
            QVERIFY(d->result() == QDialog::Accepted);
        });
        QCOMPARE(messages.texts(), QStringList({QStringLiteral("换卡后的卡号已经存在，请重新编号！"),
                                                QStringLiteral("确定换卡吗？")}));
        // The window must follow the member to the new number, since A1 no longer names this card.
        QCOMPARE(w.currentNumber(), QStringLiteral("N7"));
        QCOMPARE(scalar(t.db(), "select hyhk_oldbh||'>'||hyhk_newbh||'|'||hyhk_kye||'|'||hyzz_jsr from hyhk"),
                 QStringLiteral("A1>N7|500.00|801"));
        // Both count-card rows, X and Y, have to move along with the card.
        QCOMPARE(scalar(t.db(), "select count(*) from hyjcmx where hyjcmx_hybh='N7'"), QStringLiteral("2"));
    }

    // A typed amount is read exactly or refused at its field: places beyond
    // fen get the dialog's own message instead of rounding, more digits than
    // any bill holds name the field, and nothing is written either way.
    void typedAmounts_data()
    {
        // QTEST in the test function looks up "messages" and "written" by these column names, so a
        // renamed column must be renamed there as well.
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("written");   // A1's balance, then top-ups/renewals/transfers
        // Eleven digits before the point, one more than the limit of 9999999999.99 allows.
        const QString oversized = QStringLiteral("12345678901");
        QTest::newRow("top-up, places beyond fen") << "butcz" << "100.005" << QStringList{"充值金额有误！"} << false
                                                   << "500.00 0/0/0";
        QTest::newRow("top-up, eleven digits") << "butcz" << oversized
                                               << QStringList{"充值金额不能大于9999999999.99！"} << false
                                               << "500.00 0/0/0";
        // The limit applies to the size of the number whatever its sign, so a negative amount gets
        // the same message.
        QTest::newRow("top-up, eleven digits taken back") << "butcz" << "-" + oversized
                                                          << QStringList{"充值金额不能大于9999999999.99！"} << false
                                                          << "500.00 0/0/0";
        // 100.50 is below the 500 step of the bonus table, so it is credited without a bonus:
        // 500.00 + 100.50 = 600.50.
        QTest::newRow("top-up, exact") << "butcz" << "100.5" << QStringList{} << true << "600.50 1/0/0";
        QTest::newRow("renewal, places beyond fen") << "butjcxf" << "100.001" << QStringList{"本次续费金额有误？"}
                                                    << false << "500.00 0/0/0";
        // This amount is an exact multiple of the 50.00 unit price, so its size is the sole reason
        // for the refusal.
        QTest::newRow("renewal, eleven digits") << "butjcxf" << "50000000000"
                                                << QStringList{"续费金额不能大于9999999999.99！"} << false
                                                << "500.00 0/0/0";
        // A renewal is paid for separately: the card's balance stays at 500.00 while one renewal
        // is recorded.
        QTest::newRow("renewal, exact") << "butjcxf" << "100.00" << QStringList{} << true << "500.00 0/1/0";
        QTest::newRow("transfer, places beyond fen") << "butzz" << "100.001"
                                                     << QStringList{hotel::members::moneyMsg::TransferAmount} << false
                                                     << "500.00 0/0/0";
        QTest::newRow("transfer, eleven digits") << "butzz" << oversized
                                                 << QStringList{"转账金额不能大于9999999999.99！"} << false
                                                 << "500.00 0/0/0";
        // 500.00 − 100.05 = 399.95, with two transfer records. The confirmation appears in this
        // row alone, so the refused amounts are stopped before the question is asked.
        QTest::newRow("transfer, exact") << "butzz" << "100.05" << QStringList{"确定转账吗？"} << true
                                         << "399.95 0/0/2";
    }
    void typedAmounts()
    {
        QFETCH(QString, button);
        QFETCH(QString, amount);
        QFETCH(bool, accepted);
        TestDatabase t;
        QVERIFY(seed(t.db()));
        FakeMessages messages;
        const MemberSession s = session(t.db());
        MemberWindow w(s);
        // The temporary byte array lives until the whole call ends, so the pointer stays valid
        // throughout run().
        run(w, QStringLiteral("A1"), button.toLatin1().constData(), [&](QDialog* d) {
            // the transfer's password and receiver, where the dialog has them
            for (const auto& [name, text] : {std::pair{"emm", "123456"}, std::pair{"ekh", "B1"}})
                if (auto* e = d->findChild<QLineEdit*>(QString::fromLatin1(name))) e->setText(QString::fromLatin1(text));
            // All three dialogs name their amount field "eje", which lets one test body serve
            // every row.
            type(d, "eje", amount);
            press(d, "BUTBC");
            QCOMPARE(d->result() == QDialog::Accepted, accepted);
        });
        QTEST(messages.texts(), "messages");
        // Balance and record counts are read in one string, so a refused amount that still wrote
        // something to one of the three tables is caught.
        QTEST(scalar(t.db(), "select hy_kye||' '||(select count(*) from hycz)||'/'||(select count(*) from hyckxf)||'/'"
                             "||(select count(*) from hyzz) from hy where hy_bh='A1'"),
              "written");
    }

    void discountCardsNeitherTopUpNorTransfer_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("message");
        QTest::newRow("top-up") << "butcz" << "折扣卡不能充值！";
        QTest::newRow("transfer") << "butzz" << "折扣卡不能转账！";
    }
    // run() cannot be used here because it requires a dialog to open, while these commands must be
    // refused before that point.
    void discountCardsNeitherTopUpNorTransfer()
    {
        QFETCH(QString, button);
        QFETCH(QString, message);
        TestDatabase t;
        QVERIFY(seed(t.db()));
        FakeMessages messages;
        const MemberSession s = session(t.db());
        MemberWindow w(s);
        w.refresh(QStringLiteral("D1"));
        int opened = 0;
        // Should a dialog open after all, it is counted and disposed of, and the test fails on the
        // count.
        w.setOpener([&](QWidget* d) {
            ++opened;
            d->deleteLater();
        });
        w.findChild<QPushButton*>(button)->click();
        QCOMPARE(opened, 0);
        // The exact message also proves that the button was enabled, since a click on a disabled
        // one would leave the list empty.
        QCOMPARE(messages.texts(), QStringList{message});
    }
};

// The .moc file is included at the end because the Q_OBJECT class is defined in this source file
// and not in a header.
LUME_TEST_MAIN(MoneyDialogsTest)
#include "test_moneydialogs.moc"
