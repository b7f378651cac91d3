// The department pages: handheld terminals, business options and devices,
// one page each for the three departments, driven through their controls
// against a fresh database.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimeEdit>
#include <barrier>

#include "foundation/ui/rowsmodel.h"
#include "hotel/rights/rightsmap.h"
#include "hotel/venue/departmentsettings.h"
#include "settings/departments/ui/devicespage.h"
#include "settings/departments/ui/optionspage.h"
#include "settings/departments/ui/terminalspage.h"
#include "settings/domain/settingssession.h"
#include "settings/tests/settingsfixture.h"
#include "testsupport/fakemessages.h"
#include "testsupport/sqlfixture.h"
#include "testsupport/stations.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using namespace lume::settings;
using test::exec;
using test::scalar;

// Tests the terminals, options and devices of the rooms, dining and recreation departments, partly
// through the pages' controls and partly by calling the save and delete functions directly. A
// typical test seeds a table, makes one change, then compares the message shown and the row read
// back with scalar. Terminal dialogs pass through the page's opener, which records them in
// m_dialogs and hands them to m_drive, so a dialog is filled in and confirmed inside the click
// that opened it. The declaration here lets a Department be a column of test data.
Q_DECLARE_METATYPE(lume::Department)

class TestDepartmentPages : public lume::settings::testing::SettingsTestCase {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    // handheld terminals
    void terminalEntriesAreTested_data();
    void deviceTextsAreOneLine_data();
    void deviceTextsAreOneLine();
    void terminalEntriesAreTested();
    void aTerminalKeepsItsOwnProductNumber();
    void departmentsKeepTheirOwnTerminals();
    void anEmptyListOffersOnlyAdd();
    void deletingATerminalAsksAndLogs();
    void aFailedChangeLeavesEverything_data();
    void aFailedChangeLeavesEverything();
    void twoStationsAddingOneNumberStoreItOnce();

    // business options
    void anUntouchedDiningPageWritesItsColumns();
    void theRoomPageWritesOnlyItsOwnColumns();
    void anyNonZeroValueShowsTicked();
    void overnightNumbersAreHeldToNumbers_data();
    void overnightNumbersAreHeldToNumbers();

    // devices
    void anEmptyDevicesTableSavesNothingChosen();
    void dropDownsStoreTheIndexOfTheirEntry();
    void hiddenGroupsSurviveAndTwoRowsBecomeOne();
    void eachDepartmentShowsItsGroups_data();
    void eachDepartmentShowsItsGroups();

private:
    TerminalDialog* runTerminalDialog(const std::function<void()>& command, const QString& number,
                                      const QString& product, int outlet);

    // Dialogs in the order the opener received them. The pointers are borrowed and must not be
    // used once the test's page is gone.
    QList<QDialog*> m_dialogs;
    // Set just while runTerminalDialog runs its command; when it is empty the openers record a
    // dialog and leave it untouched.
    std::function<void(TerminalDialog*)> m_drive;
};

// Without a session there is no database to seed, so it stops early. The added outlet 1002 stands
// beside 1001, which the tests expect to find already, and gives the rooms a second outlet to
// choose.
void TestDepartmentPages::init()
{
    if (!openSession()) return;
    QVERIFY(exec(m_db->db(), "insert into yydkf(yyd_bh,yyd_mc) values('1002','大堂吧')"));
}

// Runs after the test function has returned, when its local page has already been destroyed.
void TestDepartmentPages::cleanup()
{
    // the dialogs went with their page
    m_dialogs.clear();
    closeSession();
    m_drive = nullptr;
}

// Runs a command that should open a terminal dialog, fills the dialog in and presses OK. It works
// because the opener calls m_drive before the command returns. The result is the dialog just
// opened, still readable for its result and focus, or null if none was opened. An outlet of -1
// clears the choice, while -2 leaves the box as the dialog set it.
TerminalDialog* TestDepartmentPages::runTerminalDialog(const std::function<void()>& command, const QString& number,
                                                       const QString& product, int outlet)
{
    m_drive = [&](TerminalDialog* d) {
        // The number is locked when a terminal is changed, so the number passed in counts just for
        // an add.
        if (d->numberEdit->isEnabled()) d->numberEdit->setText(number);
        d->productEdit->setText(product);
        if (outlet != -2) d->outletBox->setCurrentIndex(outlet);
        d->okButton->click();
    };
    const qsizetype before = m_dialogs.size();
    command();
    // The function holds references to this call's arguments and must not outlive it.
    m_drive = nullptr;
    // A grown list tells a new dialog from one left by an earlier call: with one before and two
    // after, the last is ours.
    return m_dialogs.size() > before ? qobject_cast<TerminalDialog*>(m_dialogs.last()) : nullptr;
}

