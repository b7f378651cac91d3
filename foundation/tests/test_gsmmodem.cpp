// The GSM modem: its PDUs against known vectors, and the whole AT dialogue
// with a scripted modem on a pseudo-terminal: set-up, parts, retries,
// refusals, replies in pieces, incoming calls and texts.
#include <QSignalSpy>

#include "foundation/platform/gsmmodem.h"
#include "testsupport/pseudoterminal.h"
#include "testsupport/scriptedmodem.h"
#include "testsupport/testmain.h"

using namespace lume;
using lume::test::PseudoTerminal;
using lume::test::ScriptedModem;

namespace {

const QString kCentre = QStringLiteral("8613000000005");
const QString kNumber = QStringLiteral("13000000007");
const QStringList kDialogue = {QStringLiteral("AT"), QStringLiteral("AT+CSMS=1"), QStringLiteral("AT+CMGF=0"),
                               QStringLiteral("AT+CNMI=2,2,0,1,1"), QStringLiteral("AT+CLIP=1")};

// What the modem reported, as "text number" lines in order.
QStringList statuses(const QSignalSpy& spy)
{
    QStringList out;
    for (const QList<QVariant>& args : spy) out << args.at(1).toString() + u' ' + args.at(2).toString();
    return out;
}

QString chinese(int count)
{
    QString text;
    for (int i = 0; i < count; ++i) text += QChar(0x4E00 + i);
    return text;
}

QString userData(const QString& text)
{
    QString hex;
    for (QChar c : text) hex += QStringLiteral("%1").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper();
    return hex;
}

} // namespace

class GsmModemTest : public QObject {
    Q_OBJECT
private slots:
    void swapped_data()
    {
        QTest::addColumn<QString>("digits");
        QTest::addColumn<QString>("swapped");
        QTest::newRow("odd centre") << "8613000000005" << "683100000000F5";
        QTest::newRow("odd destination") << "8613000000007" << "683100000000F7";
        QTest::newRow("even") << "861380013800" << "683108108300";
        QTest::newRow("empty") << "" << "";
    }
    void swapped()
    {
        QFETCH(QString, digits);
        QTEST(swappedDigits(digits), "swapped");
    }

    // Centre 8613000000005 -> 08 91 683100000000F5; destination 13000000007
    // -> 0D 91 683100000000F7; 中文 -> 04 4E2D6587, announced length 19.
    void submitPdu()
    {
        const SubmitPdu p = buildSubmitPdu(kCentre, kNumber, QStringLiteral("中文"));
        QCOMPARE(p.pdu, QStringLiteral("08") + "91" + "683100000000F5" + "3100" + "0D" + "91" + "683100000000F7" + "00"
                            + "08" + "A7" + "04" + "4E2D6587");
        QCOMPARE(p.length, 19);
        const SubmitPdu ascii = buildSubmitPdu(kCentre, kNumber, QStringLiteral("Hi"));
        QVERIFY(ascii.pdu.endsWith(QStringLiteral("0400480069")));
        QCOMPARE(ascii.length, 19);
    }

    void deliverPdu_data()
    {
        QTest::addColumn<QString>("pdu");
        QTest::addColumn<QString>("sender");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("text");
        const QString head = QStringLiteral("0891683108200105F004") + "0D91" + "683108000000F1" + "00";
        QTest::newRow("ucs2") << head + "08" + "42305001510323" + "04" + "4F60597D" << "8613800000001"
                              << "24-03-05 10:15:30" << "你好";
        QTest::newRow("seven bit") << head + "00" + "42305001510323" + "05" + "E8329BFD06" << "8613800000001"
                                   << "24-03-05 10:15:30" << "hello";
        QTest::newRow("eight bit as hex") << head + "04" + "42305001510323" + "02" + "0A0B" << "8613800000001"
                                          << "24-03-05 10:15:30" << "0A0B";
        QTest::newRow("zero ends the text") << head + "08" + "42305001510323" + "06" + "4F600000597D" << "8613800000001"
                                            << "24-03-05 10:15:30" << "你";
        // The seventh septet starts two bits into its octet: its top bit is
        // carried in the next octet.
        QTest::newRow("seven bit past one octet") << head + "00" + "42305001510323" + "0A" + "E8329BFD4697D9EC37"
                                                  << "8613800000001" << "24-03-05 10:15:30" << "hellohello";
        QTest::newRow("cut short") << QStringLiteral("0891683108200105F0040D91683108") << "" << "" << "";
        QTest::newRow("not hexadecimal") << QStringLiteral("0891683108200105F004ZZ91683108000000F1") << "" << "" << "";
    }
    void deliverPdu()
    {
        QFETCH(QString, pdu);
        const IncomingText in = decodeDeliverPdu(pdu);
        QTEST(in.sender, "sender");
        QTEST(in.time, "time");
        QTEST(in.text, "text");
    }

