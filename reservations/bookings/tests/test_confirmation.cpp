// The guest's confirmation text: its wording with the signature in front or
// behind, the mobile-number test, the request a local gateway receives with
// its values encoded, a refusing gateway reported, and no text when the
// switch is off. The window goes on while the gateway answers.
#include <QTemporaryDir>
#include <QUrlQuery>

#include "foundation/base/inifile.h"
#include "reservations/bookings/confirmation.h"
#include "testsupport/localgateway.h"
#include "testsupport/testmain.h"

using namespace lume;
using namespace lume::reservations;
using lume::test::LocalGateway;

namespace {

// Exercises confirmationText on its own and sendConfirmation against a LocalGateway. The cases
// start from the settings built here, whose account and password hold an ampersand and a space, so
// a value sent without encoding would not read back intact. The sending tests point LUME_HOME at a
// temporary directory, write the gateway's base address into kfSysSet.ini there and only then
// send. The outcome arrives through a callback while the event loop runs, and is compared together
// with the targets the gateway recorded.
RunValues withMessages(const QString& signature = QString(), int position = 0)
{
    RunValues run;
    run.sms.enabled = QStringLiteral("Y");
    run.sms.account = QStringLiteral("hotel&1");
    run.sms.password = QStringLiteral("p w");
    run.sms.signature = signature;
    run.sms.signaturePosition = position;
    return run;
}

} // namespace

class ConfirmationTest : public QObject {
    Q_OBJECT
private slots:
    void wording_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("text");
        const QString body = QStringLiteral("尊敬的客户,您已成功预订房间,预抵时间:2011年01月03日18时30分");
        QTest::newRow("signature in front") << 0 << QStringLiteral("【丽景】") + body;
        QTest::newRow("signature behind") << 1 << body + QStringLiteral("【丽景】");
        // Only 0 puts the signature in front; 7 shows that a value other than 0 and 1 falls to the
        // back instead of dropping the signature.
        QTest::newRow("any other position is behind") << 7 << body + QStringLiteral("【丽景】");
    }
    void wording()
    {
        QFETCH(int, position);
        // The inputs need padding and rewriting: January 3 must come out as 01月03日 and "18:30" as
        // 18时30分.
        QTEST(confirmationText(QDate(2011, 1, 3), "18:30", withMessages(QStringLiteral("【丽景】"), position).sms), "text");
    }

    void sending_data()
    {
        QTest::addColumn<QString>("enabled");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("requests");
        // The spaces around the number must be trimmed: the request is expected to carry
        // 13900000001 without them.
        QTest::newRow("the gateway accepts") << "Y" << " 13900000001 " << 200 << int(ConfirmationResult::Sent) << 1;
        QTest::newRow("the gateway refuses") << "Y" << "13900000001" << 500 << int(ConfirmationResult::Failed) << 1;
        QTest::newRow("ten digits") << "Y" << "1390000000" << 200 << int(ConfirmationResult::BadMobile) << 0;
        // Eleven characters long, so a length check alone would let it through; the hyphen has to
        // be what rejects it.
        QTest::newRow("a hyphen among eleven") << "Y" << "139-0000000" << 200 << int(ConfirmationResult::BadMobile) << 0;
        // The number is valid here, so the switch alone accounts for NotSent and the zero
        // requests.
        QTest::newRow("messages off") << "N" << "13900000001" << 200 << int(ConfirmationResult::NotSent) << 0;
    }
    void sending()
    {
        QFETCH(QString, enabled);
        QFETCH(QString, phone);
        QFETCH(int, status);
        QTemporaryDir home;
        qputenv("LUME_HOME", home.path().toUtf8());
        LocalGateway gateway(status);
        QVERIFY(IniFile(home.filePath("kfSysSet.ini")).writeString("dx", "DxWgdz", gateway.base()));
        RunValues run = withMessages();
        run.sms.enabled = enabled;
        // The added " & 100%" holds characters with a meaning in a query: unencoded, the ampersand
        // would end the content value early.
        const QString text = confirmationText(QDate(2024, 3, 6), "19:30", run.sms) + QStringLiteral(" & 100%");

        // Stays empty until the callback runs, which keeps "no answer yet" apart from every real
        // result.
        std::optional<ConfirmationResult> result;
        QObject context;
        sendConfirmation(run, phone, text, &context, [&](const ConfirmationResult& r) { result = r; });
        QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), 10000);
        QTEST(int(result->kind), "kind");
        QTEST(int(gateway.targets.size()), "requests");
        if (result->kind == ConfirmationResult::BadMobile) QCOMPARE(result->message, kBadMobile);
        if (result->kind == ConfirmationResult::Failed) QVERIFY(result->message.contains(u"500"));
        if (!gateway.targets.isEmpty()) {
            const QUrl sent(gateway.base() + gateway.targets.first());
            QCOMPARE(sent.path(), QStringLiteral("/sendSms.asp"));
            // The gateway reads GBK bytes: the Chinese text travels as them.
            const QString target = gateway.targets.first();
            QCOMPARE(LocalGateway::queryValue(target, "username"), QStringLiteral("hotel&1"));
            QCOMPARE(LocalGateway::queryValue(target, "password"), QStringLiteral("p w"));
            QCOMPARE(LocalGateway::queryValue(target, "destaddr"), QStringLiteral("13900000001"));
            QCOMPARE(LocalGateway::queryValue(target, "content"), text);
            // The decoded comparison above cannot pin the bytes on the wire, so the raw tail is
            // matched too: GBK bytes, percent-encoded, with content as the last parameter.
            QVERIFY(target.endsWith("&content=" + QString::fromLatin1(lume::gbk::encode(text).toPercentEncoding())));
        }
        qunsetenv("LUME_HOME");
    }

    // The request does not wait: the caller goes on before the answer.
    void doesNotWait()
    {
        QTemporaryDir home;
        qputenv("LUME_HOME", home.path().toUtf8());
        LocalGateway gateway(200);
        QVERIFY(IniFile(home.filePath("kfSysSet.ini")).writeString("dx", "DxWgdz", gateway.base()));
        bool answered = false;
        QObject context;
        sendConfirmation(withMessages(), "13900000001", "x", &context, [&](const ConfirmationResult&) { answered = true; });
        // No event loop runs between the call and this check, so a callback made inside
        // sendConfirmation would fail it.
        QVERIFY(!answered);
        QTRY_VERIFY_WITH_TIMEOUT(answered, 10000);
        qunsetenv("LUME_HOME");
    }
};

LUME_TEST_MAIN(ConfirmationTest)
#include "test_confirmation.moc"
