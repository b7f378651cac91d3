// The check-in window driven through its controls: what a new registration
// starts with, the guest entry and its refusals, the command keys, the commit
// by F9 with the desk told afterwards, Esc leaving nothing behind, and a modify.
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

#include "desk/checkin/checkincommit.h"
#include "desk/checkin/tests/checkinfixture.h"
#include "desk/checkin/ui/checkincommands.h"
#include "desk/checkin/ui/checkinwindow.h"
#include "desk/domain/commandregistry.h"
#include "desk/domain/session.h"
#include "foundation/base/clock.h"
#include "foundation/platform/idcardrecord.h"
#include "testsupport/fakedevices.h"
#include "testsupport/fakemessages.h"
#include "testsupport/gridfit.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using namespace lume::desk;
using namespace lume::desk::checkin;
using namespace checkinfixture;
using lume::test::TestDatabase;

namespace {

// Plays whole check-ins through the window's own controls, found by object name. Around a window
// stand a fresh database, a catcher for its messages and a Heard that lists its calls to the desk;
// after the steps a test compares all three with what is expected. Dialogs opened by the window
// block their caller, so whenModal has to be armed before the action that opens one. Windows meant
// to close themselves are made on the heap and watched through a QPointer, the others live on the
// stack.
template <class W = QLineEdit>
W* field(QWidget* w, const char* name)
{
    W* f = w->findChild<W*>(QLatin1String(name));
    if (!f) qWarning() << "no control" << name;
    return f;
}

// Gives the text the grid shows, not the model's raw value, so prices compare as "288.00". A cell
// that does not exist gives an empty string.
QString cell(QTableView* grid, int row, int col)
{
    return grid->model()->index(row, col).data().toString();
}

int rowCount(QTableView* grid) { return grid->model()->rowCount(); }

// A click on a row, as the user makes it.
void clickRow(QTableView* grid, int row)
{
    const QModelIndex i = grid->model()->index(row, 0);
    grid->setCurrentIndex(i);
    // Setting the current index does not emit clicked, so the signal is sent by hand for the
    // window to load the row.
    Q_EMIT grid->clicked(i);
}

// What the desk heard from the window.
struct Heard {
    // One shared list for the three services, so a test checks the order of the calls as well as
    // their presence.
    QStringList calls;
    // The lambdas keep a pointer to this object. It must outlive the window, which is why the
    // tests declare it first.
    DeskServices services()
    {
        DeskServices s;
        s.refreshBoard = [this] { calls << "refresh"; };
        s.announceRoomLock = [this](const QString& room) { calls << "2005:" + room; };
        s.announceChange = [this] { calls << "2001"; };
        return s;
    }
};

CheckInRequest newCheckIn(const QString& room) { return CheckInRequest{CheckInMode::New, "开房操作", room, room, "1"}; }

// Runs `steps` on the next modal dialog named `name` once it shows.
void whenModal(const QString& name, std::function<void(QWidget*)> steps)
{
    // The caller is about to block in the dialog's exec(), so the steps run from a timer that the
    // dialog's event loop keeps serving.
    auto* timer = new QTimer;
    timer->setInterval(10);
    // Captured by value, because whenModal has returned by the time the timer fires.
    QObject::connect(timer, &QTimer::timeout, [timer, name, steps] {
        QWidget* w = QApplication::activeModalWidget();
        // A different modal window is left alone and the polling goes on, so the steps cannot run
        // on the wrong dialog.
        if (!w || w->objectName() != name) return;
        // Stopped before the steps, since they may run an event loop of their own in which another
        // tick would start them again.
        timer->stop();
        timer->deleteLater();
        steps(w);
    });
    timer->start();
}

// A second-generation card's record: name, sex code, address and number.
QByteArray readerRecord(const QString& name, const QString& sex, const QString& address, const QString& number)
{
    // Fields sit at fixed places, given as offset and length: the address takes 72 from 60 and so
    // ends at 132, where the number begins. The gap from 36 to 60 stays zero because these tests
    // do not need it.
    QByteArray r(ReaderRecordSize, '\0');
    putRecordText(r, 0, 32, name);
    putRecordText(r, 32, 4, sex);
    putRecordText(r, 60, 72, address);
    putRecordText(r, 132, 38, number);
    return r;
}

// A scanned card's recognition record.
QByteArray scanRecord(const QString& name, const QString& sex, const QString& address, const QString& number)
{
    // This layout differs from the reader's: the sex is a word such as 女 and not a code, and the
    // number starts at 380.
    QByteArray r(RecognitionRecordSize, '\0');
    putRecordText(r, 0, 40, name);
    putRecordText(r, 40, 10, sex);
    putRecordText(r, 120, 200, address);
    putRecordText(r, 380, 40, number);
    return r;
}

// The strongest colour in the middle of the photo box ("red", "green",
// "blue"; JPEG keeps it though not exactly), empty when it shows none.
QString photoColour(QWidget* w)
{
    const QPixmap p = field<QLabel>(w, "Image1")->pixmap();
    if (p.isNull()) return {};
    // Only the middle pixel is looked at, which is enough for a photo of one plain colour. The
    // limits 200 and 50 leave room for the JPEG's losses.
    const QColor c = p.toImage().pixelColor(p.width() / 2, p.height() / 2);
    if (c.red() > 200 && c.green() < 50 && c.blue() < 50) return QStringLiteral("red");
    if (c.green() > 200 && c.red() < 50 && c.blue() < 50) return QStringLiteral("green");
    if (c.blue() > 200 && c.red() < 50 && c.green() < 50) return QStringLiteral("blue");
    // A colour outside the limits is returned as its hex name, so that a failed comparison shows
    // what was there.
    return c.name();
}

// What the reader buttons fill, as one text: the main guest's and the entry's.
QString readerFields(QWidget* w)
{
    // The order is fixed by the expected texts: name, number and address of the main guest, the
    // same three of the entry, then the two sex boxes.
    QStringList v;
    for (const char* n : {"exm", "ezjbh", "edz", "exm1", "ebh1", "edz1"}) v << field(w, n)->text();
    for (const char* n : {"exb", "exb1"}) v << field<QComboBox>(w, n)->currentText();
    return v.join(u'|');
}

// Fills only the two texts; the ID type and sex keep what the window has preselected, so a test
// that cares about those sets them itself.
void typeGuest(QWidget* w, const QString& name, const QString& id)
{
    field(w, "exm1")->setText(name);
    field(w, "ebh1")->setText(id);
}

} // namespace

