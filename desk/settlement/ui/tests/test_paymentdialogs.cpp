// The payment dialogs as a receptionist drives them: stored value, voucher
// and bank card paying one bill through the settlement window; a wrong
// member password, a voucher used twice, amounts past what is due or past
// the operator's limit refused; the rights the buttons ask for.
#include <QApplication>
#include <QTemporaryDir>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>

#include <functional>

#include "desk/domain/deskservices.h"
#include "foundation/base/inifile.h"
#include "desk/settlement/tests/settlementfixture.h"
#include "desk/settlement/ui/amountlimitdialog.h"
#include "desk/settlement/ui/discountdialogs.h"
#include "desk/settlement/ui/membercarddialog.h"
#include "desk/settlement/ui/paymentamountdialog.h"
#include "desk/settlement/ui/paymenthost.h"
#include "desk/settlement/ui/settlementwindow.h"
#include "foundation/auth/passworddigest.h"
#include "foundation/base/clock.h"
#include "testsupport/desksession.h"
#include "testsupport/fakedevices.h"
#include "testsupport/fakemessages.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using namespace lume::desk;
using namespace lume::desk::settlement;
using namespace settlementfixture;
using lume::test::FakeMessages;
using lume::test::TestDatabase;

namespace {

// Stored-value member S1 (password "1234", balance 500.00) and voucher V1
// worth 50.00.
bool seedMemberAndVoucher(const QSqlDatabase& db)
{
    // The password is stored as a digest, so the tests type 1234 while hy_mm holds PasswordDigest
    // of it. The && stops after a failed member insert, so a false result can mean that neither
    // row was written.
    return insertRow(db, "hy",
                     {{"hy_bh", "S1"}, {"hy_mc", "储值会员"}, {"hy_lxbh", "cz"}, {"hy_zt", "正常"}, {"hy_jb", "银卡"},
                      {"hy_mm", PasswordDigest(QStringLiteral("1234"))}, {"hy_kye", "500"}}) &&
           insertRow(db, "Djqgl", {{"Djqglbh", "V1"}, {"Djqglzt", "1"}, {"Djqglyxrq", "2024-03-31"}, {"Djqglmz", "50"}});
}

// A caller of the dialogs that records what they hand back.
class RecordingHost final : public PaymentHost {
public:
    // The session is held by reference, so it has to outlive the host. The tests declare it first,
    // and locals are destroyed in reverse order.
    explicit RecordingHost(Session& s) : session(s) {}
    Session& session;
    // Both amounts start at 100.00 (10000 fen) and stay there until a test assigns them:
    // paymentAdded() only records the line. A second dialog on the same host is therefore offered
    // the full 100.00 again.
    Money due = Money::fromFen(10000);
    Money still = Money::fromFen(10000);
    QString member, memberName;
    QList<PaymentLine> added;
    // An unset optional means the dialog did not call back, which is different from a call with
    // 0.00. The amount limit tests rely on this to tell a refusal from an empty box that counts as
    // zero.
    std::optional<Money> waived, onAccount;
    Money usedElsewhere;

    Session& paymentSession() override { return session; }
    PaymentTarget paymentTarget() const override
    {
        // These values end up in the columns of zdfkmxkftemp, and memberPasswordAndBalance
        // compares them one by one. The guest name depends on the member: it is kOrdinaryGuest
        // until attachMember() has run, then the member's name.
        return PaymentTarget{QStringLiteral("HK202403050001"), session.account.code, QStringLiteral("无"),
                             member.isEmpty() ? kOrdinaryGuest : memberName, QStringLiteral("挂账回款")};
    }
    Money amountDue() const override { return due; }
    Money stillDue() const override { return still; }
    // Derived from the recorded number, so attaching a member changes this answer, memberNumber()
    // and the name in paymentTarget() together.
    bool hasMember() const override { return !member.isEmpty(); }
    QString memberNumber() const override { return member; }
    void attachMember(const hotel::members::Member& m) override
    {
        member = m.number;
        memberName = m.name;
    }
    void paymentAdded(const PaymentLine& line) override { added << line; }
    void setWaived(Money a) override { waived = a; }
    void setOnAccount(Money a) override { onAccount = a; }
    Money limitUsedElsewhere() const override { return usedElsewhere; }
};

// Searches all descendants of w by object name and type. A miss gives a warning and null, and
// callers use the result without checking it, so the name and T must both fit the form under test.
template <class T>
T* control(QWidget* w, const char* name)
{
    T* c = w ? w->findChild<T*>(QString::fromLatin1(name)) : nullptr;
    if (!c) qWarning("no control %s", name);
    return c;
}

// Runs `act` on the modal dialog `name` as soon as it shows.
void onDialog(const QString& name, std::function<void(QWidget*)> act)
{
    // A modal dialog blocks the click that opens it, so this has to be called before that click.
    // The dialog's own event loop then delivers the timer ticks that run act.
    auto* timer = new QTimer;
    timer->setInterval(5);
    // Name and act are captured by value because they must outlive this call. What act itself
    // captures by reference must still exist when the dialog shows. Until a modal dialog with that
    // name appears, the timer keeps polling, even across several clicks.
    QObject::connect(timer, &QTimer::timeout, [timer, name, act] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || w->objectName() != name) return;
        // Stopped before act runs, because act can enter another event loop, where a further tick
        // would run it a second time. Deletion is deferred since the timer is still emitting its
        // signal here.
        timer->stop();
        timer->deleteLater();
        act(w);
    });
    timer->start();
}