// Each row is typed into an add dialog while T1 with product P1 is already stored. The outlet is
// an index into the dialog's list, so 0 is 1001, 1 is 1002 and -1 is none. An empty message means
// the entry is saved; otherwise focus names the field the cursor must land in.
void TestDepartmentPages::terminalEntriesAreTested_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("product");
    QTest::addColumn<int>("outlet");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    // Both entries are taken, so the message shows which of the two is tested first.
    QTest::newRow("taken number, before the product") << "T1" << "P1" << 0 << "点菜宝|本机编号 已存在！" << "Etbh";
    QTest::newRow("taken product") << "T2" << "P1" << 0 << "点菜宝|产品编号 已存在！" << "EtCpbh";
    // A single blank counts as no number.
    QTest::newRow("no number") << " " << "P9" << 0 << "请输入 点菜宝|本机编号" << "Etbh";
    QTest::newRow("no product") << "T2" << "" << 0 << "请输入 点菜宝|产品编号" << "EtCpbh";
    // Forty Chinese characters take two bytes each in GBK, which makes the 80 bytes.
    QTest::newRow("80 bytes of product") << "T2" << QString(40, QChar(u'码')) << 0 << "手持机|产品编号 长度太长超出规范"
                                          << "EtCpbh";
    QTest::newRow("no outlet") << "T2" << "P2" << -1 << "请选择所属营业站点" << "CBgzzd";
    // one-line texts the terminals and the desk can show
    QTest::newRow("number with a control") << "T\u00012" << "P2" << 1 << "手持机|本机编号含有不能保存的字符！" << "Etbh";
    QTest::newRow("number with a tab") << "T\t2" << "P2" << 1 << "手持机|本机编号含有不能保存的字符！" << "Etbh";
    QTest::newRow("product with a newline") << "T2" << "P\n2" << 1 << "手持机|产品编号含有不能保存的字符！" << "EtCpbh";
    QTest::newRow("product outside GBK") << "T2" << "P\U0001F600" << 1 << "手持机|产品编号含有不能保存的字符！"
                                         << "EtCpbh";
    // One character over the limit of 20.
    QTest::newRow("number of 21") << QString(21, u'9') << "P2" << 1 << "手持机|本机编号不能超过20个字符！" << "Etbh";
    // The blanks around both entries are dropped before saving; the test looks the row up as plain
    // T2 and expects P2.
    QTest::newRow("added") << " T2 " << " P2 " << 1 << "" << "";
}

// The device page's texts (the lock's password and mark among them) are
// one line each that GBK can hold, within their columns: else refused with
// the field named, nothing written.
void TestDepartmentPages::deviceTextsAreOneLine_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message");   // empty: saved
    QTest::newRow("lock password") << "cywjsb_lock_pass" << "123456" << "";
    QTest::newRow("lock password, control") << "cywjsb_lock_pass" << "12\u00013456" << "门锁密码含有不能保存的字符！";
    QTest::newRow("lock password, tab") << "cywjsb_lock_pass" << "123\t456" << "门锁密码含有不能保存的字符！";
    QTest::newRow("lock password, newline") << "cywjsb_lock_pass" << "123\n456" << "门锁密码含有不能保存的字符！";
    QTest::newRow("lock password, emoji") << "cywjsb_lock_pass" << "12\U0001F600" << "门锁密码含有不能保存的字符！";
    // One character over the limit of 50.
    QTest::newRow("lock password, 51") << "cywjsb_lock_pass" << QString(51, u'1') << "门锁密码不能超过50个字符！";
    QTest::newRow("lock mark, tab") << "cywjsb_lock_bs" << "A\tB" << "门锁标识含有不能保存的字符！";
}

void TestDepartmentPages::deviceTextsAreOneLine()
{
    QFETCH(QString, column);
    QFETCH(QString, value);
    QFETCH(QString, message);
    // Row count and greatest password together serve as a fingerprint. On an empty table max gives
    // null, which coalesce turns into an empty text, as null would swallow the whole string.
    const QString before = scalar(m_db->db(), "select count(*)||'|'||coalesce(max(cywjsb_lock_pass),'') from kfwjsb");
    // The value goes straight to the save function, so the rule is shown to hold there and not
    // just in the page's edit fields.
    const DevicesSave s = saveDevices(*m_session, Department::Rooms, {{column, value}});
    QCOMPARE(s.saved, message.isEmpty());
    if (message.isEmpty()) {
        // A column name cannot be bound as a value, so it is placed into the statement text; it
        // comes from the data rows above.
        QCOMPARE(scalar(m_db->db(), QStringLiteral("select %1 from kfwjsb").arg(column)), value);
        return;
    }
    QCOMPARE(s.message, message);
    QCOMPARE(scalar(m_db->db(), "select count(*)||'|'||coalesce(max(cywjsb_lock_pass),'') from kfwjsb"), before);
}