    // From opening to "发送成功": the set-up dialogue, then the message; the
    // message asked for at once waits for the dialogue. Replies split across
    // two reads give the same outcome as whole ones.
    void wholeDialogue_data()
    {
        QTest::addColumn<bool>("split");
        QTest::newRow("whole replies") << false;
        QTest::newRow("replies in two pieces") << true;
    }
    void wholeDialogue()
    {
        QFETCH(bool, split);
        PseudoTerminal pty(21);
        ScriptedModem device(pty);
        device.splitReplies = split;
        GsmModem modem;
        QSignalSpy status(&modem, &GsmModem::status);
        QSignalSpy sent(&modem, &GsmModem::sent);
        QSignalSpy done(&modem, &GsmModem::commandDone);
        QVERIFY(modem.open(pty.farEnd()));
        modem.setMessageCentre(kCentre);
        modem.setDestination(kNumber);
        modem.setText(QStringLiteral("中文"));
        modem.setRetryLimit(1);
        modem.sendText(true);
        QTRY_COMPARE_WITH_TIMEOUT(sent.count(), 1, 5000);
        QCOMPARE(device.commands(), kDialogue + QStringList{QStringLiteral("AT+CMGS=19")});
        QCOMPARE(device.pdus(), QStringList{buildSubmitPdu(kCentre, kNumber, QStringLiteral("中文")).pdu});
        QCOMPARE(statuses(status), (QStringList{QStringLiteral("初始化完毕 "), QStringLiteral("发送成功 13000000007")}));
        QVERIFY(!modem.failed());
        QCOMPARE(done.count(), 6);
        QCOMPARE(done.last().at(0).toString(), QStringLiteral("AT+CMGS=19CMGS: 1"));
    }

    // 100 Chinese characters go as two messages of 70 and 30, each with its
    // own "AT+CMGS=".
    void longTextInParts()
    {
        PseudoTerminal pty(22);
        ScriptedModem device(pty);
        GsmModem modem;
        QSignalSpy sent(&modem, &GsmModem::sent);
        QVERIFY(modem.open(pty.farEnd()));
        modem.setMessageCentre(kCentre);
        modem.setDestination(kNumber);
        const QString text = chinese(100);
        modem.setText(text);
        modem.sendText(true);
        QTRY_COMPARE_WITH_TIMEOUT(sent.count(), 1, 5000);
        QCOMPARE(device.commands().mid(kDialogue.size()),
                 (QStringList{QStringLiteral("AT+CMGS=155"), QStringLiteral("AT+CMGS=75")}));
        const QStringList pdus = device.pdus();
        QCOMPARE(pdus.size(), 2);
        QVERIFY(pdus.at(0).endsWith(QStringLiteral("A78C") + userData(text.left(70))));
        QVERIFY(pdus.at(1).endsWith(QStringLiteral("A73C") + userData(text.mid(70))));
        QVERIFY(!modem.failed());
    }