// Each test gets its own database and message catcher. An empty list of messages is therefore
// checked as success, and where a refusal is expected the list must hold exactly that text.
class CheckInWindowTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        // The time is set before the database and the windows are made, so dates such as the
        // reminder's and the bill number's can be compared with fixed values.
        Clock::set(kNow, true);
        m_db = std::make_unique<TestDatabase>();
        QVERIFY(m_db->isValid());
        m_messages = std::make_unique<test::FakeMessages>();
    }
    void cleanup()
    {
        // Taken down in the reverse order of init; the clock goes last because the others were
        // made under it.
        m_messages.reset();
        m_db.reset();
        Clock::reset();
    }

    // A free room's registration starts with one row at the type's terms
    // and the type's deposit; the reminder defaults to tomorrow noon.
    void newRegistrationStartsFromTheRoomType()
    {
        Heard heard;
        CheckInWindow w(station(m_db->db()), newCheckIn("B300"), heard.services());
        auto* rooms = field<QTableView>(&w, "cxGridDBTableView2");
        QCOMPARE(rowCount(rooms), 1);
        QCOMPARE(cell(rooms, 0, 0), QStringLiteral("B300"));
        QCOMPARE(cell(rooms, 0, 2), QStringLiteral("全天房"));
        QCOMPARE(cell(rooms, 0, 3), QStringLiteral("288.00"));
        QCOMPARE(cell(rooms, 0, 5), QStringLiteral("288.00"));
        QCOMPARE(cell(rooms, 0, 7), QStringLiteral("1"));
        // Compared with the type's own row, formatted to two decimals, so the test holds whatever
        // deposit the test data gives the type.
        QCOMPARE(field(&w, "eyj")->text(),
                 scalar(m_db->db(), "select to_char(ctlx_yj,'FM999990.00') from ctlxkf where ctlx_bh='1'"));
        QCOMPARE(field<QDateEdit>(&w, "date1")->date(), kNow.date().addDays(1));
        // Only the start is compared, which contains the operator's code 8888; the rest is left
        // open.
        QVERIFY(w.registrationNo().startsWith("BJ8888"));
        QVERIFY(field<QLineEdit>(&w, "ebh")->text().isEmpty());   // drawn at the commit
        // The door card button and the four card reading buttons must be usable from the start,
        // before a guest has been entered.
        for (const char* b : {"btuzzmk", "TransparentButton1", "TransparentButton2", "TransparentButton3",
                              "TransparentButton4"})
            QVERIFY(field<QPushButton>(&w, b)->isEnabled());
    }

    // The second-generation reader fills both guests' name, sex, number and
    // address and shows the card's photo, which is not kept as the guest's.
    void cardReaderFillsTheGuest()
    {
        Heard heard;
        QTemporaryDir folder;
        // Shared with the window, so the test can read the calls and change the card after the
        // window has taken the device.
        auto reader = std::make_shared<test::FakeIdCardReader>();
        reader->record = readerRecord("刘䶮", "0", "广东省广州市越秀区北京路8号", "44010419920315002X");
        CheckInWindow w(station(m_db->db()), newCheckIn("B300"), heard.services());
        w.setDevices({reader, std::make_shared<test::FakeIdCardScanner>(), {}, folder.path()});
        field<QTabWidget>(&w, "PageControl1")->setCurrentIndex(1);
        field<QPushButton>(&w, "TransparentButton4")->click();
        QVERIFY2(m_messages->texts().isEmpty(), qPrintable(m_messages->texts().join(',')));
        // One reading fills the main guest and the entry alike, and the code "0" becomes 女 in both
        // boxes.
        QCOMPARE(readerFields(&w), QStringLiteral("刘䶮|44010419920315002X|广东省广州市越秀区北京路8号|刘䶮|"
                                                  "44010419920315002X|广东省广州市越秀区北京路8号|女|女"));
        // The steps build on one another: the module is checked, the card found and selected, and
        // only then read. The photo file is decoded last, after the record has been written out.
        QCOMPARE(reader->calls, (QStringList{"status 1001", "number 1001", "find 1001", "select 1001", "read 1001",
                                             "files 1001 wz.txt zp.wlt", "decode zp.wlt"}));
        QCOMPARE(photoColour(&w), QStringLiteral("blue"));
        // The photo path stays empty: this picture is only shown, unlike that of the scanner.
        QVERIFY(field(&w, "ezp")->text().isEmpty());

        // a sex code that is neither leaves the boxes; a photo that does not
        // decode leaves the one shown
        field<QComboBox>(&w, "exb1")->setCurrentIndex(0);
        // The entry's box was just set back to its first item while the main guest's still says 女.
        // Code "9" must leave both, so 女 and 男 are expected side by side; a reset or a copy from
        // one to the other would show.
        reader->record = readerRecord("王𠮷", "9", "上海市黄浦区南京东路1号", "310101200002290017");
        reader->photoDecodes = false;
        // The failing photo is given another colour, so the blue expected below can only be the
        // earlier picture.
        reader->photoColour = Qt::green;
        field<QPushButton>(&w, "TransparentButton4")->click();
        // 𠮷 takes two UTF-16 units, so this name also shows that the record's text is not cut or
        // decoded by single units.
        QCOMPARE(readerFields(&w), QStringLiteral("王𠮷|310101200002290017|上海市黄浦区南京东路1号|王𠮷|"
                                                  "310101200002290017|上海市黄浦区南京东路1号|女|男"));
        QCOMPARE(photoColour(&w), QStringLiteral("blue"));
    }

    void cardReaderRefusals_data()
    {
        // step is an index into the array of results in the test: 0 is the module's status, 1 its
        // number, 2 finding the card and 3 selecting it.
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("message");
        QTest::newRow("module") << 0 << "SAM状态不正常！";
        QTest::newRow("module number") << 1 << "读取SAM编号失败";
        QTest::newRow("no card") << 2 << "请放入有效证件...";
        QTest::newRow("not selected") << 3 << "选卡失败！";
    }
    void cardReaderRefusals()
    {
        QFETCH(int, step);
        QFETCH(QString, message);
        Heard heard;
        QTemporaryDir folder;
        auto reader = std::make_shared<test::FakeIdCardReader>();
        reader->record = readerRecord("张三", "1", "北京", "110");
        // The order must match the step numbers of the table. Setting one result to 0 makes that
        // step fail while those before it succeed.
        int* results[] = {&reader->moduleStatus, &reader->moduleNumber, &reader->cardFound, &reader->cardSelected};
        *results[step] = 0;
        CheckInWindow w(station(m_db->db()), newCheckIn("B300"), heard.services());
        w.setDevices({reader, nullptr, {}, folder.path()});
        // An old name is put in so that the comparison below would notice if a refused reading
        // cleared the field.
        field(&w, "exm1")->setText("旧");
        const QString before = readerFields(&w);
        field<QPushButton>(&w, "TransparentButton4")->click();
        QCOMPARE(m_messages->texts(), QStringList{message});
        QCOMPARE(m_messages->shown().first().caption, QStringLiteral("系统提示"));
        QCOMPARE(readerFields(&w), before);
        QVERIFY(photoColour(&w).isEmpty());
        // Whichever step fails, the card must not be read after it.
        QVERIFY(!reader->calls.contains("read 1001"));
    }

    // A scanned card fills the guest and keeps the scan as the guest's photo
    // in the photo folder; the scan images go. Scanning the guest again keeps
    // the first photo.
    void scannerKeepsThePhoto_data()
    {
        // button is the number in the button's name, and call is what the scanner must log for it.
        // The two buttons for first-generation cards differ in the number passed on, 3 or 1.
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("call");
        QTest::newRow("一代身份证(无仿伪)") << 1 << "first 3";
        QTest::newRow("一代身份证(带防伪)") << 2 << "first 1";
        QTest::newRow("二代身份证(清华紫光)") << 3 << "second";
    }
    void scannerKeepsThePhoto()
    {
        QFETCH(int, button);
        QFETCH(QString, call);
        Heard heard;
        QTemporaryDir folder;
        auto scanner = std::make_shared<test::FakeIdCardScanner>();
        scanner->record = scanRecord("李四", "女", "江苏省南京市鼓楼区汉口路22号", "320106198512120028");
        const QString buttonName = QStringLiteral("TransparentButton%1").arg(button);
        // The file is named after the guest, name and number joined: 李四 and 320106198512120028
        // give one .bmp in the subfolder photo.
        const QString photo = folder.filePath("photo/李四320106198512120028.bmp");
        {
            // The block ends the window's life before the scanner's log is compared.
            CheckInWindow w(station(m_db->db()), newCheckIn("B300"), heard.services());
            w.setDevices({nullptr, scanner, {}, folder.path()});
            // The window must really be shown here: showing it is one of the two moments at which
            // the scanner is released.
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            field<QPushButton>(&w, qPrintable(buttonName))->click();
            QVERIFY2(m_messages->texts().isEmpty(), qPrintable(m_messages->texts().join(',')));
            QCOMPARE(readerFields(&w), QStringLiteral("李四|320106198512120028|江苏省南京市鼓楼区汉口路22号|李四|"
                                                      "320106198512120028|江苏省南京市鼓楼区汉口路22号|女|女"));
            QCOMPARE(field(&w, "ezp")->text(), photo);
            QCOMPARE(photoColour(&w), QStringLiteral("red"));
            QVERIFY(QFile::exists(photo));
            // A scan leaves two images, and both must lie in the working folder and be gone
            // afterwards. The kept photo is a separate file.
            QCOMPARE(scanner->images.size(), 2);
            for (const QString& image : scanner->images) {
                QCOMPARE(QFileInfo(image).absolutePath(), QDir(folder.path()).absolutePath());
                QVERIFY2(!QFile::exists(image), qPrintable(image));
            }

            // The second scan delivers a green picture for the same name and number. The red one
            // still shown proves that an existing photo is not replaced.
            scanner->photoColour = Qt::green;
            field<QPushButton>(&w, qPrintable(buttonName))->click();
            QCOMPARE(photoColour(&w), QStringLiteral("red"));
            for (const QString& image : scanner->images) QVERIFY2(!QFile::exists(image), qPrintable(image));
            w.reject();
        }
        // the scanner's library is let go when the window shows and closes
        QCOMPARE(scanner->calls, (QStringList{"release", call, call, "release"}));
    }

    void scannerRefusals_data()
    {
        QTest::addColumn<bool>("ready");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("message");
        // The library is asked before the scan, so the result of 0 plays no part here. In the
        // other two cases it is ready, and the result alone picks the message: 4 means offline, 2
        // falls to the general text.
        QTest::newRow("no recognition library") << false << 0 << "读取身份证信息失败!";
        QTest::newRow("scanner offline") << true << 4 << "扫描仪没有在线,请检查扫描仪是否连接成功";
        QTest::newRow("not recognised") << true << 2 << "扫描或识别失败,请重新打开登记窗口重试";
    }
    void scannerRefusals()
    {
        QFETCH(bool, ready);
        QFETCH(int, result);
        QFETCH(QString, message);
        Heard heard;
        QTemporaryDir folder;
        auto scanner = std::make_shared<test::FakeIdCardScanner>();
        scanner->libraryReady = ready;
        scanner->result = result;
        CheckInWindow w(station(m_db->db()), newCheckIn("B300"), heard.services());
        w.setDevices({nullptr, scanner, {}, folder.path()});
        const QString before = readerFields(&w);
        field<QPushButton>(&w, "TransparentButton1")->click();
        QCOMPARE(m_messages->texts(), QStringList{message});
        QCOMPARE(readerFields(&w), before);
        QVERIFY(field(&w, "ezp")->text().isEmpty());
        // A failed scan must not even create the photo folder.
        QVERIFY(!QDir(folder.filePath("photo")).exists());
    }

    // The door card of the focused room, by its button and by '*' on the
    // rooms page: the lock program gets the room's lock code and nights, and
    // each card made is recorded; a failing program records nothing.
    void doorCardFromTheRooms()
    {
        Heard heard;
        QTemporaryDir folder;
        const QString arguments = folder.filePath("arguments.txt");
        // The last argument is the exit status of the small program written here: 0 makes the card
        // succeed, and the later 1 makes it fail. It also logs its arguments to the file, from
        // which the runs are counted.
        test::writeFakeDoorLock(folder.path(), "prousb", arguments, 0);
        QVERIFY(exec(m_db->db(), "update ctxxkf set ctxx_lock='0301' where ctxx_bh='B300'"));
        CheckInWindow w(station(m_db->db()), newCheckIn("B300"), heard.services());
        // The program's name and two further settings; the latter are passed on to it at the end
        // of its arguments.
        w.setDevices({nullptr, nullptr, {"prousb", "LOCK-7", "3"}, folder.path()});
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Armed before the double click, which returns only after the dialog has closed. The stay
        // is set to 3 nights so that the card's nights differ from the default of 1.
        whenModal("Tfskkf", [](QWidget* d) {
            d->findChild<QLineEdit*>("ets")->setText("3");
            d->findChild<QPushButton*>("butqd")->click();
        });
        auto* rooms = field<QTableView>(&w, "cxGridDBTableView2");
        Q_EMIT rooms->doubleClicked(rooms->model()->index(0, 0));
        QCOMPARE(cell(rooms, 0, 7), QStringLiteral("3"));

        field<QPushButton>(&w, "btuzzmk")->click();
        // The '*' counts as a command only when the grid has the focus; in a text field it would
        // be typed.
        rooms->setFocus();
        QTest::keyClicks(rooms, "*");
        QVERIFY2(m_messages->texts().isEmpty(), qPrintable(m_messages->texts().join(',')));
        // After the fixed word come the lock code 0301 stored for B300 and the nights, then LOCK-7
        // and the last setting. The button and the key must give the same arguments, hence the
        // same list twice.
        const QStringList expected{"Exec", "0301", "3", "LOCK-7", "3"};
        QCOMPARE(test::doorLockRuns(arguments), (QList<QStringList>{expected, expected}));
        QCOMPARE(scalar(m_db->db(), "select count(*) from zzmkrecord where zzmkrecord_fjh='B300' and "
                                    "zzmkrecord_czy='8888'"),
                 QStringLiteral("2"));

        // The program is replaced under the same name, so the window's settings stay as they are
        // and only the outcome changes.
        test::writeFakeDoorLock(folder.path(), "prousb", arguments, 1);
        field<QPushButton>(&w, "btuzzmk")->click();
        QCOMPARE(m_messages->texts(), QStringList{"门锁程序制卡失败，门卡没有记录！"});
        // The third run took place, yet the count of recorded cards stays at 2: the record depends
        // on the program's exit status.
        QCOMPARE(test::doorLockRuns(arguments).size(), 3);
        QCOMPARE(scalar(m_db->db(), "select count(*) from zzmkrecord"), QStringLiteral("2"));
    }

    void guestEntryRefusals_data()
    {
        // Each case leaves exactly one of the three entries missing, so its message and the field
        // that gets the focus can be tied to that entry.
        QTest::addColumn<int>("idType");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        QTest::newRow("no ID type") << -1 << "110" << "张三" << "证件类型不能为空!" << "ezj1";
        // A single blank counts as no number.
        QTest::newRow("no ID number") << 0 << " " << "张三" << "证件编号不能为空!" << "ebh1";
        QTest::newRow("no name") << 0 << "110" << "" << "宾客姓名不能为空!" << "exm1";
    }
    void guestEntryRefusals()
    {
        QFETCH(int, idType);
        QFETCH(QString, id);
        QFETCH(QString, name);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        Heard heard;
        CheckInWindow w(station(m_db->db()), newCheckIn("B300"), heard.services());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        field<QTabWidget>(&w, "PageControl1")->setCurrentIndex(1);
        // Index -1 clears the box, which gives a case without an ID type; 0 is the first type in
        // the list.
        field<QComboBox>(&w, "ezj1")->setCurrentIndex(idType);
        typeGuest(&w, name, id);
        field<QPushButton>(&w, "buttj1")->click();
        QCOMPARE(m_messages->texts(), QStringList{message});
        QCOMPARE(m_messages->shown().first().caption, QStringLiteral("提示信息"));
        // The focus may arrive only after pending events have run, so the comparison is repeated
        // until it holds or times out.
        QTRY_COMPARE(QApplication::focusWidget(), field<QWidget>(&w, qPrintable(focus)));
        QCOMPARE(rowCount(field<QTableView>(&w, "cxGridDBTableView1")), 0);
    }

    // The first guest becomes the main guest, a second does not; the
    // entry fields and the photo are cleared after each.
    void guestsAndTheMainGuest()
    {
        Heard heard;
        CheckInWindow w(station(m_db->db()), newCheckIn("B300"), heard.services());
        field<QTabWidget>(&w, "PageControl1")->setCurrentIndex(1);
        typeGuest(&w, "张三", "110");
        field<QComboBox>(&w, "exb1")->setCurrentText("女");
        // The path names no real file. It is there so that the emptied field below proves the
        // clearing.
        field(&w, "ezp")->setText("/nonexistent/photo.jpg");
        field<QPushButton>(&w, "buttj1")->click();
        QCOMPARE(field(&w, "exm")->text(), QStringLiteral("张三"));
        QCOMPARE(field<QComboBox>(&w, "exb")->currentText(), QStringLiteral("女"));
        QVERIFY(field(&w, "exm1")->text().isEmpty());
        QVERIFY(field(&w, "ezp")->text().isEmpty());
        typeGuest(&w, "李四", "120");
        field<QPushButton>(&w, "buttj1")->click();
        auto* guests = field<QTableView>(&w, "cxGridDBTableView1");
        QCOMPARE(rowCount(guests), 2);
        QCOMPARE(field(&w, "exm")->text(), QStringLiteral("张三"));
        // The flag is joined to the name, so 张三Y marks the main guest. Exactly one row may carry
        // Y.
        QCOMPARE(scalar(m_db->db(), "select string_agg(cust_xm || cust_main, ',' order by cust_xm) from cust_temp"),
                 QStringLiteral("张三Y,李四N"));

        // pick the second, change its phone, make it the main guest
        clickRow(guests, 1);
        // With a row picked the window edits: saving is on and adding is off, so the picked guest
        // cannot be entered a second time. Saving switches back.
        QVERIFY(field<QPushButton>(&w, "butbc")->isEnabled());
        QVERIFY(!field<QPushButton>(&w, "buttj1")->isEnabled());
        field(&w, "edh1")->setText("13900000000");
        field<QPushButton>(&w, "butbc")->click();
        QVERIFY(field<QPushButton>(&w, "buttj1")->isEnabled());
        // The row is made current again after the save, so that the button beside it has the
        // second guest to act on.
        guests->setCurrentIndex(guests->model()->index(1, 0));
        field<QPushButton>(&w, "btuzzmk1")->click();
        QCOMPARE(field(&w, "exm")->text(), QStringLiteral("李四"));
        QCOMPARE(field(&w, "edh")->text(), QStringLiteral("13900000000"));
        // Making one guest the main guest must take the flag from the other, and the head fields
        // follow, phone included.
        QCOMPARE(scalar(m_db->db(), "select string_agg(cust_xm || cust_main, ',' order by cust_xm) from cust_temp"),
                 QStringLiteral("张三N,李四Y"));
    }

    // At 1366×768 the guests' list shows an 18-digit ID number and the
    // other texts whole.
    void guestsShowWholeAt1366x768()
    {
        Heard heard;
        CheckInWindow w(station(m_db->db()), newCheckIn("B300"), heard.services());
        // 40 pixels are left for the window's frame. The check after showing uses the frame's
        // size, because a layout that needs more room would push the window beyond what was asked
        // for.
        w.resize(1366, 768 - 40);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY2(w.frameGeometry().height() <= 768 && w.frameGeometry().width() <= 1366,
                 qPrintable(QStringLiteral("%1×%2").arg(w.width()).arg(w.height())));
        field<QTabWidget>(&w, "PageControl1")->setCurrentIndex(1);
        // The number has 18 characters, the longest ID these tests enter, and so decides the width
        // of its column.
        typeGuest(&w, "欧阳明月", "11010519491231002X");
        field(&w, "edh1")->setText("13900000000");
        field<QPushButton>(&w, "buttj1")->click();
        // Pending layout and resize events must run first; measured earlier, the columns could
        // still have their old widths.
        QApplication::processEvents();
        auto* guests = field<QTableView>(&w, "cxGridDBTableView1");
        QCOMPARE(rowCount(guests), 1);
        QCOMPARE(lume::test::cutTexts(*guests), QStringList());
    }

    // The guest type prices every room: a member picked in the pick dialog
    // at the level's rate, and walk-in again back at list price.
    void guestTypePricesTheRooms_data()
    {
        QTest::addColumn<QString>("code");     // the card picked; empty: the dialog is cancelled
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("type");     // elx afterwards
        QTest::addColumn<QString>("payer");    // hybh afterwards
        // The price is the member's rate applied to the list price: 288.00 × 0.8 = 230.40.
        QTest::newRow("member picked") << "M001" << "230.40" << "VIP会员" << "M001";
        // A cancelled pick must put the type box back to the walk-in guest and leave price and
        // payer as they were; "*" is the payer text without a payer.
        QTest::newRow("pick cancelled") << "" << "288.00" << "普通散客" << "*";
    }
    void guestTypePricesTheRooms()
    {
        QFETCH(QString, code);
        QFETCH(QString, price);
        QFETCH(QString, type);
        QFETCH(QString, payer);
        QVERIFY(seedPayersAndItems(m_db->db()));
        Heard heard;
        CheckInWindow w(station(m_db->db()), newCheckIn("B300"), heard.services());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // The steps cover both cases: an empty code presses Esc, any other is typed, searched for
        // and taken over.
        whenModal("Tfhysk", [code](QWidget* d) {
            if (code.isEmpty()) {
                QTest::keyClick(d, Qt::Key_Escape);
                return;
            }
            d->findChild<QLineEdit*>("ebh")->setText(code);
            d->findChild<QPushButton*>("Button1")->click();
            d->findChild<QPushButton*>("BUTBC")->click();
        });
        auto* elx = field<QComboBox>(&w, "elx");
        elx->setCurrentIndex(1);
        // Changing the index in code does not emit activated, which stands for the user's choice.
        // The pick dialog opens and closes inside this emit, so the result can be checked right
        // after it.
        Q_EMIT elx->activated(1);
        QVERIFY2(m_messages->texts().isEmpty(), qPrintable(m_messages->texts().join(',')));
        auto* rooms = field<QTableView>(&w, "cxGridDBTableView2");
        QCOMPARE(cell(rooms, 0, 5), price);
        QCOMPARE(elx->currentText(), type);
        QCOMPARE(field<QLabel>(&w, "hybh")->text(), payer);
        // The member's name is filled into the guest entry as well; the cancelled case has no name
        // to offer.
        if (!code.isEmpty()) QCOMPARE(field(&w, "exm1")->text(), QStringLiteral("王会员"));

        // walk-in again: list price, no payer
        elx->setCurrentIndex(0);
        // The way back needs no dialog, so nothing is armed for it.
        Q_EMIT elx->activated(0);
        QCOMPARE(cell(rooms, 0, 5), QStringLiteral("288.00"));
        QCOMPARE(field<QLabel>(&w, "hybh")->text(), QStringLiteral("*"));
    }

    // A room changed through the add-rooms dialog: its price and nights as
    // typed there, and the deposit the sum of the rooms' expected deposits.
    void changeRoomThroughTheDialog()
    {
        Heard heard;
        CheckInWindow w(station(m_db->db()), newCheckIn("B300"), heard.services());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Price, nights and deposit are all changed, so that a value not handed back from the
        // dialog shows up in the checks.
        whenModal("Tfskkf", [](QWidget* d) {
            d->findChild<QLineEdit*>("ejg")->setText("200");
            d->findChild<QLineEdit*>("ets")->setText("3");
            d->findChild<QLineEdit*>("eyj")->setText("500");
            d->findChild<QPushButton*>("butqd")->click();
        });
        auto* rooms = field<QTableView>(&w, "cxGridDBTableView2");
        Q_EMIT rooms->doubleClicked(rooms->model()->index(0, 0));
        QVERIFY2(m_messages->texts().isEmpty(), qPrintable(m_messages->texts().join(',')));
        QCOMPARE(cell(rooms, 0, 5), QStringLiteral("200.00"));
        QCOMPARE(cell(rooms, 0, 7), QStringLiteral("3"));
        // There is one room, so the sum of the deposits is its own 500.00. It is not worked out
        // from price and nights, which would give 200 × 3 = 600.
        QCOMPARE(field(&w, "eyj")->text(), QStringLiteral("500.00"));
    }

    // '-' typed into a free-text field stays there; on the grid it deletes
    // the room, and the deposit follows the rooms left. Enter moves along.
    void commandKeysAndEnter()
    {
        Heard heard;
        CheckInWindow w(station(m_db->db()), newCheckIn("B300"), heard.services());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto* remark = field(&w, "ebz");
        remark->setFocus();
        // The remark accepts any text, so the '-' must arrive as a character. The room count below
        // shows that it did not delete the room as well.
        QTest::keyClicks(remark, "A-1");
        QCOMPARE(remark->text(), QStringLiteral("A-1"));
        QCOMPARE(rowCount(field<QTableView>(&w, "cxGridDBTableView2")), 1);

        field(&w, "efkdh")->setFocus();
        QTest::keyClick(field(&w, "efkdh"), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), field<QWidget>(&w, "eydbh"));
        // The field takes digits only, so the "x" is dropped while it is typed.
        QTest::keyClicks(field(&w, "ers"), "2x");
        QCOMPARE(field(&w, "ers")->text(), QStringLiteral("2"));

        auto* rooms = field<QTableView>(&w, "cxGridDBTableView2");
        rooms->setFocus();
        QTest::keyClicks(rooms, "-");
        QVERIFY2(m_messages->texts().isEmpty(), qPrintable(m_messages->texts().join(',')));
        QCOMPARE(rowCount(rooms), 0);
        // With the last room gone the deposit is shown as 0.00 and not as an empty field.
        QCOMPARE(field(&w, "eyj")->text(), QStringLiteral("0.00"));

        // no room: the commit refuses and writes nothing
        field<QTabWidget>(&w, "PageControl1")->setCurrentIndex(1);
        // A guest is entered first so that the missing room is the only reason left for a refusal.
        typeGuest(&w, "张三", "110");
        field<QPushButton>(&w, "buttj1")->click();
        // Messages from the entry are dropped, so the list compared after F9 holds only what the
        // commit said.
        m_messages->clear();
        QTest::keyClick(&w, Qt::Key_F9);
        QCOMPARE(m_messages->texts(), QStringList{"您没有添加要开的房间！"});
        QCOMPARE(m_messages->shown().first().caption, QStringLiteral("系统提示"));
        // A refused commit must not tell the desk anything, since other stations would react to a
        // change that did not happen.
        QVERIFY(heard.calls.isEmpty());
        QCOMPARE(scalar(m_db->db(), "select count(*) from kfdjxx"), QStringLiteral("0"));
    }

    // F9 commits: the stay is written, the room occupied, the desk told, the
    // window closed and the operator's work rows gone.
    void commitByF9()
    {
        Heard heard;
        auto* w = new CheckInWindow(station(m_db->db()), newCheckIn("B300"), heard.services());
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        // Read now, because the window deletes itself after the commit and the queries below still
        // need the number.
        const QString reg = w->registrationNo();
        field<QTabWidget>(w, "PageControl1")->setCurrentIndex(1);
        typeGuest(w, "张三", "110");
        field<QPushButton>(w, "buttj1")->click();
        // The number of guests is filled in before the commit, along with a guest and the room the
        // window started with.
        field(w, "ers")->setText("1");
        QPointer<CheckInWindow> alive(w);
        QTest::keyClick(w, Qt::Key_F9);
        QVERIFY2(m_messages->texts().isEmpty(), qPrintable(m_messages->texts().join(',')));
        // The order counts: the room first, then the board's refresh, last the general change.
        QCOMPARE(heard.calls, QStringList({"2005:B300", "refresh", "2001"}));
        // Closing only schedules the deletion, so the pointer turns null after the event loop has
        // run.
        QTRY_VERIFY(alive.isNull());
        const QSqlDatabase db = m_db->db();
        // The room goes from 1, its state when free, to 0, occupied.
        QCOMPARE(scalar(db, "select ctxx_zt from ctxxkf where ctxx_bh='B300'"), QStringLiteral("0"));
        // The bill number is drawn during the commit from the date set for the test: 20240305 and
        // the first count, 0001.
        QCOMPARE(scalar(db, "select ktdjxx_bkxm || ktdjxx_bh from kfdjxx where ktdjxx_detailbh=:a1", {reg}),
                 QStringLiteral("张三JZ202403050001"));
        QCOMPARE(scalar(db, "select count(*) from cust where cust_khbh=:a1", {reg}), QStringLiteral("1"));
        QCOMPARE(scalar(db, "select count(*) from kfzl_temp"), QStringLiteral("0"));
        QCOMPARE(scalar(db, "select count(*) from cust_temp"), QStringLiteral("0"));
    }

    // While the commit's transaction is open the window takes no input: keys
    // and clicks that reach it then start no second commit, open no dialog
    // and change no field; afterwards it is one check-in.
    void noInputWhileCommitting()
    {
        Heard heard;
        auto* w = new CheckInWindow(station(m_db->db()), newCheckIn("B300"), heard.services());
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        const QString reg = w->registrationNo();
        field<QTabWidget>(w, "PageControl1")->setCurrentIndex(1);
        typeGuest(w, "张三", "110");
        field<QPushButton>(w, "buttj1")->click();
        field(w, "ers")->setText("1");
        int commits = 0;
        QStringList seen;
        // The window calls this hook during its commit, which is the one moment at which the test
        // can send input into the running transaction.
        w->beforeCommit = [&] {
            ++commits;
            seen << (w->isEnabled() ? "enabled" : "disabled")
                 << (field<QPushButton>(w, "butqd")->isEnabled() ? "butqd enabled" : "butqd disabled");
            // F9 to the window and to a field, a command key, typing, a click
            QTest::keyClick(w, Qt::Key_F9);
            // Sent straight to the child as well, since a child with its own handling of F9 could
            // start a commit even if the window ignored the key.
            QTest::keyClick(field(w, "ers"), Qt::Key_F9);
            QTest::keyClick(field<QTableView>(w, "cxGridDBTableView1"), Qt::Key_Plus);
            QTest::keyClicks(field(w, "ebz"), "x");
            QTest::mouseClick(field<QPushButton>(w, "butqd"), Qt::LeftButton);
            // Runs what the input may have queued, so a postponed second commit or dialog would
            // appear here and not after the check.
            QApplication::processEvents();
            QWidget* modal = QApplication::activeModalWidget();
            // The committing window may itself be the modal one, so only another modal window
            // counts as a dialog.
            seen << (modal && modal != w ? "a dialog" : "no dialog")
                 << "remark:" + field(w, "ebz")->text();
        };
        QPointer<CheckInWindow> alive(w);
        QTest::keyClick(w, Qt::Key_F9);
        // The count is raised at the start of the hook, so a nested commit would make it 2 even if
        // the database turned the second stay away.
        QCOMPARE(commits, 1);
        QCOMPARE(seen, QStringList({"disabled", "butqd disabled", "no dialog", "remark:"}));
        QVERIFY2(m_messages->texts().isEmpty(), qPrintable(m_messages->texts().join(',')));
        QTRY_VERIFY(alive.isNull());
        // Checked in the database too: one stay under this registration, whatever the hook saw.
        QCOMPARE(scalar(m_db->db(), "select count(*) from kfdjxx where ktdjxx_detailbh=:a1", {reg}),
                 QStringLiteral("1"));
        // the command key added no second guest
        QCOMPARE(scalar(m_db->db(), "select count(*) from cust where cust_khbh=:a1", {reg}), QStringLiteral("1"));
    }

    void escapeLeavesNothing()
    {
        Heard heard;
        auto* w = new CheckInWindow(station(m_db->db()), newCheckIn("B300"), heard.services());
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        typeGuest(w, "张三", "110");
        field<QPushButton>(w, "buttj1")->click();
        // Shows that a work row existed before Esc; without it the zero further down would prove
        // nothing.
        QCOMPARE(scalar(m_db->db(), "select count(*) from cust_temp"), QStringLiteral("1"));
        QPointer<CheckInWindow> alive(w);
        // Sent to a field and not to the window, since the key must work wherever the focus is.
        QTest::keyClick(field(w, "ebz"), Qt::Key_Escape);
        QTRY_VERIFY(alive.isNull());
        QCOMPARE(scalar(m_db->db(), "select count(*) from kfzl_temp"), QStringLiteral("0"));
        QCOMPARE(scalar(m_db->db(), "select count(*) from cust_temp"), QStringLiteral("0"));
        QVERIFY(heard.calls.isEmpty());
        // The room is still at 1, so it can be let again at once.
        QCOMPARE(scalar(m_db->db(), "select ctxx_zt from ctxxkf where ctxx_bh='B300'"), QStringLiteral("1"));
    }

    // A modify shows the stay as stored, keeps its deposit read only, and
    // writes the changed guest back without a second stay.
    void modifyRoundTrip()
    {
        const QSqlDatabase db = m_db->db();
        const CheckInContext ctx = station(db);
        RegistrationFields f = prepare(ctx, {"B300"}, 2);
        f.guestType = kWalkIn;
        // The default source is 散客 while the stay is stored with 网络, so a window that showed the
        // default instead of the stored value would be caught.
        QVERIFY(insertRow(db, "krly", {{"krly_bh", "1"}, {"krly_mc", "散客"}, {"krly_mr", "Y"}}));
        QVERIFY(insertRow(db, "krly", {{"krly_bh", "2"}, {"krly_mc", "网络"}, {"krly_mr", "N"}}));
        f.source = QStringLiteral("网络");
        // The stay is committed without a window, so the test starts from a finished check-in and
        // tries only the modify.
        const CommitResult r = commitNewCheckIn(ctx, f);
        QVERIFY2(r.outcome.ok, qPrintable(r.outcome.message));

        Heard heard;
        auto* w = new CheckInWindow(ctx, CheckInRequest{CheckInMode::Modify, "修改开房操作", "B300", "B300", "1"}, heard.services());
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        // The window is given the room number and must find the stay's key by itself.
        QCOMPARE(w->modifiedStay(), r.stayKeys.first());
        QCOMPARE(field(w, "eyj")->text(), QStringLiteral("300.00"));
        QVERIFY(field(w, "eyj")->isReadOnly());
        QCOMPARE(field(w, "ebh")->text(), r.billNumber);
        QCOMPARE(field<QComboBox>(w, "ely")->currentText(), f.source);
        QCOMPARE(field(w, "etx")->text(), QStringLiteral("叫早"));
        QCOMPARE(field<QDateEdit>(w, "date1")->date(), QDate(2024, 3, 6));
        // isHidden tells whether a control was hidden on purpose, even while it lies on a page not
        // in front. The rooms cannot be added to or deleted in a modify.
        QVERIFY(field<QPushButton>(w, "buttj")->isHidden());
        QVERIFY(field<QPushButton>(w, "butdel")->isHidden());
        auto* guests = field<QTableView>(w, "cxGridDBTableView1");
        QCOMPARE(rowCount(guests), 2);

        clickRow(guests, 1);
        // The second guest is renamed in place. The list compared later must have two names and
        // not three.
        field(w, "exm1")->setText("客人二改");
        field<QPushButton>(w, "butbc")->click();
        field(w, "ers")->setText("3");
        QPointer<CheckInWindow> alive(w);
        field<QPushButton>(w, "butqd")->click();
        QVERIFY2(m_messages->texts().isEmpty(), qPrintable(m_messages->texts().join(',')));
        QTRY_VERIFY(alive.isNull());
        // No room lock is announced, unlike after a new check-in: the room was already occupied
        // and stays so.
        QCOMPARE(heard.calls, QStringList({"refresh", "2001"}));
        QCOMPARE(scalar(db, "select count(*) from kfdjxx"), QStringLiteral("1"));
        // The number of guests is now 3, while the deposit is still the 300.00 of the first
        // commit.
        QCOMPARE(scalar(db, "select ktdjxx_jdrs || '/' || ktdjxx_yfk from kfdjxx"), QStringLiteral("3/300.00"));
        QCOMPARE(scalar(db, "select string_agg(cust_xm, ',' order by cust_xm) from cust where cust_khbh=:a1",
                        {f.registrationNo}),
                 QStringLiteral("客人1,客人二改"));
        // The commit of the stay wrote one row of kind F, and the modify must not write it a
        // second time.
        QCOMPARE(scalar(db, "select count(*) from xfxxkf where xfxx_ktlsh=:a1 and xfxx_xflx='F'", {r.stayKeys.first()}),
                 QStringLiteral("1"));
        QCOMPARE(scalar(db, "select count(*) from kfzl_temp"), QStringLiteral("0"));
    }

    // The booked guest's path as the board takes it: the arrival dialog hands
    // the booking's rooms of the slot over, the window starts from the
    // booking's guest, and the commit marks both reservations arrived.
    void bookedGuestArrival()
    {
        const QSqlDatabase db = m_db->db();
        // Both rooms are given state 3, which goes with their bookings made just below.
        QVERIFY(exec(db, "update ctxxkf set ctxx_zt='3' where ctxx_bh in ('B300','B301')"));
        QVERIFY(booking(db, "Y1", "B300", "2024-03-05", "100"));
        QVERIFY(booking(db, "Y2", "B301", "2024-03-05", "100"));
        Session session(db);
        session.account.code = QStringLiteral("8888");
        session.account.rightFlags.insert(QStringLiteral("kf_ctcz"), QStringLiteral("22222222"));   // check-in
        session.connection.siteCode = QStringLiteral("1001");
        // Slot and date equal those of the two bookings; the arrival dialog works with the
        // bookings of the slot.
        session.currentTimeSlot = QStringLiteral("100");
        session.currentTimeSlotDate = QStringLiteral("2024-03-05");
        CommandRegistry registry;
        Heard heard;
        DeskServices services = heard.services();
        QStringList shown;
        // Plays the clerk in both windows, told apart by their object names. It is set before the
        // commands are registered, so that they open their windows through it.
        services.openWindow = [&](QWidget* w) {
            shown << w->objectName();
            if (w->objectName() == u"TFydbkdj") {
                w->findChild<QPushButton*>("BtnNext")->click();
            } else {
                auto* rooms = w->findChild<QTableView*>("cxGridDBTableView2");
                // The request names B300 alone; the second row, B301, can only come from the rooms
                // the arrival dialog handed over.
                shown << cell(rooms, 0, 0) + "," + cell(rooms, 1, 0);
                shown << w->findChild<QLineEdit*>("exm")->text();
                typeGuest(w, "预订人", "110");
                w->findChild<QPushButton*>("buttj1")->click();
                w->findChild<QPushButton*>("butqd")->click();
            }
            // The window belongs to this function. It is deleted later and not at once, because
            // the command that opened it may still be using it.
            w->deleteLater();
        };
        registerCheckInCommands(registry, session, services);
        // The order is that of the board: the handed-over room lists are emptied, the arrival
        // dialog fills them, and the check-in request then takes them up.
        registry.openWindow(EmptyBookedRoomLists{});
        BookedGuestRequest request;
        request.bookingNo = QStringLiteral("P1");
        QVERIFY(registry.openWindow(request));
        registry.openWindow(CheckInRequest{CheckInMode::New, "开房操作", "B300", "标准间", "1"});
        QVERIFY2(m_messages->texts().isEmpty(), qPrintable(m_messages->texts().join(',')));
        QCOMPARE(shown, QStringList({"TFydbkdj", "Tfskrz", "B300,B301", "预订人"}));
        // Key and state are joined, so Y12 is booking Y1 in state 2, and Y22 is Y2 in the same
        // state.
        QCOMPARE(scalar(db, "select string_agg(ydjl_bh || ydjl_ctzt, ',' order by ydjl_bh) from ydjlkf"),
                 QStringLiteral("Y12,Y22"));
        // Read the same way: B3000 is room B300 in state 0, now occupied.
        QCOMPARE(scalar(db, "select string_agg(ctxx_bh || ctxx_zt, ',' order by ctxx_bh) from ctxxkf "
                            "where ctxx_bh in ('B300','B301')"),
                 QStringLiteral("B3000,B3010"));
    }

    // The booked guest comes prefilled as a guest to register: the clerk
    // types the ID number and confirms, without 添加; 预定编号 shows the
    // booking the stay is linked to. Without the ID number the confirm says
    // what is missing.
    void bookedGuestConfirmedWithTheIdAlone()
    {
        const QSqlDatabase db = m_db->db();
        QVERIFY(exec(db, "update ctxxkf set ctxx_zt='3' where ctxx_bh='B300'"));
        QVERIFY(booking(db, "Y1", "B300", "2024-03-05", "100"));
        Session session(db);
        session.account.code = QStringLiteral("8888");
        session.account.rightFlags.insert(QStringLiteral("kf_ctcz"), QStringLiteral("22222222"));   // check-in
        session.connection.siteCode = QStringLiteral("1001");
        session.currentTimeSlot = QStringLiteral("100");
        session.currentTimeSlotDate = QStringLiteral("2024-03-05");
        CommandRegistry registry;
        Heard heard;
        DeskServices services = heard.services();
        QStringList seen;
        services.openWindow = [&](QWidget* w) {
            if (w->objectName() == u"TFydbkdj") {
                w->findChild<QPushButton*>("BtnNext")->click();
            } else {
                // Collected before a key is touched, so these are the window's own entries: the
                // booking's number and the guest's name.
                seen << w->findChild<QLineEdit*>("eydbh")->text() << w->findChild<QLineEdit*>("exm1")->text();
                // The refused confirm must leave the window usable, because the second press goes
                // to the same window after the number has been typed.
                w->findChild<QPushButton*>("butqd")->click();   // no ID number yet
                seen << m_messages->texts();
                // Emptied so that the check at the end sees only the messages of the second
                // confirm.
                m_messages->clear();
                w->findChild<QLineEdit*>("ebh1")->setText("110");
                w->findChild<QPushButton*>("butqd")->click();
            }
            w->deleteLater();
        };
        registerCheckInCommands(registry, session, services);
        registry.openWindow(EmptyBookedRoomLists{});
        BookedGuestRequest request;
        request.bookingNo = QStringLiteral("P1");
        QVERIFY(registry.openWindow(request));
        registry.openWindow(CheckInRequest{CheckInMode::New, "开房操作", "B300", "标准间", "1"});
        // The refusal is the one the add button gives for a missing number, so confirming runs the
        // same checks on the entry.
        QCOMPARE(seen, QStringList({"Y1", "预订人", "证件编号不能为空!"}));
        QVERIFY2(m_messages->texts().isEmpty(), qPrintable(m_messages->texts().join(',')));
        QCOMPARE(scalar(db, "select ydjl_ctzt from ydjlkf where ydjl_bh='Y1'"), QStringLiteral("2"));
        // The stay must carry the booking's number, and the main guest must be the one from the
        // entry although it was not added by hand.
        QCOMPARE(scalar(db, "select ktdjxx_ydbh||'|'||ktdjxx_bkxm from kfdjxx where ktdjxx_ctbh='B300'"),
                 QStringLiteral("Y1|预订人"));
    }

private:
    // Made anew by init and released by cleanup, so rows or messages of one test cannot reach the
    // next.
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<test::FakeMessages> m_messages;
};

LUME_TEST_MAIN(CheckInWindowTest)
#include "test_checkinwindow.moc"