void TestDepartmentPages::terminalEntriesAreTested()
{
    QFETCH(QString, number);
    QFETCH(QString, product);
    QFETCH(int, outlet);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    QVERIFY(exec(m_db->db(), "insert into KfDcbSet(DcbBh,DcbCpbh,DcbYyd) values('T1','P1','1001')"));
    TerminalsPage page(*m_session, Department::Rooms);
    // Must be set before the button is clicked, because the dialog is handed over during the
    // click.
    page.opener = [this](QWidget* w) {
        m_dialogs << qobject_cast<QDialog*>(w);
        if (m_drive) m_drive(qobject_cast<TerminalDialog*>(w));
    };
    page.show();
    TerminalDialog* d = runTerminalDialog([&] { page.addButton->click(); }, number, product, outlet);
    QVERIFY(d);
    QCOMPARE(d->windowTitle(), QStringLiteral(" 增加手持机信息"));
    QCOMPARE(d->OutletCodes, QStringList({"1001", "1002"}));
    if (message.isEmpty()) {
        QCOMPARE(d->result(), int(QDialog::Accepted));
        QVERIFY(m_messages->shown().isEmpty());
        // Outlet index 1 was stored as its code 1002, not as the index.
        QCOMPARE(scalar(m_db->db(), "select DcbCpbh||'|'||DcbYyd from KfDcbSet where DcbBh='T2'"), QStringLiteral("P2|1002"));
        // The page's list has taken in the new terminal beside T1 without being opened again.
        QCOMPARE(page.model()->rowCount(), 2);
        QCOMPARE(page.model()->rows().text(1, QStringLiteral("Yyd_mc")), QStringLiteral("大堂吧"));
        return;
    }
    // A dialog that was not accepted still has the result 0.
    QVERIFY(!d->result());
    QCOMPARE(m_messages->last(), message);
    // The dialog's own focus widget is asked for, which Qt keeps even when the window is not
    // active. With no focus at all the name is empty and the comparison fails instead of crashing.
    QCOMPARE(d->focusWidget() ? d->focusWidget()->objectName() : QString(), focus);
    QCOMPARE(scalar(m_db->db(), "select count(*) from KfDcbSet"), QStringLiteral("1"));
}

// Changes T2 three times: without an outlet, with the product number of T1, and with its own. The
// last must pass, so the search for a taken product number has to leave out the terminal being
// changed.
void TestDepartmentPages::aTerminalKeepsItsOwnProductNumber()
{
    QVERIFY(exec(m_db->db(), "insert into KfDcbSet(DcbBh,DcbCpbh,DcbYyd) values('T1','P1','1001'),('T2','P2','')"));
    TerminalsPage page(*m_session, Department::Rooms);
    page.opener = [this](QWidget* w) {
        m_dialogs << qobject_cast<QDialog*>(w);
        if (m_drive) m_drive(qobject_cast<TerminalDialog*>(w));
    };
    // T2 names no outlet (the map keeps one from naming an outlet that is
    // gone): an empty name, and no outlet chosen when changed
    QCOMPARE(page.model()->rows().text(1, QStringLiteral("Yyd_mc")), QString());
    page.grid->selectRow(1);
    // P1 is taken as well, yet the message is about the outlet, so the missing outlet is reported
    // before the taken product. The -2 keeps the box as it opened, with nothing chosen.
    TerminalDialog* d = runTerminalDialog([&] { page.editButton->click(); }, {}, QStringLiteral("P1"), -2);
    QCOMPARE(d->windowTitle(), QStringLiteral(" 修改手持机信息"));
    QVERIFY(!d->numberEdit->isEnabled());
    QCOMPARE(m_messages->last(), QStringLiteral("请选择所属营业站点"));
    page.grid->selectRow(1);
    // With an outlet chosen the same product now gets as far as the duplicate test.
    d = runTerminalDialog([&] { page.editButton->click(); }, {}, QStringLiteral("P1"), 0);
    QCOMPARE(m_messages->last(), QStringLiteral("点菜宝|产品编号 已存在！"));
    page.grid->selectRow(1);
    d = runTerminalDialog([&] { page.editButton->click(); }, {}, QStringLiteral("P2"), 1);
    QCOMPARE(d->result(), int(QDialog::Accepted));
    QCOMPARE(scalar(m_db->db(), "select DcbCpbh||'|'||DcbYyd from KfDcbSet where DcbBh='T2'"), QStringLiteral("P2|1002"));
}

// Stores the same number and product once for each department. All three succeed because each
// department has its own table and duplicates are looked for in that table alone.
void TestDepartmentPages::departmentsKeepTheirOwnTerminals()
{
    for (Department d : {Department::Rooms, Department::Dining, Department::Recreation}) {
        const TerminalChange c = saveTerminal(*m_session, d, true, {QStringLiteral("T1"), QStringLiteral("P1"), QStringLiteral("1001")});
        QVERIFY2(c.done, qPrintable(c.message));
    }
    // The counts are cast to text so that they are joined, not added: one row in each table reads
    // 111.
    QCOMPARE(scalar(m_db->db(), "select (select count(*) from KfDcbSet)::text||(select count(*) from CyDcbSet)::text||"
                                "(select count(*) from XyDcbSet)::text"),
             QStringLiteral("111"));
    // an outlet of another department is not this one's
    const TerminalChange c =
        saveTerminal(*m_session, Department::Dining, true, {QStringLiteral("T2"), QStringLiteral("P2"), QStringLiteral("1002")});
    QVERIFY(!c.done);
    QCOMPARE(c.message, QStringLiteral("请选择所属营业站点"));
}