    // Where a text is cut into parts: exactly 70 goes as one message; a
    // character outside the basic plane across the 70th place moves whole
    // into the next part.
    void partBoundaries_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("parts");
        QTest::newRow("exactly 70") << chinese(70) << QStringList{chinese(70)};
        QTest::newRow("71") << chinese(71) << QStringList{chinese(70), chinese(71).mid(70)};
        const QString face = QString::fromUcs4(U"\U0001F600");
        QTest::newRow("surrogate pair at the cut")
            << chinese(69) + face + chinese(5) << QStringList{chinese(69), face + chinese(5)};
    }
    void partBoundaries()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, parts);
        PseudoTerminal pty(27);
        ScriptedModem device(pty);
        GsmModem modem;
        QSignalSpy sent(&modem, &GsmModem::sent);
        QVERIFY(modem.open(pty.farEnd()));
        modem.setMessageCentre(kCentre);
        modem.setDestination(kNumber);
        modem.setText(text);
        modem.sendText(true);
        QTRY_COMPARE_WITH_TIMEOUT(sent.count(), 1, 5000);
        QStringList expected;
        for (const QString& part : parts) expected << buildSubmitPdu(kCentre, kNumber, part).pdu;
        QCOMPARE(device.pdus(), expected);
        QVERIFY(!modem.failed());
    }

    // With retry limit 1: a part refused once is sent again and goes; a part
    // refused twice ends the message "发送失败" with the failed flag; the
    // modem's "+CMS ERROR" counts as a refusal too.
    void retries_data()
    {
        QTest::addColumn<QByteArrayList>("results");
        QTest::addColumn<QStringList>("reported");
        QTest::addColumn<int>("attempts");
        QTest::addColumn<bool>("failed");
        QTest::newRow("fails once") << QByteArrayList{"ERROR", "OK"}
                                    << QStringList{"初始化完毕 ", "发送失败,重试 13000000007", "发送成功 13000000007"} << 2
                                    << false;
        QTest::newRow("fails past the limit") << QByteArrayList{"ERROR", "ERROR"}
                                              << QStringList{"初始化完毕 ", "发送失败,重试 13000000007", "发送失败 13000000007"}
                                              << 2 << true;
        QTest::newRow("network refusal") << QByteArrayList{"+CMS ERROR: 500", "+CMS ERROR: 500"}
                                         << QStringList{"初始化完毕 ", "发送失败,重试 13000000007", "发送失败 13000000007"}
                                         << 2 << true;
    }
    void retries()
    {
        QFETCH(QByteArrayList, results);
        PseudoTerminal pty(23);
        ScriptedModem device(pty);
        device.partResults = results;
        GsmModem modem;
        QSignalSpy status(&modem, &GsmModem::status);
        QSignalSpy sent(&modem, &GsmModem::sent);
        QVERIFY(modem.open(pty.farEnd()));
        modem.setMessageCentre(kCentre);
        modem.setDestination(kNumber);
        modem.setText(QStringLiteral("中文"));
        modem.setRetryLimit(1);
        modem.sendText(true);
        QTRY_COMPARE_WITH_TIMEOUT(sent.count(), 1, 5000);
        QTEST(statuses(status), "reported");
        QTEST(int(device.pdus().size()), "attempts");
        QCOMPARE(device.pdus().first(), device.pdus().last());
        QTEST(modem.failed(), "failed");
        QTest::qWait(100);
        QCOMPARE(sent.count(), 1);
    }

    // A refused set-up step ends the dialogue with its error; a message that
    // waited for it fails without a PDU. A refused caller-number switch only
    // loses the notice.
    void refusedSetUp_data()
    {
        QTest::addColumn<QString>("refused");
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("failed");
        QTest::newRow("no card") << "AT" << "未发现SM卡" << true;
        QTest::newRow("no text service") << "AT+CSMS=1" << "不支持短信服务" << true;
        QTest::newRow("no pdu mode") << "AT+CMGF=0" << "不支持短信服务" << true;
        QTest::newRow("no incoming") << "AT+CNMI=2,2,0,1,1" << "不支持接收短信" << true;
        QTest::newRow("no caller numbers") << "AT+CLIP=1" << "" << false;
    }
    void refusedSetUp()
    {
        QFETCH(QString, refused);
        QFETCH(QString, error);
        QFETCH(bool, failed);
        PseudoTerminal pty(24);
        ScriptedModem device(pty);
        device.refused << refused;
        GsmModem modem;
        QSignalSpy errors(&modem, &GsmModem::error);
        QSignalSpy status(&modem, &GsmModem::status);
        QSignalSpy sent(&modem, &GsmModem::sent);
        QVERIFY(modem.open(pty.farEnd()));
        modem.setMessageCentre(kCentre);
        modem.setDestination(kNumber);
        modem.setText(QStringLiteral("中文"));
        modem.sendText(true);
        QTRY_COMPARE_WITH_TIMEOUT(sent.count(), 1, 5000);
        QCOMPARE(modem.failed(), failed);
        QCOMPARE(errors.count(), error.isEmpty() ? 0 : 1);
        if (!error.isEmpty()) QCOMPARE(errors.at(0).at(1).toString(), error);
        QCOMPARE(device.commands().last() == refused, failed);
        QCOMPARE(device.pdus().size(), failed ? 0 : 1);
        QCOMPARE(statuses(status).contains(QStringLiteral("初始化完毕 ")), false);
    }

    // An incoming call reports its number; an incoming text is acknowledged
    // and decoded; the service centre's number is taken over.
    void unsolicited()
    {
        PseudoTerminal pty(25);
        ScriptedModem device(pty);
        GsmModem modem;
        QSignalSpy status(&modem, &GsmModem::status);
        QSignalSpy texts(&modem, &GsmModem::messageReceived);
        QVERIFY(modem.open(pty.farEnd()));
        QTRY_COMPARE_WITH_TIMEOUT(status.count(), 1, 5000);
        device.say("\r\nRING\r\n\r\n+CLIP: \"13800000001\",129,,,,0\r\n");
        QTRY_COMPARE(status.count(), 2);
        QCOMPARE(statuses(status).last(), QStringLiteral("来电显示 13800000001"));
        const QByteArray pdu = "0891683108200105F0040D91683108000000F1000842305001510323044F60597D";
        device.say("\r\n+CMT: ,24\r\n" + pdu.left(20));
        QTest::qWait(100);
        QCOMPARE(texts.count(), 0);
        device.say(pdu.mid(20) + "\r\n");
        QTRY_COMPARE(texts.count(), 1);
        QCOMPARE(texts.at(0), (QList<QVariant>{"8613800000001", "24-03-05 10:15:30", "你好"}));
        QTRY_VERIFY(device.commands().contains(QStringLiteral("AT+CNMA")));
        device.say("\r\n+CSCA: \"+8613800100500\",145\r\n");
        QTRY_COMPARE(modem.messageCentre(), QStringLiteral("8613800100500"));
    }

    // The parser fed directly, in any cut: each final result pairs with the
    // oldest echoed command exactly once; a stray CR is dropped.
    void parserPieces_data()
    {
        QTest::addColumn<QByteArrayList>("chunks");
        const QByteArray whole = "AT\r\r\nOK\r\nAT+CSMS=1\r\r\n+CSMS: 1,1,1\r\n\r\nOK\r\n";
        QByteArrayList bytes;
        for (char c : whole) bytes << QByteArray(1, c);
        QTest::newRow("whole") << QByteArrayList{whole};
        QTest::newRow("byte by byte") << bytes;
        QTest::newRow("cut in the line break") << QByteArrayList{whole.left(4), whole.mid(4, 5), whole.mid(9)};
        QTest::newRow("stray carriage return") << QByteArrayList{"\rX", whole};
    }
    void parserPieces()
    {
        QFETCH(QByteArrayList, chunks);
        GsmModem modem;
        QSignalSpy done(&modem, &GsmModem::commandDone);
        for (const QByteArray& c : chunks) modem.receive(c);
        QCOMPARE(done.count(), 2);
        QVERIFY(done.at(0).at(0).toString().endsWith(QStringLiteral("AT")));
        QVERIFY(done.at(1).at(0).toString().endsWith(QStringLiteral("AT+CSMS=1CSMS: 1,1,1")));
    }

    // A command that gets no final result in time, echoed or not, during the
    // set-up or after a PDU: the modem is reported silent by its port, the
    // port is released and the message in flight ends without a result.
    void commandWithoutResult_data()
    {
        QTest::addColumn<QString>("unanswered");
        QTest::addColumn<bool>("echo");
        QTest::addColumn<QString>("partResult");
        QTest::newRow("echoed, never answered") << "AT+CSMS=1" << true << "OK";
        QTest::newRow("answered without echo") << "" << false << "OK";
        QTest::newRow("message part never answered") << "" << true << "none";
    }
    void commandWithoutResult()
    {
        QFETCH(QString, unanswered);
        QFETCH(bool, echo);
        QFETCH(QString, partResult);
        PseudoTerminal pty(28);
        ScriptedModem device(pty);
        if (!unanswered.isEmpty()) device.unanswered << unanswered;
        device.echo = echo;
        device.partResults = {partResult.toLatin1()};
        GsmModem modem;
        modem.setCommandTimeout(300);
        QSignalSpy errors(&modem, &GsmModem::error);
        QSignalSpy sent(&modem, &GsmModem::sent);
        QVERIFY(modem.open(pty.farEnd()));
        modem.setMessageCentre(kCentre);
        modem.setDestination(kNumber);
        modem.setText(QStringLiteral("中文"));
        modem.sendText(true);
        QTRY_COMPARE_WITH_TIMEOUT(errors.count(), 1, 5000);
        QCOMPARE(errors.at(0).at(0).toString(), pty.farEnd());
        QCOMPARE(errors.at(0).at(1).toString(), modemText::NoAnswer.arg(pty.farEnd()));
        QVERIFY(!modem.port().isOpen());
        QTest::qWait(400);
        QCOMPARE(errors.count(), 1);
        QCOMPARE(sent.count(), 0);
        // the port is free for the next owner
        SerialReader next;
        QVERIFY(next.open(pty.farEnd()));
    }

    // A text arriving while a message part waits on the network: its
    // acknowledgement is answered at once. The part's own result still
    // counts: answered later, the message is sent; never answered, the time
    // limit still runs out, naming the port, and releases it, the message
    // unsent.
    void textArrivingDuringASend_data()
    {
        QTest::addColumn<bool>("partAnswered");
        QTest::newRow("the part answered after the acknowledgement") << true;
        QTest::newRow("the part never answered") << false;
    }
    void textArrivingDuringASend()
    {
        QFETCH(bool, partAnswered);
        PseudoTerminal pty(29);
        ScriptedModem device(pty);
        device.partResults = {partAnswered ? "OK" : "none"};
        device.partDelayMs = 400;
        GsmModem modem;
        modem.setCommandTimeout(1000);
        QSignalSpy errors(&modem, &GsmModem::error);
        QSignalSpy sent(&modem, &GsmModem::sent);
        QSignalSpy texts(&modem, &GsmModem::messageReceived);
        QVERIFY(modem.open(pty.farEnd()));
        modem.setMessageCentre(kCentre);
        modem.setDestination(kNumber);
        modem.setText(QStringLiteral("中文"));
        modem.sendText(true);
        QTRY_COMPARE_WITH_TIMEOUT(device.pdus().size(), 1, 5000);
        device.say("\r\n+CMT: ,24\r\n0891683108200105F0040D91683108000000F1000842305001510323044F60597D\r\n");
        QTRY_COMPARE(texts.count(), 1);
        QTRY_VERIFY(device.commands().contains(QStringLiteral("AT+CNMA")));
        if (partAnswered) {
            QTRY_COMPARE_WITH_TIMEOUT(sent.count(), 1, 5000);
            QVERIFY(!modem.failed());
            QTest::qWait(1200);
            QCOMPARE(errors.count(), 0);
            QVERIFY(modem.port().isOpen());
            return;
        }
        QTRY_COMPARE_WITH_TIMEOUT(errors.count(), 1, 5000);
        QCOMPARE(errors.at(0).at(1).toString(), modemText::NoAnswer.arg(pty.farEnd()));
        QVERIFY(!modem.port().isOpen());
        QCOMPARE(sent.count(), 0);
        SerialReader next;
        QVERIFY(next.open(pty.farEnd()));
    }

    // A modem that never answers: the port's time-out reaches the owner.
    void silentModem()
    {
        PseudoTerminal pty(26);
        ScriptedModem device(pty);
        device.silent = true;
        GsmModem modem;
        modem.port().setReplyTimeout(200);
        QSignalSpy timeouts(&modem, &GsmModem::timedOut);
        QVERIFY(modem.open(pty.farEnd()));
        QTRY_COMPARE(timeouts.count(), 1);
        QTest::qWait(300);
        QCOMPARE(timeouts.count(), 1);
        QCOMPARE(device.commands(), QStringList{QStringLiteral("AT")});
    }
};

LUME_TEST_MAIN(GsmModemTest)
#include "test_gsmmodem.moc"