// Replaces the whole text and emits textChanged, but not textEdited and without moving the focus.
// Checks tied to leaving a box need real focus changes, as in amountHeldToMaximum.
void type(QWidget* w, const char* box, const QString& text) { control<QLineEdit>(w, box)->setText(text); }
// click() does nothing on a disabled button, so a step the form does not allow shows up as a later
// comparison that fails.
void press(QWidget* w, const char* button) { control<QPushButton>(w, button)->click(); }

} // namespace

// Each test builds its own TestDatabase, so bills, balances and work-table lines do not carry
// over. It is declared before the session and the dialogs, and so is destroyed after them.
class PaymentDialogsTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_home;
private slots:
    void initTestCase()
    {
        // Set once for the whole run, before a window is built, and taken back in
        // cleanupTestCase(). The folder is a member of the test object, so it is still there for
        // the last test.
        qputenv("LUME_HOME", m_home.path().toLocal8Bit());
        // These tests are not about printing: bill printing is switched off
        // where a printer is named, so a settlement prints and says nothing.
        QVERIFY(lume::IniFile(m_home.path() + QStringLiteral("/kfQtdysz.ini"))
                    .writeValues({{QStringLiteral("Qtdysz"), QStringLiteral("Dykg"), QStringLiteral("0")},
                                  {QStringLiteral("Qtdysz"), QStringLiteral("Dyjmc"), QStringLiteral("pos80")}}));
    }
    void cleanupTestCase() { qunsetenv("LUME_HOME"); }
    // The expected dates are fixed text, so each test starts from the same pinned moment. Qt Test
    // also calls cleanup() after a test has failed, so the clock is reset in that case too.
    void init() { Clock::set(kNow, true); }
    void cleanup() { Clock::reset(); }

    // Cash cleared; 200.00 from the member's stored value, a voucher typed
    // at 80.00 that pays its 50.00, the rest by bank card; then settled.
    void storedValueVoucherAndBankCardPayOneBill()
    {
        TestDatabase t;
        FakeMessages messages;
        QVERIFY(seedMemberAndVoucher(t.db()));
        QVERIFY(stayWithTwoOrders(t.db(), "B305", Money()).ok);
        auto session = lume::test::deskSession(t.db());
        DeskServices services;
        SettlementWindow w(*session, services, QStringLiteral("B305"));
        QVERIFY(w.loaded());
        // The cash box would otherwise cover the bill and leave 0.00 due. Emptied, it leaves the
        // full 310.00: room 288.00, two waters at 5.00 and tea at 12.00. No plan or fee is seeded
        // here, so nothing is discounted or added.
        control<QLineEdit>(&w, "EtBkzf")->clear();
        QCOMPARE(control<QLabel>(&w, "LblHys")->text(), QStringLiteral("310.00"));

        QString offered;
        // The same BtnOk moves through card number, password and payment, so the order of these
        // steps is the order of the pages. The last press closes the dialog and lets the click on
        // BtnCzk return.
        onDialog(QStringLiteral("Fhyjz"), [&](QWidget* d) {
            type(d, "EtHykh", QStringLiteral("S1"));
            press(d, "BtnOk");
            type(d, "EtPass", QStringLiteral("1234"));
            press(d, "BtnOk");
            // The labels are copied out while the dialog is still open and compared after it has
            // closed. A QCOMPARE that fails inside this lambda would only leave the lambda, with
            // the dialog still open and the test blocked.
            offered = control<QLabel>(d, "LblYsje")->text() + u'|' + control<QLabel>(d, "LblKje")->text();
            type(d, "EtCzzf", QStringLiteral("200"));
            press(d, "BtnOk");
        });
        press(&w, "BtnCzk");
        QCOMPARE(offered, QStringLiteral("310.00|500.00"));
        QCOMPARE(control<QLabel>(&w, "LblXm")->text(), QStringLiteral("储值会员"));
        QCOMPARE(control<QLabel>(&w, "LblCzk")->text(), QStringLiteral("200.00"));
        QVERIFY(control<QLabel>(&w, "LblCzk")->font().bold());
        // With a member attached by the stored-value payment, the button that attaches one by card
        // is no longer available. 310.00 - 200.00 then leaves 110.00 due.
        QVERIFY(!control<QPushButton>(&w, "BtnHyz")->isEnabled());
        QCOMPARE(control<QLabel>(&w, "LblHys")->text(), QStringLiteral("110.00"));

        // The voucher counts with its own worth and not with the typed 80.00: 110.00 - 50.00
        // leaves 60.00.
        onDialog(QStringLiteral("FfkfsFk"), [&](QWidget* d) {
            type(d, "EtJe", QStringLiteral("80"));
            type(d, "EtSm", QStringLiteral("V1"));
            press(d, "BtnPay");
        });
        press(&w, "BtnDjq");
        QCOMPARE(control<QLabel>(&w, "LblDjq")->text(), QStringLiteral("50.00"));
        QCOMPARE(control<QLabel>(&w, "LblHys")->text(), QStringLiteral("60.00"));

        // The bank card dialog opens with what is still due already in its amount box. The test
        // reads that and types only the note, so the 60.00 paid is the dialog's own proposal.
        QString proposed;
        onDialog(QStringLiteral("FfkfsFk"), [&](QWidget* d) {
            proposed = control<QLineEdit>(d, "EtJe")->text();
            type(d, "EtSm", QStringLiteral("尾号1234"));
            press(d, "BtnPay");
        });
        press(&w, "BtnYhk");
        QCOMPARE(proposed, QStringLiteral("60.00"));
        QCOMPARE(control<QLabel>(&w, "LblHys")->text(), QStringLiteral("0.00"));
        QCOMPARE(control<QTableWidget>(&w, "cxGridDBTableView1")->rowCount(), 3);

        QVERIFY(w.settle());
        QVERIFY(messages.shown().isEmpty());
        const QString bill = one(t.db(), "select zdjl_zdh from zdjlkf");
        // Sorted by amount, so the expected order is 200, 60, 50 and not the order of payment. The
        // card number, voucher number and note each fill their own column and leave the others
        // blank. The member's name is on all three lines, since the member was attached with the
        // first payment.
        QCOMPARE(one(t.db(), "select string_agg(zdfkmx_fkfs||'/'||zdfkmx_fkje||'/'||trim(zdfkmx_hybh)||'/'||trim(zdfkmx_djqh)||'/'"
                             "||trim(zdfkmx_fksm)||'/'||zdfkmx_bkmx, ',' order by zdfkmx_fkje desc) from zdfkmxkf where "
                             "zdfkmx_zdh=:a1",
                     {bill}),
                 QStringLiteral("储值卡/200.00/S1///储值会员,银行卡/60.00///尾号1234/储值会员,代金券/50.00//V1//储值会员"));
        // The balance goes from 500.00 to 300.00, the voucher's status from 1 to 2, and the bill
        // carries the member although only one of its payments came from the card.
        QCOMPARE(one(t.db(), "select hy_kye from hy where hy_bh='S1'"), QStringLiteral("300.00"));
        QCOMPARE(one(t.db(), "select zdjl_hybh||'/'||zdjl_hyxm from zdjlkf"), QStringLiteral("S1/储值会员"));
        QCOMPARE(one(t.db(), "select Djqglzt from Djqgl"), QStringLiteral("2"));
    }

    // A discount card read with 会员卡[F3] attaches the member and puts the
    // member prices of the room type's menu on the lines: a member price
    // (tea 10.00), a member special price (water 4.00), undiscounted; the
    // room and gift lines keep theirs. The settlement bills them.
    void memberPricesWhenAMemberIsAttached()
    {
        TestDatabase t;
        FakeMessages messages;
        QVERIFY(seedPlanFeeAndMember(t.db()));
        // A menu line for the water, item 1012: 5.00 as the usual price and 4.00 for members. The
        // tea has no such row here and gets its member price of 10.00 another way.
        QVERIFY(insertRow(t.db(), "tjsp", {{"tjsp_xh", "T1"}, {"Tjsp_bh", "1012"}, {"Tjsp_dwjg", "5"},
                                           {"Tjsp_hyjg", "4"}, {"Tjsp_cpbh", "1002"}}));
        const auto stay = stayWithTwoOrders(t.db(), "B306", Money());
        QVERIFY(stay.ok);
        // The gift is another 铁观音, under item 1016, so it shares its name with the ordered tea.
        // The checks below tell the two apart by price and rate.
        lume::test::Line gift{.item = "1016", .name = "铁观音", .category = "115", .categoryName = "小食品",
                              .unit = "包", .price = Money::fromFen(1200)};
        const QString giftKey = lume::test::addLines(t.db(), stay.stay(), {gift}).value(0);
        // addLines() is given an ordinary 12.00 line; this update turns it into a gift with rate,
        // price and charge at 0 and the 12.00 in Xfxx_yfje. It has to come before the window is
        // built, because the window is checked as loaded right after its construction.
        QVERIFY(exec(t.db(), "update xfxxkf set Xfxx_zcbs='Y',Xfxx_dzbl=0,Xfxx_dzdj=0,Xfxx_xfje=0,Xfxx_yfje=12 "
                             "where Xfxx_xh=:a1",
                     {giftKey}));
        auto session = lume::test::deskSession(t.db());
        DeskServices services;
        SettlementWindow w(*session, services, QStringLiteral("B306"));
        QVERIFY(w.loaded());
        auto* grid = control<QTableWidget>(&w, "cxGridDBTableView4");
        // Joins name, price, rate and amount of each row. Sorting makes the text independent of
        // the order in the grid. The lambda reads the cells at each call, so it can be used before
        // and after the member is attached.
        const auto lines = [grid] {
            QStringList rows;
            for (int r = 0; r < grid->rowCount(); ++r)
                rows << QStringList{grid->item(r, 2)->text(), grid->item(r, 4)->text(), grid->item(r, 5)->text(),
                                    grid->item(r, 7)->text()}
                            .join(u'|');
            rows.sort();
            return rows.join(u',');
        };
        // the room type's plan: 0.9, tea undiscounted, the gift free
        QCOMPARE(lines().count(QStringLiteral("矿泉水|5.00|0.9|9.00")), 1);

        // One press is enough here: a discount card attached through BtnHyz is asked for no
        // password and leads to no payment page, unlike the stored-value path.
        onDialog(QStringLiteral("Fhyjz"), [&](QWidget* d) {
            type(d, "EtHykh", QStringLiteral("M001"));
            press(d, "BtnOk");
        });
        press(&w, "BtnHyz");
        QCOMPARE(control<QLabel>(&w, "LblXm")->text(), QStringLiteral("王会员"));
        const QString priced = lines();
        // Two waters at 4.00 make 8.00. The rate goes from 0.9 to 1, so the plan is not applied on
        // top of a member price. The 12.00 gift stays at rate 0 although its name matches the tea
        // that is now 10.00.
        QVERIFY2(priced.contains(QStringLiteral("矿泉水|4.00|1|8.00")), qPrintable(priced));
        QVERIFY2(priced.contains(QStringLiteral("铁观音|10.00|1|10.00")), qPrintable(priced));
        QVERIFY2(priced.contains(QStringLiteral("铁观音|12.00|0|0.00")), qPrintable(priced));
        // 259.20 room + 8.00 + 10.00 + the 10.00 fee
        QCOMPARE(control<QLabel>(&w, "LblHys")->text(), QStringLiteral("0.00"));
        // The 0.00 above shows that the cash box followed the new total. Clearing it brings out
        // that total: the room keeps its plan rate, 288.00 x 0.9 = 259.20, and with 8.00, 10.00
        // and the 10.00 fee that makes 287.20.
        auto* cash = control<QLineEdit>(&w, "EtBkzf");
        cash->clear();
        QCOMPARE(control<QLabel>(&w, "LblHys")->text(), QStringLiteral("287.20"));
        cash->setText(QStringLiteral("287.20"));
        QVERIFY(w.settle());
        // A member price is stored as the line's price and not as a discount, so Xfxx_yfje is 0.00
        // for water and tea and 12.00 only for the gift. The sort is numeric, which puts 4.00
        // before 10.00.
        QCOMPARE(one(t.db(), "select string_agg(Xfxx_xmdj||'/'||Xfxx_dzbl||'/'||Xfxx_xfje||'/'||Xfxx_yfje, ',' "
                             "order by Xfxx_xmdj) from xfxxkf where Xfxx_xmbh in ('1012','1016') and Xfxx_yijie='Y'"),
                 QStringLiteral("4.00/1.0000/8.00/0.00,10.00/1.0000/10.00/0.00,12.00/0.0000/0.00/12.00"));
        QCOMPARE(one(t.db(), "select zdjl_hybh||'/'||zdjl_hyxm from zdjlkf"), QStringLiteral("M001/王会员"));
        QVERIFY2(messages.shown().isEmpty(), qPrintable(messages.texts().join(u'\n')));
    }

    // A wrong password keeps the password page and attaches nothing; the
    // right one goes on to the payment, which may not pass the balance.
    void memberPasswordAndBalance()
    {
        TestDatabase t;
        FakeMessages messages;
        QVERIFY(seedMemberAndVoucher(t.db()));
        auto session = lume::test::deskSession(t.db());
        RecordingHost host(*session);
        // 600.00 due against a balance of 500.00 makes the balance the smaller bound, so the
        // proposed amount itself has to be refused.
        host.due = Money::fromFen(60000);
        MemberCardDialog d(host, MemberCardDialog::Mode::FindAndPay);
        auto* pages = control<QStackedWidget>(&d, "Notebook");
        // The blanks are deliberate: the card is found all the same, and host.member later holds
        // plain S1.
        d.setCard(QStringLiteral(" S1 "));
        d.next();
        QCOMPARE(pages->currentIndex(), 1);
        // No password, a different one, and the stored digest itself. The last shows that the text
        // in hy_mm cannot be typed in place of the password.
        for (const QString& wrong : {QString(), QStringLiteral("4321"), PasswordDigest(QStringLiteral("1234"))}) {
            messages.clear();
            type(&d, "EtPass", wrong);
            d.next();
            QCOMPARE(messages.texts(), QStringList{QStringLiteral("密码输入错误！")});
            QCOMPARE(pages->currentIndex(), 1);
            QVERIFY(host.member.isEmpty());
        }
        messages.clear();
        type(&d, "EtPass", QStringLiteral("1234"));
        d.next();
        QCOMPARE(pages->currentIndex(), 2);
        // The member is attached as soon as the password is accepted, before an amount is
        // confirmed. The box holds 600.00, which is amountDue(); stillDue() is still 100.00 on
        // this host.
        QCOMPARE(host.member, QStringLiteral("S1"));
        QCOMPARE(control<QLineEdit>(&d, "EtCzzf")->text(), QStringLiteral("600.00"));
        // Passing the balance only shows a message. The dialog stays on the payment page, so the
        // next amount can be typed without giving the card or password again. Exactly the balance,
        // 500.00, is then accepted.
        d.next();
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("卡内余额不足（剩余储值：500.00）")});
        QVERIFY(host.added.isEmpty());
        type(&d, "EtCzzf", QStringLiteral("500"));
        d.next();
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(host.added.size(), 1);
        // Number, method, amount, member, room, name and kind of payment: apart from method and
        // amount they come from the host's paymentTarget() and the attached member. The name is
        // 储值会员 because the member was attached before the line was written.
        QCOMPARE(one(t.db(), "select zdfkmx_zdh||'/'||zdfkmx_fkfs||'/'||zdfkmx_fkje||'/'||zdfkmx_hybh||'/'||zdfkmx_fjh||'/'||"
                             "zdfkmx_bkmx||'/'||zdfkmx_lx from zdfkmxkftemp"),
                 QStringLiteral("HK202403050001/储值卡/500.00/S1/无/储值会员/挂账回款"));
        // the digest is never shown
        for (const QString& text : messages.texts()) QVERIFY(!text.contains(PasswordDigest(QStringLiteral("1234"))));
    }

    // The station's reader fills the card box and goes on; an unknown card
    // or a discount card in the stored-value mode finds nobody.
    void cardReaderAndFind_data()
    {
        // The kind is the value put into HYKLX, and calls is the exact sequence expected on the
        // device. An empty message means the member is found and the password page opens.
        QTest::addColumn<int>("readerKind");
        QTest::addColumn<QString>("card");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("calls");
        QTest::newRow("contact reader") << 0 << "S1" << int(MemberCardDialog::Mode::FindAndPay) << "" << "init,read,release";
        QTest::newRow("proximity reader") << 1 << "S1" << int(MemberCardDialog::Mode::FindAndPay) << "" << "open,read 7,close";
        // An empty read still ends with release, so the device is let go whether or not a card was
        // there.
        QTest::newRow("no card read") << 0 << "" << int(MemberCardDialog::Mode::FindAndPay) << "请输入会员卡号"
                                      << "init,read,release";
        // D1 exists and has the same status as S1; only its type differs, zk instead of cz. The
        // refusal therefore comes from the mode.
        QTest::newRow("discount card for stored value")
            << 0 << "D1" << int(MemberCardDialog::Mode::StoredValueOnly) << "没有找到可用的此会员信息！" << "init,read,release";
    }
    void cardReaderAndFind()
    {
        QFETCH(int, readerKind);
        QFETCH(QString, card);
        QFETCH(int, mode);
        QFETCH(QString, message);
        QFETCH(QString, calls);
        TestDatabase t;
        FakeMessages messages;
        QVERIFY(seedMemberAndVoucher(t.db()));
        QVERIFY(insertRow(t.db(), "hy", {{"hy_bh", "D1"}, {"hy_mc", "折扣会员"}, {"hy_lxbh", "zk"}, {"hy_zt", "正常"}}));
        auto session = lume::test::deskSession(t.db());
        // QyHYK is set to Y before the dialog is built, and the reader button is then expected to
        // be there.
        session->devices.QyHYK = QStringLiteral("Y");
        session->devices.HYKLX = readerKind;
        auto contact = std::make_shared<lume::test::FakeContactCard>();
        auto proximity = std::make_shared<lume::test::FakeProximityCard>();
        // Both fakes hold the same card, so reading from the wrong device would not show in the
        // card number. The list of calls on the expected device reveals it.
        contact->card = proximity->card = card;
        RecordingHost host(*session);
        MemberCardDialog d(host, MemberCardDialog::Mode(mode), nullptr, {contact, proximity});
        // isHidden() is used because the dialog is not shown in this test, and isVisible() would
        // be false for every child of it.
        QVERIFY(!control<QPushButton>(&d, "BtnIc")->isHidden());
        d.readCard();
        QCOMPARE((readerKind == 0 ? contact->calls : proximity->calls).join(u','), calls);
        QCOMPARE(messages.last(), message);
        // Page 1 asks for the password, so a card that was found goes on without a further press.
        // With a message the dialog stays on page 0, where the card is entered.
        QCOMPARE(control<QStackedWidget>(&d, "Notebook")->currentIndex(), message.isEmpty() ? 1 : 0);
    }

    // The same voucher twice on one bill, a voucher without a number, and
    // more than is still due are refused; nothing more is written.
    void paymentAmountRefusals()
    {
        TestDatabase t;
        FakeMessages messages;
        QVERIFY(seedMemberAndVoucher(t.db()));
        auto session = lume::test::deskSession(t.db());
        RecordingHost host(*session);
        {
            // The block destroys the first dialog before the attempts start. Its voucher line
            // stays in the work table, and the first attempt has to be refused on account of it.
            PaymentAmountDialog first(host, kVoucherMethod);
            QVERIFY(control<QLineEdit>(&first, "EtJe")->text().isEmpty());
            QCOMPARE(control<QLabel>(&first, "LblSm")->text(), QStringLiteral("代金券号："));
            type(&first, "EtJe", QStringLiteral("50"));
            type(&first, "EtSm", QStringLiteral("V1"));
            QVERIFY(first.pay());
        }
        struct Attempt {
            QString method, amount, note, message;
        };
        // Each voucher attempt keeps to 20, well within the 100.00 still due, so only the voucher
        // number can be at fault. 100.01 is one fen too much. A typed zero and an empty box get
        // the same message.
        const QList<Attempt> attempts = {
            {kVoucherMethod, QStringLiteral("20"), QStringLiteral("V1"), QStringLiteral("此代金券已被使用！")},
            {kVoucherMethod, QStringLiteral("20"), QStringLiteral(" "), QStringLiteral("请输入代金券号！")},
            {kBankCardMethod, QStringLiteral("100.01"), QString(), QStringLiteral("付款金额超出，您只需要再付 100.00 元")},
            {kBankCardMethod, QStringLiteral("0"), QString(), QStringLiteral("请输入付款金额！")},
            {kBankCardMethod, QString(), QString(), QStringLiteral("请输入付款金额！")},
        };
        for (const Attempt& a : attempts) {
            messages.clear();
            // A new dialog for each attempt, so nothing typed before carries over. Comparing the
            // whole list of messages also proves that an attempt reports one reason and not
            // several.
            PaymentAmountDialog d(host, a.method);
            type(&d, "EtJe", a.amount);
            type(&d, "EtSm", a.note);
            QVERIFY2(!d.pay(), qPrintable(a.message));
            QCOMPARE(messages.texts(), QStringList{a.message});
        }
        QCOMPARE(host.added.size(), 1);
        QCOMPARE(one(t.db(), "select count(*) from zdfkmxkftemp"), QStringLiteral("1"));
        // exactly what is still due is taken
        PaymentAmountDialog card(host, kBankCardMethod);
        // The bank card dialog proposes stillDue(), whereas the voucher dialog above opened empty.
        // The 100.00 is accepted after the 50.00 voucher only because the host's amount does not
        // fall by itself.
        QCOMPARE(control<QLineEdit>(&card, "EtJe")->text(), QStringLiteral("100.00"));
        QVERIFY(card.pay());
        QCOMPARE(one(t.db(), "select string_agg(zdfkmx_fkfs||'/'||zdfkmx_fkje, ',' order by zdfkmx_fkje) from zdfkmxkftemp"),
                 QStringLiteral("代金券/50.00,银行卡/100.00"));
    }

    void amountWithinLimit_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("usedElsewhere");
        QTest::addColumn<QString>("taken");   // empty: refused
        // The kinds go through the data table as int, a type Qt Test already knows, and are cast
        // back in the test.
        const int onAccount = int(AmountLimitDialog::Kind::OnAccount), waiver = int(AmountLimitDialog::Kind::Waiver);
        // limit 100.00, maximum 150.00
        QTest::newRow("on account at the limit") << onAccount << "100" << "0" << "100.00";
        QTest::newRow("on account a fen above") << onAccount << "100.01" << "0" << "";
        // 900 is first brought down to the maximum of 150.00, which is still above the limit of
        // 100.00, so it is refused.
        QTest::newRow("above the maximum becomes it, then above the limit") << onAccount << "900" << "0" << "";
        QTest::newRow("empty is nothing") << onAccount << "" << "0" << "0.00";
        QTest::newRow("waiver at the limit") << waiver << "100" << "0" << "100.00";
        // What was given away elsewhere uses up the same limit: 40 + 60.01 = 100.01 is one fen
        // over, while 40 + 60 in the next row meets 100.00 exactly and passes.
        QTest::newRow("waiver with free discounts given") << waiver << "60.01" << "40" << "";
        QTest::newRow("waiver within what is left") << waiver << "60" << "40" << "60.00";
    }
    void amountWithinLimit()
    {
        QFETCH(int, kind);
        QFETCH(QString, typed);
        QFETCH(QString, usedElsewhere);
        QFETCH(QString, taken);
        TestDatabase t;
        FakeMessages messages;
        auto session = lume::test::deskSession(t.db());
        session->account.creditLimit = Money::fromFen(10000);
        RecordingHost host(*session);
        host.usedElsewhere = Money::parse(usedElsewhere);
        // The maximum of 150.00 lies above the operator's limit of 100.00, so an amount between
        // the two is stopped by the right and not by the maximum.
        AmountLimitDialog d(host, AmountLimitDialog::Kind(kind), Money::fromFen(15000), Money::fromFen(15000));
        type(&d, "EtGzje", typed);
        const bool ok = d.confirm();
        QCOMPARE(ok, !taken.isEmpty());
        // Only the callback that belongs to the kind is looked at. On a refusal it is unset and
        // gives an empty text, which equals the empty taken column.
        const std::optional<Money> got = kind == int(AmountLimitDialog::Kind::OnAccount) ? host.onAccount : host.waived;
        QCOMPARE(got ? got->toString() : QString(), taken);
        if (!ok) {
            QCOMPARE(messages.texts(), QStringList{QStringLiteral("优惠金额超出了您的权限！")});
            QCOMPARE(messages.shown().last().caption, QStringLiteral("系统提示"));
        }
    }

    // Leaving the amount box puts back the maximum when more was typed.
    void amountHeldToMaximum()
    {
        TestDatabase t;
        auto session = lume::test::deskSession(t.db());
        // A limit of 1000.00 keeps the operator's right out of the way, so only the maximum of
        // 80.00 acts on the typed 90.
        session->account.creditLimit = Money::fromFen(100000);
        RecordingHost host(*session);
        AmountLimitDialog d(host, AmountLimitDialog::Kind::Waiver, Money(), Money::fromFen(8000));
        // Focus changes reach the box only in an active window, so the dialog is really shown and
        // activated here. Without that, moving the focus to BtnOK would not count as leaving the
        // box.
        d.show();
        d.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&d));
        auto* box = control<QLineEdit>(&d, "EtGzje");
        box->setFocus();
        box->setText(QStringLiteral("90"));
        control<QPushButton>(&d, "BtnOK")->setFocus();
        QCOMPARE(box->text(), QStringLiteral("80.00"));
        QVERIFY(d.confirm());
        QCOMPARE(host.waived->toString(), QStringLiteral("80.00"));
    }

    // A typed amount is read exactly or refused at its box: places beyond fen
    // get the dialog's own message instead of rounding, more digits than any
    // bill holds name the box (on account they are above the maximum and
    // become it), and a refused amount writes nothing.
    void typedAmountsReadExactly_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("written");   // the work-table lines, or the amount put on account
        QTest::newRow("payment, places beyond fen") << "FfkfsFk" << "50.005"
                                                    << QStringList{"输入付款金额有误，请重新输入！"} << "";
        // Eleven digits before the point, one more than 9999999999.99 has.
        QTest::newRow("payment, eleven digits") << "FfkfsFk" << "12345678901"
                                                << QStringList{"付款金额不能大于9999999999.99！"} << "";
        QTest::newRow("payment, exact") << "FfkfsFk" << "50.5" << QStringList{} << "银行卡/50.50";
        QTest::newRow("stored value, places beyond fen") << "Fhyjz" << "100.005" << QStringList{"请输入付款金额！"} << "";
        QTest::newRow("stored value, eleven digits") << "Fhyjz" << "12345678901"
                                                     << QStringList{"储值支付不能大于9999999999.99！"} << "";
        QTest::newRow("stored value, exact") << "Fhyjz" << "100.5" << QStringList{} << "储值卡/100.50";
        QTest::newRow("on account, places beyond fen") << "Fjzqk" << "50.005" << QStringList{"挂账金额输入有误!"} << "";
        // On account the same eleven digits raise no message: the amount becomes the maximum of
        // 150.00 and is accepted. confirm() is called directly here, so the box does not have to
        // be left first.
        QTest::newRow("on account, eleven digits") << "Fjzqk" << "12345678901" << QStringList{} << "150.00";
        QTest::newRow("on account, exact") << "Fjzqk" << "50.5" << QStringList{} << "50.50";
    }
    void typedAmountsReadExactly()
    {
        QFETCH(QString, dialog);
        QFETCH(QString, typed);
        QFETCH(QStringList, messages);
        TestDatabase t;
        FakeMessages said;
        QVERIFY(seedMemberAndVoucher(t.db()));
        auto session = lume::test::deskSession(t.db());
        session->account.creditLimit = Money::fromFen(100000);
        RecordingHost host(*session);
        // Both amounts are raised because the bank card dialog goes by stillDue() and the member
        // dialog by amountDue(). With 600.00 due, 500.00 on the card and a limit of 1000.00, the
        // exact amounts fit everywhere.
        host.due = host.still = Money::fromFen(60000);
        QString written;
        if (dialog == u"FfkfsFk") {
            PaymentAmountDialog d(host, kBankCardMethod);
            type(&d, "EtJe", typed);
            // Ties the outcome to the messages: the dialog must succeed exactly when no message is
            // expected.
            QCOMPARE(d.pay(), messages.isEmpty());
        } else if (dialog == u"Fhyjz") {
            MemberCardDialog d(host, MemberCardDialog::Mode::FindAndPay);
            d.setCard(QStringLiteral("S1"));
            d.next();
            type(&d, "EtPass", QStringLiteral("1234"));
            d.next();
            type(&d, "EtCzzf", typed);
            d.next();
            QCOMPARE(d.result() == QDialog::Accepted, messages.isEmpty());
        } else {
            AmountLimitDialog d(host, AmountLimitDialog::Kind::OnAccount, Money(), Money::fromFen(15000));
            type(&d, "EtGzje", typed);
            QCOMPARE(d.confirm(), messages.isEmpty());
            written = host.onAccount ? host.onAccount->toString() : QString();
        }
        QCOMPARE(said.texts(), messages);
        // The on-account dialog reports through the host, so its result was taken above. The other
        // two write to the work table, where string_agg gives null for no rows; coalesce turns
        // that into the empty text of a refused row.
        if (dialog != u"Fjzqk")
            written =
                one(t.db(), "select coalesce(string_agg(zdfkmx_fkfs||'/'||zdfkmx_fkje, ','), '') from zdfkmxkftemp");
        // QTEST compares with the data column of that name, which is why written is not fetched
        // above and can serve as the name of the local.
        QTEST(written, "written");
    }

    // Each discount and on-account button asks its right: refused, it
    // opens nothing and the window's amounts stay.
    void buttonsAskTheirRight_data()
    {
        QTest::addColumn<QString>("button");
        // Counted from 1, so position 5 is index 4 of the rights text.
        QTest::addColumn<int>("position");   // of kf_skcz
        QTest::addColumn<QString>("dialog");
        QTest::newRow("on account") << "BtnHygz" << 5 << "Fhyjz";
        QTest::newRow("plan discount") << "BtnFaz" << 7 << "Ffadz";
        QTest::newRow("free discount") << "BtnRydz" << 8 << "Frydz";
        QTest::newRow("waiver") << "BtnMdje" << 9 << "Fjzqk";
    }
    void buttonsAskTheirRight()
    {
        QFETCH(QString, button);
        QFETCH(int, position);
        QFETCH(QString, dialog);
        TestDatabase t;
        FakeMessages messages;
        QVERIFY(stayWithTwoOrders(t.db(), "B305", Money()).ok);
        auto session = lume::test::deskSession(t.db());
        DeskServices services;
        SettlementWindow w(*session, services, QStringLiteral("B305"));
        QVERIFY(w.loaded());
        control<QLineEdit>(&w, "EtBkzf")->clear();
        // one driver for both clicks: a dialog the refused click opened
        // would be taken by it too
        QString opened;
        onDialog(dialog, [&](QWidget* d) {
            opened = d->objectName();
            // Rejecting ends the dialog, so the click that opened it returns. It also shows that a
            // dialog opened and cancelled leaves the amounts alone.
            static_cast<QDialog*>(d)->reject();
        });
        // Refused comes first on purpose. The driver acts only once, so opened must still be empty
        // after the first click and hold the dialog's name after the second.
        for (bool granted : {false, true}) {
            // Eleven flags, all 2 for granted, with only the tested one set to 1 for refused. A
            // button that asked for a different position would still open its dialog and fail the
            // comparison.
            QString rights(11, u'2');
            if (!granted) rights[position - 1] = u'1';
            // The rights change after the window was built, so this works only because the button
            // looks them up when it is clicked.
            session->account.rightFlags.insert(QStringLiteral("kf_skcz"), rights);
            messages.clear();
            control<QPushButton>(&w, qPrintable(button))->click();
            QCOMPARE(messages.texts(), granted ? QStringList() : QStringList{QStringLiteral("操作权限受限！")});
            QCOMPARE(opened, granted ? dialog : QString());
        }
        QCOMPARE(control<QLabel>(&w, "LblHys")->text(), QStringLiteral("310.00"));
    }

    // The plan dialog lists the rules of the page shown and prices the
    // lines of the bill by the chosen plan.
    void planDialog()
    {
        TestDatabase t;
        FakeMessages messages;
        QVERIFY(seedPlanFeeAndMember(t.db()));
        // P5 is active and P0 is not. With the 九折 plan from the seed that makes two choices in the
        // box, so the inactive one must be left out.
        QVERIFY(insertRow(t.db(), "dzfa", {{"Dzfa_bh", "P5"}, {"Dzfa_mc", "五折"}, {"Dzfa_dzbl", "0.5"}, {"Dzfa_zt", "Y"}}));
        QVERIFY(insertRow(t.db(), "dzfa", {{"Dzfa_bh", "P0"}, {"Dzfa_mc", "停用"}, {"Dzfa_dzbl", "0"}, {"Dzfa_zt", "N"}}));
        QVERIFY(stayWithTwoOrders(t.db(), "B305", Money()).ok);
        auto session = lume::test::deskSession(t.db());
        // The draft is loaded without a settlement window. The dialog works on load.draft itself,
        // and the totals are read back from it after apply().
        LoadResult load = loadSettlement(*session, "B305");
        QVERIFY(load.ok);
        PlanDiscountDialog d(*session, load.draft);
        auto* plans = control<QComboBox>(&d, "CBXdzfa");
        QCOMPARE(plans->count(), 2);
        QVERIFY(!control<QPushButton>(&d, "BtnXgzk")->isEnabled());   // no action behind it
        QVERIFY(!d.apply());
        QCOMPARE(messages.last(), QStringLiteral("请选择优惠方案！"));
        // findText() gives -1 for a missing plan, which would leave nothing chosen; the rate label
        // checked next would then differ.
        plans->setCurrentIndex(plans->findText(QStringLiteral("九折")));
        QCOMPARE(control<QLabel>(&d, "LblDzbl")->text(), QStringLiteral("0.9"));
        control<QTabWidget>(&d, "PageControl1")->setCurrentIndex(2);
        QCOMPARE(control<QTableWidget>(&d, "cxGridRules2")->rowCount(), 1);
        QCOMPARE(control<QTableWidget>(&d, "cxGridRules0")->rowCount(), 0);
        // Changing the plan refills the page that is already open: its one rule belongs to 九折, and
        // 五折 has none.
        plans->setCurrentIndex(plans->findText(QStringLiteral("五折")));
        QCOMPARE(control<QTableWidget>(&d, "cxGridRules2")->rowCount(), 0);
        // Half of 310.00 is 155.00, and the 10.00 fee in full brings it to 165.00.
        QVERIFY(d.apply());
        // 288 + 10 + 12 at half price, the fee 10.00 undiscounted
        QCOMPARE((load.draft.consumption - load.draft.lineDiscounts).toString(), QStringLiteral("165.00"));
        // The plan is kept as its name with the rate in brackets, the rate without trailing zeros.
        QCOMPARE(load.draft.planText, QStringLiteral("五折(0.5)"));
    }
};

// The class with Q_OBJECT is declared in this source file and not in a header, so moc's output is
// included below, after the full class definition.
LUME_TEST_MAIN(PaymentDialogsTest)
#include "test_paymentdialogs.moc"