// With no terminal in the list, change and delete do nothing and say nothing; add still opens its
// dialog.
void TestDepartmentPages::anEmptyListOffersOnlyAdd()
{
    TerminalsPage page(*m_session, Department::Rooms);
    // This opener does not drive the dialog, so its starting state can be looked at.
    page.opener = [this](QWidget* w) { m_dialogs << qobject_cast<QDialog*>(w); };
    page.editButton->click();
    page.deleteButton->click();
    QVERIFY(m_dialogs.isEmpty());
    QVERIFY(m_messages->shown().isEmpty());
    page.addButton->click();
    QCOMPARE(m_dialogs.size(), 1);
    // No outlet is preselected; the user has to choose one.
    QCOMPARE(qobject_cast<TerminalDialog*>(m_dialogs.first())->outletBox->currentIndex(), -1);
}

void TestDepartmentPages::deletingATerminalAsksAndLogs()
{
    QVERIFY(exec(m_db->db(), "insert into KfDcbSet(DcbBh,DcbCpbh,DcbYyd) values('T1','P1','1001')"));
    TerminalsPage page(*m_session, Department::Rooms);
    // The answer is queued before the click, since the question is asked while the click is
    // handled.
    m_messages->queueAnswers({MsgNo});
    page.deleteButton->click();
    QCOMPARE(m_messages->last(), QStringLiteral("确定要删除【手持机|本机编号】为【T1】的信息吗？"));
    QCOMPARE(page.model()->rowCount(), 1);
    m_messages->queueAnswers({MsgYes});
    page.deleteButton->click();
    QCOMPARE(page.model()->rowCount(), 0);
    // A count of 1 after two clicks shows that the deletion answered with No left no log entry.
    QCOMPARE(scalar(m_db->db(), "select count(*)||'|'||max(log_nr) from log where log_lx='删除'"),
             QStringLiteral("1|删除手持机【T1】的信息."));
}

// Three changes with two ways to fail give six rows. With false an exception is thrown just before
// the commit; with true the database itself refuses a statement.
void TestDepartmentPages::aFailedChangeLeavesEverything_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("refusedStatement");
    for (const char* change : {"terminal delete", "options save", "devices save"}) {
        QTest::newRow(qPrintable(QStringLiteral("%1, exception after the last statement").arg(QLatin1String(change))))
            << QString::fromLatin1(change) << false;
        QTest::newRow(qPrintable(QStringLiteral("%1, statement refused").arg(QLatin1String(change))))
            << QString::fromLatin1(change) << true;
    }
}

// Takes a picture of the four tables as one text, lets the change fail and compares the picture
// again. Equal texts mean that everything the change had done was rolled back, including
// statements that had already succeeded.
void TestDepartmentPages::aFailedChangeLeavesEverything()
{
    QFETCH(QString, change);
    QFETCH(bool, refusedStatement);
    QVERIFY(exec(m_db->db(), "insert into KfDcbSet(DcbBh,DcbCpbh,DcbYyd) values('T1','P1','1001')"));
    // The picture reads this table with a subquery that may return one row at most, so the table
    // is cleared before its one row goes in.
    QVERIFY(exec(m_db->db(), "delete from kfxtsz"));
    QVERIFY(exec(m_db->db(), "insert into kfxtsz(cyxtsz_kt_jd,cyxtsz_gy_min) values(0,'30')"));
    QVERIFY(exec(m_db->db(), "insert into kfwjsb(cywjsb_hy_port,cywjsb_lock_bs) values(2,'old')"));
    // In PostgreSQL joining a null gives null, so every table but the log is seeded first. If a
    // change emptied one of them the whole text would become null and differ from the earlier one.
    const QString snapshot = QStringLiteral(
        "select (select string_agg(DcbBh,',') from KfDcbSet)||'|'||(select row_to_json(k)::text from kfxtsz k)||'|'||"
        "(select string_agg(row_to_json(w)::text,',') from kfwjsb w)||'|'||(select count(*) from log)::text");
    const QString before = scalar(m_db->db(), snapshot);
    if (refusedStatement) {
        // the server refuses the change's last statement of each kind
        QVERIFY(exec(m_db->db(), "create function lume_refuse() returns trigger language plpgsql as "
                                 "$$ begin raise exception 'refused'; end $$"));
        // The triggers come after the seeding, as the one on kfwjsb would otherwise refuse the
        // test's own row.
        QVERIFY(exec(m_db->db(), "create trigger refuse_log before insert on log for each row execute function lume_refuse()"));
        QVERIFY(exec(m_db->db(), "create trigger refuse_kfwjsb before insert on kfwjsb for each row execute function lume_refuse()"));
        QVERIFY(exec(m_db->db(), "create trigger refuse_kfxtsz before update on kfxtsz for each row execute function lume_refuse()"));
    }
    // Called once the change's statements have run but before they are committed. It throws just
    // in the rows without triggers, so each row tests a single cause.
    const BeforeCommit thrower = [&] {
        if (!refusedStatement) throw std::runtime_error("injected");
    };
    bool done = true;
    if (change == u"terminal delete") {
        done = deleteTerminal(*m_session, Department::Rooms, QStringLiteral("T1"), thrower).done;
    } else if (change == u"options save") {
        QMap<QString, QString> values;
        // All columns start as -1, the value a ticked box is stored as; the inserts below replace
        // the ones that need another kind of value, because a map keeps one value per key.
        for (const QString& c : writtenOptionColumns(Department::Rooms)) values.insert(c, QStringLiteral("-1"));
        // These entries are well formed so that the save passes its own checks and gets as far as
        // the database.
        values.insert(QStringLiteral("cyxtsz_gy_time"), QStringLiteral("22:00:00"));
        values.insert(QStringLiteral("cyxtsz_gy_min"), QStringLiteral("60"));
        values.insert(QStringLiteral("cyxtsz_gy_xfje"), QStringLiteral("100"));
        values.insert(QStringLiteral("cyxtsz_jz_ctztkg"), QStringLiteral("1"));
        const OptionsSave s = saveOptions(*m_session, Department::Rooms, values, thrower);
        done = s.saved;
        if (!done) QCOMPARE(s.message, QStringLiteral("保存失败！"));
    } else {
        // The port differs from the stored 2, so a write that slipped through would change the
        // picture.
        done = saveDevices(*m_session, Department::Rooms, {{QStringLiteral("cywjsb_hy_port"), 5}}, thrower).saved;
    }
    QVERIFY(!done);
    QCOMPARE(scalar(m_db->db(), snapshot), before);
}

