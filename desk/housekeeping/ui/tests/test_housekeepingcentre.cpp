// The housekeeping centre as staff use it on a test database: the room-state
// commands of its board with their bus notice, the registrations, the
// maintenance register and its completion, the selection that stays with its
// room, the exports; and the centre and the cleaning reached from the main
// window with and without their rights.
#include <QAction>
#include <QDeadlineTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QNetworkDatagram>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <QUdpSocket>

#include "desk/board/ui/roomboard.h"
#include "desk/domain/deskservices.h"
#include "desk/housekeeping/ui/housekeepingcentre.h"
#include "desk/housekeeping/ui/registerdialogs.h"
#include "desk/shell/mainwindow.h"
#include "foundation/base/clock.h"
#include "foundation/base/inifile.h"
#include "foundation/platform/lanbus.h"
#include "foundation/ui/picturebutton.h"
#include "foundation/ui/roomtile.h"
#include "testsupport/controls.h"
#include "testsupport/desksession.h"
#include "testsupport/fakemessages.h"
#include "testsupport/fixtures.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"
#include "testsupport/xlsxcontent.h"

using namespace lume;
using namespace lume::desk;
using namespace lume::desk::housekeeping;
using namespace lume::test;

namespace {

const QDateTime kNow(QDate(2024, 3, 5), QTime(10, 0, 0));

// The "2001" packets on the station port, as another station hears them.
class BusEar {
public:
    BusEar()
    {
        bound = socket.bind(QHostAddress::AnyIPv4, LanBus::stationPort(),
                            QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint);
        QObject::connect(&socket, &QUdpSocket::readyRead, [this] {
            while (socket.hasPendingDatagrams()) {
                const QByteArray d = socket.receiveDatagram().data();
                if (d.size() > 72 && d.mid(68, quint8(d.at(67))) == "2001") ++changes;
            }
        });
    }
    bool heardChange(int atLeast = 1)
    {
        QDeadlineTimer deadline(3000);
        while (changes < atLeast && !deadline.hasExpired()) QTest::qWait(10);
        return changes >= atLeast;
    }
    QUdpSocket socket;
    bool bound = false;
    int changes = 0;
};

QString state(const QSqlDatabase& db, const QString& room)
{
    return scalar(db, "select ctxx_zt from ctxxkf where ctxx_bh=:a1", {room});
}

RoomTile* tileOf(RoomBoard* board, const QString& room)
{
    for (RoomTile* t : board->visibleTiles())
        if (RoomBoard::roomOf(t) == room) return t;
    return nullptr;
}

// Opens the tile menu on the selected tile and triggers `item` as a click would.
void chooseFromTileMenu(HousekeepingCentre& w, const char* item)
{
    w.tileMenu->popup(QPoint(10, 10));
    QAction* a = w.tileMenu->findChild<QAction*>(QLatin1String(item));
    QVERIFY2(a, item);
    const bool enabled = a->isEnabled();
    w.tileMenu->hide();
    QVERIFY2(enabled, item);
    a->trigger();
}

} // namespace

class HousekeepingCentreTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_home;
    std::unique_ptr<TestDatabase> m_t;
    std::unique_ptr<Session> m_session;
    std::unique_ptr<LanBus> m_bus;
    DeskServices m_services;
    std::unique_ptr<FakeMessages> m_messages;
    QSqlDatabase db() const { return m_t->db(); }

    std::unique_ptr<HousekeepingCentre> centre()
    {
        auto w = std::make_unique<HousekeepingCentre>(*m_session, m_services);
        w->show();
        if (!QTest::qWaitForWindowExposed(w.get())) return nullptr;
        return w;
    }

