// The group text-message window against a scripted GSM modem on a
// pseudo-terminal named as the modem's COM port in dx.ini: what reaches the
// modem for a list of members, what the log shows, and the refusals.
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include "foundation/platform/gsmmodem.h"
#include "foundation/platform/serialreader.h"
#include "membership/members/ui/grouptextwindow.h"
#include "testsupport/fakemessages.h"
#include "testsupport/pseudoterminal.h"
#include "testsupport/scriptedmodem.h"
#include "testsupport/testmain.h"

using namespace lume;
using namespace lume::membership;
using lume::test::FakeMessages;
using lume::test::PseudoTerminal;
using lume::test::ScriptedModem;

namespace {

constexpr int kPort = 31;
const QString kCentre = QStringLiteral("8613800100500");
const QStringList kDialogue = {QStringLiteral("AT"), QStringLiteral("AT+CSMS=1"), QStringLiteral("AT+CMGF=0"),
                               QStringLiteral("AT+CNMI=2,2,0,1,1"), QStringLiteral("AT+CLIP=1")};

// Three members with mobiles beginning 138, 159 and 130.
const QList<TextRecipient> kMembers = {{QStringLiteral("M1"), QStringLiteral("13800000001")},
                                       {QStringLiteral("M2"), QStringLiteral("15900000002")},
                                       {QStringLiteral("M3"), QStringLiteral(" 13000000003")}};

void writeDx(const QTemporaryDir& home, const QString& content)
{
    QFile f(home.filePath(QStringLiteral("dx.ini")));
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content.toUtf8());
}

const QString kDx = QStringLiteral("[zq]\nzq_long=1\n[zx]\nzx_phone=8613800100500\n[dk]\ndk_com=COM%1\n").arg(kPort);

// The PDUs the modem should see: each number in turn, each in parts of 70.
QStringList expectedPdus(const QStringList& numbers, const QString& text)
{
    QStringList out;
    for (const QString& n : numbers)
        for (qsizetype at = 0; at < text.size(); at += TextPartLength)
            out << buildSubmitPdu(kCentre, n, text.mid(at, TextPartLength)).pdu;
    return out;
}

void typeAndSend(GroupTextWindow& w, const QString& text)
{
    w.findChild<QPlainTextEdit*>(QStringLiteral("Memo1"))->setPlainText(text);
    w.findChild<QPushButton*>(QStringLiteral("BUTBC"))->click();
}

} // namespace

class GroupTextWindowTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        QVERIFY(m_home.isValid());
        qputenv("LUME_HOME", m_home.path().toUtf8());
        writeDx(m_home, kDx);
    }
    void cleanup() { qunsetenv("LUME_HOME"); }

    // Three members (138, 159, 130): the question counts the two numbers
    // and the one skipped; the modem gets the set-up and one message per
    // number (two parts each for a long text); the log shows the skipped
    // number and each outcome; the end tells the counts. A second send
    // afterwards opens the released port again.
    void sendToTheList_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("parts");
        QTest::newRow("short text") << QStringLiteral("周末会员日，全场八折。") << 1;
        QString longText;
        for (int i = 0; i < 80; ++i) longText += QChar(0x4E00 + i);
        QTest::newRow("text of two parts") << longText << 2;
    }
    void sendToTheList()
    {
        QFETCH(QString, text);
        QFETCH(int, parts);
        PseudoTerminal pty(kPort);
        QVERIFY(pty.isValid());
        ScriptedModem modem(pty);
        FakeMessages messages;
        GroupTextWindow w(kMembers);
        typeAndSend(w, text);
        QVERIFY(w.running());
        QCOMPARE(messages.shown().first().text, groupTextMsg::question(2, 1));
        const QString summary = groupTextMsg::summary(2, 0, 0, 1);
        QTRY_COMPARE_WITH_TIMEOUT(messages.last(), summary, 10000);

        const QStringList numbers = {QStringLiteral("13800000001"), QStringLiteral("13000000003")};
        QCOMPARE(modem.pdus(), expectedPdus(numbers, text));
        QCOMPARE(modem.commands().mid(0, kDialogue.size()), kDialogue);
        QCOMPARE(modem.commands().size(), kDialogue.size() + 2 * parts);
        QCOMPARE(w.log(), (QStringList{QStringLiteral("M2 15900000002不是手机号码,跳过"), QStringLiteral("初始化完毕"),
                                      QStringLiteral("13800000001发送成功"), QStringLiteral("13000000003发送成功"),
                                      summary}));
        QTRY_VERIFY(!w.running());

        messages.clear();
        typeAndSend(w, text);
        QTRY_COMPARE_WITH_TIMEOUT(messages.last(), summary, 10000);
        QCOMPARE(modem.pdus().size(), 4 * parts);
    }

    // A part refused twice ends that number with "发送失败" and the next
    // number follows; the counts tell one sent and one failed.
    void failedNumberAndTheNext()
    {
        PseudoTerminal pty(kPort);
        ScriptedModem modem(pty);
        modem.partResults = {"ERROR", "ERROR"};
        FakeMessages messages;
        GroupTextWindow w(kMembers);
        typeAndSend(w, QStringLiteral("中文"));
        const QString summary = groupTextMsg::summary(1, 1, 0, 1);
        QTRY_COMPARE_WITH_TIMEOUT(messages.last(), summary, 10000);
        QCOMPARE(w.log().mid(1, 4), (QStringList{QStringLiteral("初始化完毕"), QStringLiteral("13800000001发送失败,重试"),
                                                QStringLiteral("13800000001发送失败"), QStringLiteral("13000000003发送成功")}));
        QCOMPARE(modem.pdus().size(), 3);
    }

    // A modem that stops answering: past the modem's time limit for a
    // command the log names the port, the numbers left are counted unsent
    // and the port is free again.
    void silentModem()
    {
        PseudoTerminal pty(kPort);
        ScriptedModem modem(pty);
        modem.silent = true;
        FakeMessages messages;
        GroupTextWindow w(kMembers);
        typeAndSend(w, QStringLiteral("中文"));
        QVERIFY(w.running());
        w.running()->modem().setCommandTimeout(300);
        const QString summary = groupTextMsg::summary(0, 0, 2, 1);
        QTRY_COMPARE_WITH_TIMEOUT(messages.last(), summary, 8000);
        QVERIFY2(w.log().contains(modemText::NoAnswer.arg(pty.farEnd())), qPrintable(w.log().join(u'|')));
        SerialReader next;
        QVERIFY(next.open(pty.farEnd()));
    }

    // A network that takes longer than the port's reply time to take each
    // message: the silence is noted ("超时") and the send goes on, every
    // number sent.
    void slowNetwork()
    {
        PseudoTerminal pty(kPort);
        ScriptedModem modem(pty);
        modem.partDelayMs = 700;
        FakeMessages messages;
        GroupTextWindow w(kMembers);
        typeAndSend(w, QStringLiteral("中文"));
        QVERIFY(w.running());
        w.running()->modem().port().setReplyTimeout(200);
        const QString summary = groupTextMsg::summary(2, 0, 0, 1);
        QTRY_COMPARE_WITH_TIMEOUT(messages.last(), summary, 10000);
        QVERIFY(w.log().contains(groupTextMsg::Timeout));
        QCOMPARE(modem.pdus().size(), 2);
    }

    // Refusals before anything is sent: empty text, a declined question, no
    // usable number, incomplete dx.ini, a port another program holds.
    void refusals_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("numbers");
        QTest::addColumn<QString>("dx");
        QTest::addColumn<bool>("portHeld");
        QTest::addColumn<QString>("told");
        QTest::newRow("empty text") << "  " << int(MsgYes) << true << kDx << false << groupTextMsg::EmptyText;
        QTest::newRow("declined") << "中文" << int(MsgNo) << true << kDx << false << groupTextMsg::question(2, 1);
        QTest::newRow("no numbers") << "中文" << int(MsgYes) << false << kDx << false << groupTextMsg::NoNumbers;
        QTest::newRow("no port in dx.ini")
            << "中文" << int(MsgYes) << true << "[zq]\nzq_long=1\n[zx]\nzx_phone=8613800100500\n" << false
            << groupTextMsg::NoSettings;
        QTest::newRow("port held") << "中文" << int(MsgYes) << true << kDx << true << QString();
    }
    void refusals()
    {
        QFETCH(QString, text);
        QFETCH(int, answer);
        QFETCH(bool, numbers);
        QFETCH(QString, dx);
        QFETCH(bool, portHeld);
        QFETCH(QString, told);
        writeDx(m_home, dx);
        PseudoTerminal pty(kPort);
        ScriptedModem modem(pty);
        SerialReader holder;
        if (portHeld) QVERIFY(holder.open(pty.farEnd()));
        FakeMessages messages;
        messages.queueAnswers({answer});
        GroupTextWindow w(numbers ? kMembers : kMembers.mid(1, 1));
        typeAndSend(w, text);
        QVERIFY(!w.running());
        if (portHeld)
            QVERIFY2(messages.last().startsWith(QStringLiteral("打开短信猫端口COM%1失败：").arg(kPort)),
                     qPrintable(messages.last()));
        else
            QCOMPARE(messages.last(), told);
        QTest::qWait(100);
        QVERIFY(modem.heard().isEmpty());
        QVERIFY(w.findChild<QPushButton*>(QStringLiteral("BUTBC"))->isEnabled());
    }

private:
    QTemporaryDir m_home;
};

LUME_TEST_MAIN(GroupTextWindowTest)
#include "test_grouptextwindow.moc"