// Two stations add T7 at the same moment, and the rule of one terminal per number must hold
// between them: one succeeds and the other gets the ordinary duplicate message.
void TestDepartmentPages::twoStationsAddingOneNumberStoreItOnce()
{
    // The count must match the number of stations started below; with fewer arriving the test
    // would wait for ever.
    std::barrier both(2);
    // One slot per station, so the two never write to the same element.
    QList<TerminalChange> out(2);
    test::StationMessages quiet;
    QVERIFY(test::runStations(*m_db, 2, [&](int i, QSqlDatabase db) {
        ConnectionValues values;
        SettingsSession station(db, values);
        lume::settings::testing::grantAllPages(station.account);
        // Session and rights are ready before this point, so that nothing but the save itself
        // follows and the two saves overlap as closely as possible.
        both.arrive_and_wait();
        // The products are P0 and P1, which leaves the number as the one thing the two entries
        // share.
        out[i] = saveTerminal(station, Department::Rooms, true,
                              {QStringLiteral("T7"), QStringLiteral("P%1").arg(i), QStringLiteral("1001")});
    }));
    QCOMPARE(int(out[0].done) + int(out[1].done), 1);
    // Picks the station that was refused, whichever that turned out to be.
    QCOMPARE((out[0].done ? out[1] : out[0]).message, QStringLiteral("点菜宝|本机编号 已存在！"));
    QCOMPARE(scalar(m_db->db(), "select count(*) from KfDcbSet where DcbBh='T7'"), QStringLiteral("1"));
}

// Saves a dining page that nobody touched, on an empty table, and expects one new row with 0 in
// all 21 columns the page writes.
void TestDepartmentPages::anUntouchedDiningPageWritesItsColumns()
{
    QVERIFY(exec(m_db->db(), "delete from cyxtsz"));
    OptionsPage page(*m_session, Department::Dining);
    QVERIFY(!page.control(QStringLiteral("cyxtsz_jz_qxd")));
    QVERIFY(page.save());
    QCOMPARE(m_messages->last(), QStringLiteral("保存成功！"));
    QStringList sums;
    for (const QString& c : writtenOptionColumns(Department::Dining)) sums << c + QStringLiteral("::text");
    QCOMPARE(writtenOptionColumns(Department::Dining).size(), 21);
    // concat_ws leaves nulls out, so a column that was not written would shorten the list and it
    // would no longer match 21 zeros. The max is there to let the text stand beside the count.
    QCOMPARE(scalar(m_db->db(), QStringLiteral("select count(*)||'|'||max(concat_ws(',',%1)) from cyxtsz").arg(sums.join(u','))),
             QStringLiteral("1|") + QStringList(QList<QString>(21, QStringLiteral("0"))).join(u','));
    // the columns the dining page does not have stay null
    QCOMPARE(scalar(m_db->db(), "select coalesce(cyxtsz_gy_time,'none') from cyxtsz"), QStringLiteral("none"));
}

