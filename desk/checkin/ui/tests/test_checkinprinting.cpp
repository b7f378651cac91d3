// The check-in window's receipt box: remembered in kfprt.ini, and the
// receipt printed after the commit; a printer that fails leaves the
// check-in committed.
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include "desk/checkin/tests/checkinfixture.h"
#include "desk/checkin/ui/checkinwindow.h"
#include "desk/domain/deskservices.h"
#include "desk/printing/tests/printfixture.h"
#include "foundation/base/clock.h"
#include "foundation/base/gbk.h"
#include "foundation/base/inifile.h"
#include "testsupport/fakemessages.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using namespace lume::desk;
using namespace checkinfixture;
using lume::test::TestDatabase;

namespace {

// Opens check-in windows against a temporary home folder and looks at what they leave there and at
// the printer. The folder is announced through LUME_HOME before a window is built, and the
// settings a test needs are written into it first, because the window finds them through that
// folder. The box test reads the file back after its clicks. The receipt test commits a whole
// check-in, then compares the database, the messages and the print jobs.
CheckInRequest printedCheckIn(const QString& room) { return CheckInRequest{CheckInMode::New, "开房操作", room, room, "1"}; }

// Reads the file anew on each call, so it shows what the window has written and not what it holds
// in memory.
QString remembered(const QString& home)
{
    return IniFile(home + QStringLiteral("/kfprt.ini")).readString(QStringLiteral("prt"), QStringLiteral("info"));
}

} // namespace

// The two tests share one folder for the life of the object, while database, messages and window
// belong to the single run.
class CheckInPrintingTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        Clock::set(kNow, true);
        QVERIFY(m_home.isValid());
        qputenv("LUME_HOME", m_home.path().toUtf8());
    }
    void cleanup()
    {
        Clock::reset();
        qunsetenv("LUME_HOME");
        // The folder outlives the single test, so a remembered "Y" or "N" would set the box of the
        // next window.
        QFile::remove(m_home.path() + QStringLiteral("/kfprt.ini"));
    }

    void boxIsRemembered()
    {
        TestDatabase t;
        test::FakeMessages messages;
        DeskServices services;
        // Written before the window is built, so that the ticked box below can only come from the
        // file.
        IniFile(m_home.path() + QStringLiteral("/kfprt.ini"))
            .writeString(QStringLiteral("prt"), QStringLiteral("info"), QStringLiteral("Y"));
        CheckInWindow w(station(t.db()), printedCheckIn("B300"), services);
        auto* box = w.findChild<QCheckBox*>(QStringLiteral("Checkprint"));
        QVERIFY(box->isEnabled());
        QVERIFY(box->isChecked());
        // A check box reacts to clicks on its indicator and text only. The middle of a widget
        // stretched by its layout may lie beyond them, so the click goes to the left edge.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
        QVERIFY(!box->isChecked());
        QCOMPARE(remembered(m_home.path()), QStringLiteral("N"));
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
        QCOMPARE(remembered(m_home.path()), QStringLiteral("Y"));
    }

    void receiptAfterTheCommit_data()
    {
        QTest::addColumn<bool>("printerWorks");
        QTest::newRow("printer works") << true;
        QTest::newRow("printer fails") << false;
    }
    void receiptAfterTheCommit()
    {
        QFETCH(bool, printerWorks);
        TestDatabase t;
        test::FakeMessages messages;
        DeskServices services;
        IniFile ini(m_home.path() + QStringLiteral("/kfQtdysz.ini"));
        QVERIFY(ini.writeValues({{"Qtdysz", "Dykg", "1"}, {"Qtdysz", "Dyjmc", "pos80"},
                                 {"Qtdysz", "Dyys", "80  mm小票样式"}}));
        // The argument says whether printing is to fail, hence the negation.
        const printfixture::PrinterFolder printer(!printerWorks);

        // Made on the heap because it deletes itself on closing; the QPointer below turns null
        // then and proves that the window closed.
        auto* w = new CheckInWindow(station(t.db()), printedCheckIn("B300"), services);
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->findChild<QCheckBox*>(QStringLiteral("Checkprint"))->setChecked(true);
        w->findChild<QTabWidget*>(QStringLiteral("PageControl1"))->setCurrentIndex(1);
        // The apostrophe must pass unharmed through the SQL statements and onto the receipt.
        w->findChild<QLineEdit*>(QStringLiteral("exm1"))->setText(QStringLiteral("欧阳'晓"));
        w->findChild<QLineEdit*>(QStringLiteral("ebh1"))->setText(QStringLiteral("110"));
        w->findChild<QPushButton*>(QStringLiteral("buttj1"))->click();
        w->findChild<QLineEdit*>(QStringLiteral("ers"))->setText(QStringLiteral("1"));
        QPointer<CheckInWindow> alive(w);
        w->findChild<QPushButton*>(QStringLiteral("butqd"))->click();
        QTRY_VERIFY(alive.isNull());

        // Checked before the two cases part, so the stay must be in the database with a failing
        // printer as well.
        QCOMPARE(scalar(t.db(), "select ktdjxx_bkxm from kfdjxx where ktdjxx_ctbh='B300'"), QStringLiteral("欧阳'晓"));
        if (!printerWorks) {
            QCOMPARE(messages.texts(), QStringList{QStringLiteral("启动打印机失败！")});
            return;
        }
        QVERIFY2(messages.texts().isEmpty(), qPrintable(messages.texts().join(u'\n')));
        const QList<QByteArray> jobs = printer.jobs();
        QCOMPARE(jobs.size(), 1);
        // The job holds GBK bytes and must be decoded before it is compared with Unicode text.
        const QString receipt = gbk::decode(jobs.first());
        QVERIFY2(receipt.contains(QStringLiteral("主客姓名:欧阳'晓\n")), qPrintable(receipt));
        QVERIFY(receipt.contains(QStringLiteral("房间号:B300  房  价:")));
        QVERIFY(receipt.contains(QStringLiteral("接待员工:8888\n")));
    }

private:
    QTemporaryDir m_home;
};

LUME_TEST_MAIN(CheckInPrintingTest)
#include "test_checkinprinting.moc"
