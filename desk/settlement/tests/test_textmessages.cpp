// Text messages after checkout: the text, the mobile-number test, the
// gateway request as a local HTTP server receives it, and a refusing gateway
// reported while the bill stays.
#include <QDir>
#include <QTemporaryDir>
#include <QUrlQuery>

#include "desk/settlement/checkout.h"
#include "desk/settlement/settlementdraft.h"
#include "desk/settlement/textmessages.h"
#include "foundation/base/clock.h"
#include "foundation/base/inifile.h"
#include "settlementfixture.h"
#include "testsupport/desksession.h"
#include "testsupport/fakemessages.h"
#include "testsupport/localgateway.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using namespace lume::desk;
using namespace lume::desk::settlement;
using namespace settlementfixture;
using lume::test::FakeMessages;
using lume::test::LocalGateway;
using lume::test::TestDatabase;

// Checks the message builders on their own first, then the whole way from a settled bill to the
// request a local HTTP server receives. A slot with a _data partner runs once per row of that
// table. The checkout slots seed a fresh database, open a desk session on it and call
// sendCheckoutMessages, while FakeMessages collects what the operator would have been shown. Each
// run starts with the clock set to kNow.
class TextMessagesTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls init before every slot run, each data row included, and cleanup after it, so
    // no run inherits the clock of the one before.
    void init() { Clock::set(kNow, true); }
    void cleanup() { Clock::reset(); }

    void mobileNumbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("mobile");
        QTest::newRow("eleven digits") << "13900000000" << true;
        QTest::newRow("ten digits") << "1390000000" << false;
        // The plus takes the place of a digit: eleven characters with only ten digits still pass.
        QTest::newRow("a leading plus") << "+1390000000" << true;
        // Eleven characters are not enough when one of them is a letter.
        QTest::newRow("letters") << "1390000000a" << false;
        QTest::newRow("empty") << "" << false;
    }
    void mobileNumbers()
    {
        QFETCH(QString, text);
        QTEST(isMobileNumber(text), "mobile");
    }

    void messageText_data()
    {
        QTest::addColumn<bool>("after");
        QTest::addColumn<bool>("chain");
        QTest::addColumn<QString>("text");
        // 1250 fen is 12.50 and is written as 12.5, while the balance arrives as text and keeps
        // both decimals.
        QTest::newRow("signature after")
            << true << false << "尊敬的会员,您的卡号为M001的储值卡成功消费12.5元,当前储值卡余额为487.50元【酒店】";
        QTest::newRow("signature before")
            << false << false << "【酒店】尊敬的会员,您的卡号为M001的储值卡成功消费12.5元,当前储值卡余额为487.50元";
        // The same balance is passed in here too; the chain flag alone keeps it out of the text.
        QTest::newRow("chain: no balance") << true << true << "尊敬的会员,您的卡号为M001的储值卡成功消费12.5元【酒店】";
    }
    void messageText()
    {
        QFETCH(bool, after);
        QFETCH(bool, chain);
        // The balance goes in with a blank on either side, so the expected texts also prove that
        // it is trimmed.
        QTEST(storedValueMessage("M001", Money::fromFen(1250), " 487.50 ", QStringLiteral("【酒店】"), after, chain),
              "text");
    }

    // The values travel percent-encoded, so a "&" in the password cannot
    // start another key.
    void requestIsEncoded()
    {
        // Only the URL is built here; nothing is sent to that address. The password holds both
        // separators of a query, "&" and "=".
        const QUrl url = gatewayRequest("http://127.0.0.1:1", "u", "p&w=1", "13900000000", "a b&c");
        QCOMPARE(url.path(), QStringLiteral("/sendSms.asp"));
        // QUrlQuery splits at the raw separators before it decodes, so an unencoded password would
        // come back as just "p".
        const QUrlQuery query(url);
        QCOMPARE(query.queryItemValue("password", QUrl::FullyDecoded), QStringLiteral("p&w=1"));
        QCOMPARE(query.queryItemValue("content", QUrl::FullyDecoded), QStringLiteral("a b&c"));
        // Chinese text leaves as its GBK bytes
        const QUrl chinese = gatewayRequest("http://127.0.0.1:1", "u", "p", "13900000000", QStringLiteral("预订"));
        // Section 3 is everything from the fourth field on, which also pins content as the last
        // key. Two characters give four GBK bytes.
        QCOMPARE(chinese.query(QUrl::FullyEncoded).section(u'&', 3), QStringLiteral("content=%D4%A4%B6%A9"));
        // The 20 characters are "content=" (8) plus four escapes of three. An escape encoded a
        // second time, with %25 for its percent sign, would show up here.
        QCOMPARE(chinese.toEncoded().right(20), QByteArray("content=%D4%A4%B6%A9"));
        QCOMPARE(url.query(QUrl::FullyEncoded).section(u'&', 0, 0), QStringLiteral("username=u"));
    }

    void afterCheckout_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("the gateway accepts") << 200;
        QTest::newRow("the gateway refuses") << 500;
    }
    // A stay paid 100 by stored-value card: after the commit the member's
    // mobile gets the text with the balance left; a refusal is shown and the
    // bill stays.
    void afterCheckout()
    {
        QFETCH(int, status);
        QTemporaryDir home;
        // The environment variable and the ini entry must both be in place before
        // sendCheckoutMessages runs, because gatewayBase takes no argument and has to find the
        // local server's address through them.
        qputenv("LUME_HOME", home.path().toUtf8());
        LocalGateway gateway(status);
        QVERIFY(IniFile(home.filePath("kfSysSet.ini")).writeString("dx", "DxWgdz", gateway.base()));

        TestDatabase t;
        QVERIFY(seedPlanFeeAndMember(t.db()));
        QVERIFY(stayWithTwoOrders(t.db(), "B311", Money()).ok);
        auto session = lume::test::deskSession(t.db());
        // Without this "Y" sendCheckoutMessages returns at once and the server would see no
        // request.
        session->sms.DxSet_QyJzdx = QStringLiteral("Y");
        session->sms.DxSet_Yhmc = QStringLiteral("hotel");
        // The "&" repeats the encoding check of requestIsEncoded on a request that is really sent.
        session->sms.DxSet_Yhmm = QStringLiteral("s&cret");
        session->sms.DxSet_Dxhz = QStringLiteral("【酒店】");
        // Any value but 0 puts the signature behind the text.
        session->sms.DxSet_DxQhzbs = 1;
        // The draft is loaded before the payment row is written, since the row needs the draft's
        // mainStay as its key.
        LoadResult load = loadSettlement(*session, "B311");
        QVERIFY(load.ok);
        // the member-card dialog's payment row
        QVERIFY(exec(t.db(),
                     "insert into zdfkmxkftemp (zdfkmx_bh,zdfkmx_zdh,zdfkmx_fkfs,zdfkmx_fkje,zdfkmx_hybh,zdfkmx_czy,"
                     "zdfkmx_lx) values ('p1',:a1,'储值卡','100','M001',:a2,'结账收款')",
                     {load.draft.mainStay, session->account.code}));
        CheckoutRequest req;
        // 300.00 in cash, next to the 100 paid by card.
        req.cash = Money::fromFen(30000);
        const CheckoutResult r = settle(*session, load.draft, req);
        QVERIFY2(r.ok, qPrintable(r.message));
        // One stored-value row gives one card use, and so exactly one message below.
        QCOMPARE(r.cardUses.size(), 1);

        // Created after the checkout and before the sending, so that it holds only the notices of
        // the sending.
        FakeMessages messages;
        sendCheckoutMessages(*session, r.cardUses);
        // The request is counted for status 500 as well: a refusal comes after the gateway has
        // received it.
        QCOMPARE(gateway.targets.size(), 1);
        // The server records only path and query, so its base goes in front to make a full URL
        // again.
        const QUrl sent(gateway.base() + gateway.targets.first());
        QCOMPARE(sent.path(), QStringLiteral("/sendSms.asp"));
        // GBK bytes, percent-encoded, as the gateway reads them
        const QString target = gateway.targets.first();
        // The fixture's own reader is used because QUrl decodes escapes as UTF-8, which would
        // garble the GBK content.
        QCOMPARE(LocalGateway::queryValue(target, "username"), QStringLiteral("hotel"));
        QCOMPARE(LocalGateway::queryValue(target, "password"), QStringLiteral("s&cret"));
        QCOMPARE(LocalGateway::queryValue(target, "destaddr"), QStringLiteral("13900000000"));
        // The balance is the one after the commit, already lowered by this payment. The amount
        // 100.00 loses its zeros, the balance keeps them.
        QCOMPARE(LocalGateway::queryValue(target, "content"),
                 QStringLiteral("尊敬的会员,您的卡号为M001的储值卡成功消费100元,当前储值卡余额为400.00元【酒店】"));
        QVERIFY(target.contains(QStringLiteral("content=%D7%F0%BE%B4")));   // 尊敬 in GBK
        if (status == 200) {
            QVERIFY(messages.shown().isEmpty());
        } else {
            QCOMPARE(messages.shown().size(), 1);
            QVERIFY(messages.last().startsWith(QStringLiteral("会员【M001】的短信发送失败：")));
        }
        // Checked for both statuses: a refused message leaves the bill in place, and the next
        // check shows the card's deduction standing too.
        QCOMPARE(scalar(t.db(), "select count(*) from zdjlkf where zdjl_zdh=:a1", {r.billNumber}), QStringLiteral("1"));
        QCOMPARE(scalar(t.db(), "select hy_kye from hy where hy_bh='M001'"), QStringLiteral("400.00"));
        qunsetenv("LUME_HOME");
    }

    // A member whose mobile has ten digits gets no message and the operator
    // is told which card.
    void wrongMobileIsShown()
    {
        TestDatabase t;
        QVERIFY(seedPlanFeeAndMember(t.db()));
        // There is no where clause, so whichever member is looked up has the ten-digit number.
        QVERIFY(exec(t.db(), "update hy set hy_sj='1390000000'"));
        auto session = lume::test::deskSession(t.db());
        session->sms.DxSet_QyJzdx = QStringLiteral("Y");
        FakeMessages messages;
        // No checkout and no gateway are needed, as the number is tested before a request is
        // built. Comparing the whole list also proves that nothing else was shown.
        sendCheckoutMessages(*session, {CardUse{"M001", Money::fromFen(100)}});
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("会员【M001】的手机号不存在或输入有误，短信通知失败！")});
    }
};

LUME_TEST_MAIN(TextMessagesTest)
#include "test_textmessages.moc"