// Changes whatever the room page allows and checks that the front desk's columns in the same row
// stay as they were.
void TestDepartmentPages::theRoomPageWritesOnlyItsOwnColumns()
{
    // the desk's own columns hold values the page must not touch
    QVERIFY(exec(m_db->db(), "delete from kfxtsz"));
    QVERIFY(exec(m_db->db(), "insert into kfxtsz(cyxtsz_kt_fws,cyxtsz_kt_click,cyxtsz_jz_round,cyxtsz_jz_truncws,"
                             "cyxtsz_jz_ctzt,cyxtsz_ys_fs,cyxtsz_ys_sj,cyxtsz_gy_min) values(1,1,1,1,1,1,'03:30:00','90')"));
    // The column list is taken from the code that defines the desk's rules, so the check follows
    // when that list changes.
    const QString deskColumns = QStringLiteral("select concat_ws(',',%1) from kfxtsz").arg(frontDeskRuleColumns().join(u','));
    const QString before = scalar(m_db->db(), deskColumns);
    OptionsPage page(*m_session, Department::Rooms);
    // shown as the desk keeps them, not changed here
    auto* round = qobject_cast<QCheckBox*>(page.control(QStringLiteral("cyxtsz_jz_round")));
    QVERIFY(round->isChecked());
    QVERIFY(!round->isEnabled());
    // so is the state chosen beside the desk's tick box
    QVERIFY(!page.control(QStringLiteral("cyxtsz_jz_ctzt"))->isEnabled());
    QVERIFY(!page.control(QStringLiteral("cyxtsz_jz_ctztkg"))->isEnabled());
    QCOMPARE(qobject_cast<QLineEdit*>(page.control(QStringLiteral("cyxtsz_gy_min")))->text(), QStringLiteral("90"));
    // the package and overnight groups are kept but not shown
    QVERIFY(!page.findChild<QCheckBox*>(QStringLiteral("check61"))->isVisibleTo(&page));
    // The search finds boxes in hidden groups too, so those are ticked as well unless they are
    // disabled.
    for (QCheckBox* b : page.findChildren<QCheckBox*>())
        if (b->isEnabled()) b->setChecked(true);
    qobject_cast<QTimeEdit*>(page.control(QStringLiteral("cyxtsz_gy_time")))->setTime(QTime(22, 0));
    QVERIFY(page.save());
    QCOMPARE(scalar(m_db->db(), deskColumns), before);
    // The row was updated, not added to. Ticked boxes read -1, the disabled cyxtsz_jz_ctztkg stays
    // unticked as 0, the time is the one set above, and the 90 minutes return as they were loaded.
    QCOMPARE(scalar(m_db->db(), "select count(*)||'|'||max(cyxtsz_jz_qxd)||'|'||max(cyxtsz_kt_jd)||'|'||max(cyxtsz_jz_ctztkg)"
                                "||'|'||max(cyxtsz_gy_time)||'|'||max(cyxtsz_gy_min)||'|'||max(cyxtsz_tp_sphzd) from kfxtsz"),
             QStringLiteral("1|-1|-1|0|22:00:00|90|-1"));
}

void TestDepartmentPages::anyNonZeroValueShowsTicked()
{
    QVERIFY(exec(m_db->db(), "delete from xyxtsz"));
    // Covers both forms of a ticked value, 1 and -1, and 0 as the unticked one.
    QVERIFY(exec(m_db->db(), "insert into xyxtsz(cyxtsz_kt_jd,cyxtsz_jz_qxd,cyxtsz_jz_rydz) values(1,-1,0)"));
    OptionsPage page(*m_session, Department::Recreation);
    QVERIFY(qobject_cast<QCheckBox*>(page.control(QStringLiteral("cyxtsz_kt_jd")))->isChecked());
    QVERIFY(qobject_cast<QCheckBox*>(page.control(QStringLiteral("cyxtsz_jz_qxd")))->isChecked());
    QVERIFY(!qobject_cast<QCheckBox*>(page.control(QStringLiteral("cyxtsz_jz_rydz")))->isChecked());
    // the recreation page owns every column, the desk's too
    QVERIFY(page.control(QStringLiteral("cyxtsz_jz_round"))->isEnabled());
    QVERIFY(page.control(QStringLiteral("cyxtsz_jz_ctztkg"))->isEnabled());
    // Enter saves on this page
    QTest::keyClick(page.control(QStringLiteral("cyxtsz_kt_jd")), Qt::Key_Return);
    QCOMPARE(m_messages->last(), QStringLiteral("保存成功！"));
    // The stored 1 was shown as ticked and is written back as -1, so a save brings the value to
    // one form.
    QCOMPARE(scalar(m_db->db(), "select cyxtsz_kt_jd from xyxtsz"), QStringLiteral("-1"));
}

// Minutes must be a whole number, while the amount may have decimals; neither may be left empty.
void TestDepartmentPages::overnightNumbersAreHeldToNumbers_data()
{
    QTest::addColumn<QString>("minutes");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("message");
    QTest::newRow("no minutes") << "" << "100" << "过夜费分钟数必须是整数！";
    QTest::newRow("no amount") << "60" << "" << "过夜费消费金额有误！";
    QTest::newRow("amount with fen") << "60" << "99.50" << "保存成功！";
}