private slots:
    void initTestCase()
    {
        qputenv("LUME_HOME", m_home.path().toLocal8Bit());
        Clock::set(kNow, true);
    }
    void cleanupTestCase() { Clock::reset(); }
    void init()
    {
        m_t = std::make_unique<TestDatabase>();
        QVERIFY2(m_t->isValid(), qPrintable(m_t->error()));
        m_session = deskSession(db());
        m_session->account.code = QStringLiteral("888");
        m_bus = std::make_unique<LanBus>();
        QVERIFY(m_bus->open());
        m_services = DeskServices{};
        m_services.announceChange = [this] { m_bus->announceChange(); };
        m_messages = std::make_unique<FakeMessages>();
    }
    void cleanup()
    {
        m_messages.reset();
        m_bus.reset();
        m_session.reset();
        m_t.reset();
    }

    // 变为可供 on a dirty room: available, emptied, shown so, and heard on the bus.
    void makeAvailableOnADirtyRoom()
    {
        QVERIFY(exec(db(), "update ctxxkf set ctxx_zt='2',ctxx_bkxm='李四',ctxx_xfje=30 where ctxx_bh='B301'"));
        BusEar ear;
        QVERIFY(ear.bound);
        auto w = centre();
        QVERIFY(w);
        w->selectRoom("B301");
        QCOMPARE(RoomBoard::stateTextOf(w->board()->selectedTile()), QStringLiteral("清理"));
        m_messages->queueAnswers({MsgYes});
        chooseFromTileMenu(*w, "N1");
        QCOMPARE(m_messages->texts(), QStringList({QStringLiteral("确定将此房间变为可供状态吗？")}));
        QCOMPARE(state(db(), "B301"), QStringLiteral("1"));
        QCOMPARE(scalar(db(), "select ctxx_bkxm||'|'||ctxx_xfje from ctxxkf where ctxx_bh='B301'"), QStringLiteral("|0.00"));
        QCOMPARE(RoomBoard::stateTextOf(tileOf(w->board(), "B301")), QStringLiteral("可供"));
        QVERIFY(ear.heardChange());
    }

    // The two list buttons have no action and show so.
    void listButtonsAreDisabled()
    {
        auto w = centre();
        QVERIFY(w);
        for (const char* name : {"Button1", "Button2"}) {
            auto* b = w->findChild<QPushButton*>(QLatin1String(name));
            QVERIFY2(b, name);
            QVERIFY2(!b->isEnabled(), name);
        }
    }

    // Any state command on a room whose stay opened meanwhile is refused,
    // though its tile still reads available; nothing is written or sent.
    void commandOnAnOccupiedRoomIsRefused()
    {
        auto w = centre();
        QVERIFY(w);
        w->selectRoom("B302");
        StayOptions o;
        o.rooms = {StayRoom{.room = "B302"}};
        QVERIFY(registerStay(db(), o).ok);
        BusEar ear;
        chooseFromTileMenu(*w, "N5");
        QCOMPARE(m_messages->texts(), QStringList({QStringLiteral("房间 [B302] 已开房，不能改变状态！")}));
        QCOMPARE(state(db(), "B302"), QStringLiteral("0"));
        QCOMPARE(RoomBoard::stateTextOf(tileOf(w->board(), "B302")), QStringLiteral("占用"));
        QTest::qWait(200);
        QCOMPARE(ear.changes, 0);
    }

    // The centre's board and the main board keep one filter: a choice in
    // either shows in the other, with its button caption.
    void boardFilterSharedWithTheMainBoard()
    {
        QVERIFY(exec(db(), "update ctxxkf set ctxx_zt='2' where ctxx_bh='B302'"));
        IniFile openIni(m_home.filePath("kfOpen.ini"));
        RoomBoard main(*m_session, openIni);
        main.show();
        main.FormShowBoard();
        main.refresh();
        QVERIFY(tileOf(&main, "B302"));
        {
            auto w = centre();
            QVERIFY(w);
            w->board()->filterByState(int(RoomState::Available));
            QVERIFY(!tileOf(w->board(), "B302"));
        }
        main.refresh();
        QVERIFY(!tileOf(&main, "B302"));
        QVERIFY(tileOf(&main, "B301"));
        for (RoomTile* t : main.visibleTiles()) QVERIFY(RoomBoard::stateOf(t) == RoomState::Available);
        QVERIFY(main.stateFilterButton->text().contains(roomStateText(RoomState::Available)));

        // the main board's choice is the one the centre shows next
        main.filterByState(int(RoomState::ToClean));
        auto w = centre();
        QVERIFY(w);
        QVERIFY(w->board()->filter() == main.filter());
        QCOMPARE(w->board()->stateFilterButton->text(), main.stateFilterButton->text());
        QVERIFY(tileOf(w->board(), "B302"));
        QVERIFY(!tileOf(w->board(), "B301"));
    }

    // The selection stays with its room when a refresh moves the room to
    // another tile, and the command changes that room.
    void selectionFollowsTheRoom()
    {
        auto w = centre();
        QVERIFY(w);
        w->board()->filterByState(1);   // the available rooms only
        w->selectRoom("B305");
        RoomTile* before = w->board()->selectedTile();
        QVERIFY(before);
        QVERIFY(exec(db(), "update ctxxkf set ctxx_zt='2' where ctxx_bh='B301'"));   // another station
        w->refreshBoard();
        QVERIFY(w->board()->selectedTile() != before);
        QCOMPARE(RoomBoard::roomOf(w->board()->selectedTile()), QStringLiteral("B305"));
        m_messages->queueAnswers({MsgYes});
        chooseFromTileMenu(*w, "N5");
        QCOMPARE(state(db(), "B305"), QStringLiteral("4"));
        QCOMPARE(state(db(), "B306"), QStringLiteral("1"));
        // gone from the filtered board: no longer selected
        QVERIFY(!w->board()->selectedTile());
        QVERIFY(w->selectedRoom().isEmpty());
    }

    // 房间保洁 from the board writes one cleaning row and lists it.
    void cleaningFromTheBoard()
    {
        QVERIFY(insertRow(db(), "ygxx", {{"Ygxx_bh", "Y01"}, {"Ygxx_xm", "小王"}, {"Ygxx_kf", "Y"}}));
        auto w = centre();
        QVERIFY(w);
        w->selectRoom("B303");
        w->dialogShower = [](QDialog* d) {
            auto* c = qobject_cast<CleaningDialog*>(d);
            QVERIFY(c);
            QCOMPARE(c->roomEdit->text(), QStringLiteral("B303"));
            c->confirmButton->click();   // no cleaner yet
            c->picker->openButton->click();
            c->picker->pickButton->click();
            QCOMPARE(c->staffEdit->text(), QStringLiteral("小王"));
            c->noteEdit->setPlainText(QStringLiteral("换床单"));
            QVERIFY(c->save());
            QCOMPARE(c->result(), int(QDialog::Accepted));
        };
        w->pageTabs->setCurrentIndex(4);   // the cleaning list is open
        chooseFromTileMenu(*w, "N8");
        QCOMPARE(m_messages->texts(), QStringList({QStringLiteral("清理员工不能为空!")}));
        QCOMPARE(scalar(db(), "select count(*)||'|'||min(fjql_fjh)||'|'||min(fjql_ygbh)||'|'||min(fjql_bz)||'|'||"
                              "min(fjql_czy)||'|'||min(fjql_qldatetime)::date from fjql"),
                 QStringLiteral("1|B303|Y01|换床单|888|2024-03-05"));
        QTableView* grid = w->findChild<QTableView*>("cxGrid1");
        QCOMPARE(test::rowCount(*grid), 1);
        QCOMPARE(test::cellText(*grid, 0, 0), QStringLiteral("B303"));
        // finding again rebuilds the list, never adds to it
        QVERIFY(w->find(Register::Cleaning));
        QVERIFY(w->find(Register::Cleaning));
        QCOMPARE(test::rowCount(*grid), 1);
        QCOMPARE(w->findChild<QLabel*>("cxGrid1Footer")->text(), QStringLiteral("记录数:1"));
    }

    // A repair registered for an available room opens its record and takes
    // the room out of service; for an occupied room it is refused and writes
    // nothing; its completion gives the room back only while still under repair.
    void repairsThroughTheMaintenanceList()
    {
        StayOptions o;
        o.rooms = {StayRoom{.room = "B302"}};
        QVERIFY(registerStay(db(), o).ok);
        BusEar ear;
        auto w = centre();
        QVERIFY(w);
        w->pageTabs->setCurrentIndex(7);
        auto repair = [&](const QString& room) {
            w->dialogShower = [room](QDialog* d) {
                auto* r = qobject_cast<RoomRecordDialog*>(d);
                QVERIFY(r);
                QCOMPARE(r->objectName(), QStringLiteral("Tfwxfdj"));
                r->numberEdit->setText(QStringLiteral("WX-") + room);
                r->roomEdit->setText(room);
                r->reasonEdit->setText(QStringLiteral("空调漏水"));
                r->confirmButton->click();
            };
            w->findChild<QPushButton*>("TransparentButton27")->click();
        };
        repair("B301");
        QCOMPARE(state(db(), "B301"), QStringLiteral("4"));
        QCOMPARE(scalar(db(), "select wxdj_fjh||wxdj_zt from wxdj"), QStringLiteral("B301Y"));
        QVERIFY(ear.heardChange());
        repair("B302");
        QCOMPARE(m_messages->texts(), QStringList({QStringLiteral("房间 [B302] 已开房，不能进行维修登记！")}));
        QCOMPARE(scalar(db(), "select count(*) from wxdj"), QStringLiteral("1"));
        QCOMPARE(state(db(), "B302"), QStringLiteral("0"));

        QTableView* grid = w->findChild<QTableView*>("cxGrid7");
        QCOMPARE(test::rowCount(*grid), 1);
        auto complete = [&] {
            w->dialogShower = [](QDialog* d) {
                auto* r = qobject_cast<RepairDoneDialog*>(d);
                QVERIFY(r);
                QVERIFY(!r->roomEdit->isEnabled());
                r->reasonEdit->setText(QStringLiteral("已修好"));
                r->confirmButton->click();
            };
            w->findChild<QPushButton*>("TransparentButton33")->click();
        };
        const int heard = ear.changes;
        complete();
        QCOMPARE(state(db(), "B301"), QStringLiteral("1"));
        QCOMPARE(scalar(db(), "select wxdj_zt||wxdj_wxjg from wxdj"), QStringLiteral("N已修好"));
        QVERIFY(ear.heardChange(heard + 1));
        // made dirty since: a second completion is refused and leaves it
        QVERIFY(exec(db(), "update ctxxkf set ctxx_zt='2' where ctxx_bh='B301'"));
        m_messages->clear();
        complete();
        QCOMPARE(m_messages->texts(), QStringList({QStringLiteral("此维修房已维修完工!")}));
        QCOMPARE(state(db(), "B301"), QStringLiteral("2"));
    }

    // Exports read back from the file: the grid's captions and rows.
    void exportsReadBack()
    {
        StayOptions o;
        o.rooms = {StayRoom{.room = "B301"}};
        o.deposit = Money::fromFen(50000);
        const StayKeys k = registerStay(db(), o);
        QVERIFY(k.ok);
        QVERIFY(!addLines(db(), k.stay(), {Line{.price = Money::fromFen(48000)}}).isEmpty());
        QVERIFY(insertRow(db(), "fjql", {{"fjql_bh", "F1"}, {"fjql_fjh", "B305"}, {"fjql_lx", "日常打扫"},
                                         {"fjql_ygmc", "小王"}, {"fjql_qldatetime", "2024-03-05 09:00:00"}}));
        auto w = centre();
        QVERIFY(w);
        QTemporaryDir out;
        QStringList offered;
        w->chooseExportFile = [&](const QString& name) {
            offered << name;
            return out.filePath(name);
        };
        w->pageTabs->setCurrentIndex(4);
        const QString cleaning = w->exportRegister(Register::Cleaning);
        QVERIFY(!cleaning.isEmpty());
        QList<QVariantList> cells = xlsxSheetCells(cleaning);
        QCOMPARE(cells.size(), 2);
        QCOMPARE(cells[0].value(0).toString(), QStringLiteral("房间号"));
        QCOMPARE(cells[1].value(0).toString(), QStringLiteral("B305"));
        QCOMPARE(cells[1].value(1).toString(), QStringLiteral("日常打扫"));

        w->pageTabs->setCurrentIndex(1);
        QCOMPARE(w->depositRows().size(), 1);
        const QString deposits = w->exportDeposits();
        cells = xlsxSheetCells(deposits);
        QCOMPARE(cells.size(), 2);
        QCOMPARE(cells[0].value(5).toString(), QStringLiteral("押金余额"));
        QCOMPARE(cells[1].value(0).toString(), QStringLiteral("B301"));
        QCOMPARE(cells[1].value(5).toString(), QStringLiteral("20.00"));
        QCOMPARE(offered, QStringList({QStringLiteral("保洁信息"), QStringLiteral("押金预警.xls")}));
        QVERIFY(deposits.endsWith(QStringLiteral("押金预警.xlsx")));
    }

    // From the main window as a receptionist: the tool button and the tile
    // menu open the centre, the tile menu's 房间保洁 the cleaning of the
    // selected room; each only with its right.
    void fromTheMainWindow_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("digits");
        QTest::addColumn<QString>("opens");   // empty: refused
        QTest::newRow("tool button refused") << "butfwzx" << "111111111" << "";
        QTest::newRow("tool button with the statistics right") << "butfwzx" << "111111112" << "Tffwzx";
        QTest::newRow("tile menu refused") << "N12" << "111111111" << "";
        QTest::newRow("tile menu with the room-state right") << "N12" << "211111111" << "Tffwzx";
        QTest::newRow("cleaning refused at 5") << "N7" << "222212222" << "";
        QTest::newRow("cleaning with 保洁管理") << "N7" << "111121111" << "Tffjql";
    }
    void fromTheMainWindow()
    {
        QFETCH(QString, way);
        QFETCH(QString, digits);
        QFETCH(QString, opens);
        m_session->account.rightFlags.insert(QStringLiteral("kf_fwzx"), digits);
        MainWindow main(*m_session);
        QStringList opened;
        QString room;
        main.modalShower = [&](QWidget* w) {
            opened << w->objectName();
            if (auto* c = qobject_cast<CleaningDialog*>(w)) room = c->roomEdit->text();
            w->deleteLater();
        };
        main.show();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        QTRY_VERIFY(main.isReady());
        RoomTile* tile = tileOf(main.board, "B301");
        QVERIFY(tile);
        tile->Click();
        m_messages->clear();
        if (way == u"butfwzx") {
            auto* b = main.findChild<PictureButton*>(way);
            QVERIFY(b && b->isVisible() && b->isEnabled());
            b->Click();
        } else {
            QMenu* menu = main.board->tileMenu;
            menu->popup(QPoint(10, 10));
            QAction* a = menu->findChild<QAction*>(way);
            QVERIFY(a && a->isEnabled() && a->isVisible());
            menu->hide();
            a->trigger();
        }
        QCOMPARE(opened, opens.isEmpty() ? QStringList() : QStringList{opens});
        QCOMPARE(m_messages->texts(), opens.isEmpty() ? QStringList{QStringLiteral("操作权限受限！")} : QStringList());
        if (opens == u"Tffjql") QCOMPARE(room, QStringLiteral("B301"));
    }
};

LUME_TEST_MAIN(HousekeepingCentreTest)
#include "test_housekeepingcentre.moc"