void TestDepartmentPages::overnightNumbersAreHeldToNumbers()
{
    QFETCH(QString, minutes);
    QFETCH(QString, amount);
    QFETCH(QString, message);
    QVERIFY(exec(m_db->db(), "delete from xyxtsz"));
    OptionsPage page(*m_session, Department::Recreation);
    // an empty table leaves the initial texts
    QCOMPARE(qobject_cast<QLineEdit*>(page.control(QStringLiteral("cyxtsz_gy_min")))->text(), QStringLiteral("60"));
    QCOMPARE(qobject_cast<QLineEdit*>(page.control(QStringLiteral("cyxtsz_gy_xfje")))->text(), QStringLiteral("100"));
    qobject_cast<QLineEdit*>(page.control(QStringLiteral("cyxtsz_gy_min")))->setText(minutes);
    qobject_cast<QLineEdit*>(page.control(QStringLiteral("cyxtsz_gy_xfje")))->setText(amount);
    page.saveButton->click();
    QCOMPARE(m_messages->last(), message);
    // A refused save must not leave a row behind in the table emptied above.
    QCOMPARE(scalar(m_db->db(), "select count(*) from xyxtsz"), message == u"保存成功！" ? QStringLiteral("1") : QStringLiteral("0"));
}

// Saves the page with no choice made. A drop-down with nothing chosen is stored as -1, whereas for
// a tick box -1 means ticked and 0 unticked, so the two kinds of column must not be read alike.
void TestDepartmentPages::anEmptyDevicesTableSavesNothingChosen()
{
    DevicesPage page(*m_session, Department::Rooms);
    QCOMPARE(qobject_cast<QComboBox*>(page.control(QStringLiteral("cywjsb_hy_port")))->currentIndex(), -1);
    QVERIFY(page.save());
    QCOMPARE(m_messages->last(), QStringLiteral("保存成功！"));
    // Counting a column skips nulls, so the three ones mean a single row with both columns filled.
    // The gap between the bars is the lock mark, stored as an empty text and not as null.
    QCOMPARE(scalar(m_db->db(), "select count(*)||'|'||count(cywjsb_hy_mc)||'|'||count(cywjsb_kx_port)||'|'||"
                                "max(cywjsb_lock_bs)||'|'||max(cywjsb_sfz_usb)||'|'||max(cywjsb_sfz_smy) from kfwjsb"),
             QStringLiteral("1|1|1||0|0"));
    QCOMPARE(scalar(m_db->db(), "select concat_ws(',',cywjsb_hy_mc,cywjsb_hy_port,cywjsb_tel_mc,cywjsb_dcb_mc,"
                                "cywjsb_dcb_port) from kfwjsb"),
             QStringLiteral("-1,-1,-1,-1,-1"));
}

// Chooses entries by their text and expects their positions in the table, then opens a second page
// to see the positions turned back into texts. Since positions are stored, reordering a list would
// change the meaning of rows already saved.
void TestDepartmentPages::dropDownsStoreTheIndexOfTheirEntry()
{
    DevicesPage page(*m_session, Department::Rooms);
    auto box = [&](const char* column) { return qobject_cast<QComboBox*>(page.control(QLatin1String(column))); };
    box("cywjsb_hy_mc")->setCurrentText(QStringLiteral("IC卡"));
    box("cywjsb_lock_mc")->setCurrentText(QStringLiteral("磁卡"));
    box("cywjsb_hy_port")->setCurrentText(QStringLiteral("com3"));
    // The ten ports take the positions 0 to 9, so the empty entry comes after them at 10. It is a
    // real choice and differs from -1, where nothing is chosen.
    box("cywjsb_kx_port")->setCurrentIndex(10);   // the empty entry
    box("cywjsb_tel_mc")->setCurrentText(QStringLiteral("申瓯"));
    box("cywjsb_ld_port")->setCurrentText(QStringLiteral("com10"));
    qobject_cast<QLineEdit*>(page.control(QStringLiteral("cywjsb_lock_pass")))->setText(QStringLiteral("8888"));
    QCOMPARE(qobject_cast<QLineEdit*>(page.control(QStringLiteral("cywjsb_lock_pass")))->echoMode(), QLineEdit::Password);
    qobject_cast<QCheckBox*>(page.control(QStringLiteral("cywjsb_sfz_usb")))->setChecked(true);
    QVERIFY(page.save());
    // Positions count from 0: com3 is 2 and com10 is 9. The ticked box gives the first -1 and the
    // untouched cywjsb_yg_mc the second. The coalesce keeps a null visible, as concat_ws would
    // drop it and shift the rest.
    QCOMPARE(scalar(m_db->db(), "select concat_ws(',',cywjsb_hy_mc,cywjsb_lock_mc,cywjsb_hy_port,"
                                "coalesce(cywjsb_kx_port::text,'null'),cywjsb_ld_port,cywjsb_tel_mc,cywjsb_sfz_usb,"
                                "cywjsb_yg_mc) from kfwjsb"),
             QStringLiteral("2,0,2,10,9,2,-1,-1"));
    // A new page has to load its controls from the table, so it proves what was stored and not
    // what the first page still held.
    DevicesPage again(*m_session, Department::Rooms);
    QCOMPARE(qobject_cast<QComboBox*>(again.control(QStringLiteral("cywjsb_hy_mc")))->currentText(), QStringLiteral("IC卡"));
    QCOMPARE(qobject_cast<QComboBox*>(again.control(QStringLiteral("cywjsb_hy_port")))->currentText(), QStringLiteral("com3"));
    QCOMPARE(qobject_cast<QComboBox*>(again.control(QStringLiteral("cywjsb_kx_port")))->currentIndex(), 10);
    QCOMPARE(qobject_cast<QComboBox*>(again.control(QStringLiteral("cywjsb_lock_mc")))->currentText(), QStringLiteral("磁卡"));
    QCOMPARE(qobject_cast<QComboBox*>(again.control(QStringLiteral("cywjsb_yg_mc")))->currentIndex(), -1);
    QVERIFY(qobject_cast<QCheckBox*>(again.control(QStringLiteral("cywjsb_sfz_usb")))->isChecked());
    // a text its column cannot hold is refused
    qobject_cast<QLineEdit*>(again.control(QStringLiteral("cywjsb_lock_bs")))->setText(QString(51, QChar(u'x')));
    QVERIFY(!again.save());
    QCOMPARE(m_messages->last(), QStringLiteral("门锁标识不能超过50个字符！"));
    // The refused text left the earlier row with its empty mark.
    QCOMPARE(scalar(m_db->db(), "select count(*)||'|'||coalesce(max(cywjsb_lock_bs),'') from kfwjsb"), QStringLiteral("1|"));
}

// Starts from two rows and saves without a change. The page takes its values from the first row
// and writes back a single one, and values in groups it does not show must not be lost on the way.
void TestDepartmentPages::hiddenGroupsSurviveAndTwoRowsBecomeOne()
{
    QVERIFY(exec(m_db->db(), "insert into xywjsb(cywjsb_lock_bs,cywjsb_kzq_port,cywjsb_hy_port) values('A1',4,1),('B2',5,2)"));
    DevicesPage page(*m_session, Department::Recreation);
    QVERIFY(!page.group(1)->isVisibleTo(&page));
    // The first row holds 1, the position of com2; the second row's 2 would have shown com3.
    QCOMPARE(qobject_cast<QComboBox*>(page.control(QStringLiteral("cywjsb_hy_port")))->currentText(), QStringLiteral("com2"));
    QVERIFY(page.save());
    // the recreation page saves without a word
    QVERIFY(m_messages->shown().isEmpty());
    // With one row left, max simply returns its values. A1 and 4 come from the first row; the
    // second would have given B2 and 5.
    QCOMPARE(scalar(m_db->db(), "select count(*)||'|'||max(cywjsb_lock_bs)||'|'||max(cywjsb_kzq_port) from xywjsb"),
             QStringLiteral("1|A1|4"));
}

// The captions are listed in the order of deviceGroups, since the test collects them by index. The
// lock group has a different title for rooms and for recreation.
void TestDepartmentPages::eachDepartmentShowsItsGroups_data()
{
    QTest::addColumn<Department>("department");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("shown");
    QTest::newRow("dining") << Department::Dining << "餐饮外接设置" << "会员卡读卡器,客显设置,智能电源控制器,来电显示盒,无线点菜宝";
    QTest::newRow("rooms") << Department::Rooms << "客房外接设备设置"
                           << "会员卡读卡器,门锁发卡器,电话计费,二代身份证阅读设备,客显设置,来电显示盒";
    QTest::newRow("recreation") << Department::Recreation << "洗浴外接设备设置" << "会员卡读卡器,柜锁发卡器,客显设置,来电显示盒";
}

void TestDepartmentPages::eachDepartmentShowsItsGroups()
{
    QFETCH(Department, department);
    QFETCH(QString, caption);
    QFETCH(QString, shown);
    DevicesPage page(*m_session, department);
    QCOMPARE(page.windowTitle(), caption);
    QStringList groups;
    // The page is never shown here, so isVisible would be false for all groups; isVisibleTo tells
    // whether a group would appear if the page were.
    for (int i = 0; i < deviceGroups().size(); ++i)
        if (page.group(i)->isVisibleTo(&page)) groups << page.group(i)->title();
    QCOMPARE(groups.join(u','), shown);
}

// The moc file is included below because the class with Q_OBJECT is declared in this source file
// and not in a header.
LUME_TEST_MAIN(TestDepartmentPages)
#include "test_departmentpages.moc"
