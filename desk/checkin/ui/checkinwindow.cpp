// The check-in window: its controls, keys and the calls into the check-in logic.
#include "desk/checkin/ui/checkinwindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QTableView>
#include <QTimeEdit>
#include <QVBoxLayout>

#include "desk/checkin/checkincommit.h"
#include "desk/checkin/roompricing.h"
#include "desk/checkin/ui/addroomsdialog.h"
#include "desk/checkin/ui/dialogparts.h"
#include "desk/checkin/ui/guesthistorydialog.h"
#include "desk/checkin/ui/payerpickdialog.h"
#include "desk/devices/doorcard.h"
#include "desk/devices/identityreading.h"
#include "desk/printing/ui/deskprinting.h"
#include "foundation/base/appdir.h"
#include "foundation/base/clock.h"
#include "foundation/base/inifile.h"
#include "foundation/base/messageservice.h"
#include "foundation/db/datacontrol.h"
#include "foundation/platform/idcarddevices.h"
#include "foundation/ui/amountfield.h"

namespace lume::desk::checkin {

namespace {

// Runs one check-in, new or modify, over the registration's work rows in the database. The
// constructor builds the controls, fills the choice lists and then starts the registration,
// because each step finds what the former one made. Rooms and guests go into the work rows as soon
// as they are added, changed or deleted, and are read back into m_rooms and m_guests for the
// grids; the other fields stay in the controls until commit() collects them with readFields().
// Buttons and command keys lead to the same methods, and done() clears the work rows however the
// window closes.
const QStringList kSexes{QStringLiteral("男"), QStringLiteral("女")};

// The order Enter moves the focus in; the last of each chain is the OK button.
const QList<QStringList> kEnterChains{
    {"ebh", "elx", "ely", "eyj", "efkfs", "efkdh", "eydbh", "ers", "exsyg", "etx", "date1", "time1", "ebz", "butqd"},
    {"eddr", "eddrdh", "butqd"},
    {"exm1", "exb1", "ezj1", "ebh1", "edh1", "edwmc1", "edz1", "butqd"},
};

// Selects the item reading `text`; a text the box does not list leaves it without selection.
void selectText(QComboBox* box, const QString& text)
{
    // findText gives -1 when nothing matches, and setting -1 makes currentText() empty, which is
    // what readFields() and entryFields() then report.
    box->setCurrentIndex(box->findText(text));
}

QString yn(bool b) { return b ? QStringLiteral("Y") : QStringLiteral("N"); }

} // namespace

CheckInWindow::CheckInWindow(const CheckInContext& ctx, const CheckInRequest& request,
                             const DeskServices& services, const QList<ArrivalRoom>& arrival,
                             const QList<BookingRow>& booking, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_request(request), m_arrival(arrival), m_booking(booking), m_services(services)
{
    setObjectName(QStringLiteral("Tfskrz"));
    setWindowTitle(request.caption);
    setModal(true);
    build();
    fillChoices();
    start();
    // Taken last, because start() hides and moves buttons in modify mode and the size hint depends
    // on the controls that remain visible.
    setFixedSize(sizeHint());
}

CheckInWindow::~CheckInWindow() = default;

// Creates the controls and connects them. The object names are working parts: findChild, the Enter
// chains and the focus name of an Outcome look controls up by them, and most lookups use the
// result without a null test. A renamed control must therefore be renamed in every place that asks
// for it.
void CheckInWindow::build()
{
    auto edit = [this](const char* name, QWidget* parent) {
        auto* e = new QLineEdit(parent);
        e->setObjectName(QLatin1String(name));
        return e;
    };
    auto combo = [](const char* name, const QStringList& items, QWidget* parent) {
        auto* c = new QComboBox(parent);
        c->setObjectName(QLatin1String(name));
        c->addItems(items);
        return c;
    };
    auto button = [](const char* name, const QString& caption, QWidget* parent) {
        auto* b = new QPushButton(caption, parent);
        b->setObjectName(QLatin1String(name));
        // Keeps Enter from pressing a button, since eventFilter() uses Enter to move the focus
        // along the chains.
        b->setAutoDefault(false);
        return b;
    };
    auto hiddenLabel = [this](const char* name, const QString& text) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QLatin1String(name));
        l->hide();
        return l;
    };
    // The pattern also accepts an empty text. The validator has a second effect: eventFilter()
    // treats a field with a validator as not taking free text, so the characters + / - * act as
    // commands there.
    const auto digitsOnly = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), this);

    hiddenLabel("khxh", QString());
    // "*" means that no payer stands behind the stay. guestTypeChanged() and showFields() put the
    // same mark into m_payerCode and m_payerName, and the tests for a payer compare with it.
    hiddenLabel("hybh", QStringLiteral("*"));
    hiddenLabel("hyxm", QStringLiteral("*"));
    hiddenLabel("LblCtbh", m_request.room);
    hiddenLabel("LblCtmc", m_request.shownName);
    hiddenLabel("LblCtlxbh", m_request.typeCode);
    hiddenLabel("LblCtlxmc", QString());

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl1"));

    // ---- 宾客开房信息 ----
    auto* roomsPage = new QWidget;
    roomsPage->setObjectName(QStringLiteral("TabSheet1"));
    auto* fields = new QGridLayout;
    // A field position takes two grid columns, the caption in col * 2 and the control next to it.
    // Position 2 thus uses columns 4 and 5, which is why time1, placed by hand beside date1, goes
    // to column 6. The span widens only the control: from position 0 a span of 5 covers columns 1
    // to 5.
    auto place = [&](int row, int col, const QString& label, QWidget* w, int span = 1) {
        fields->addWidget(new QLabel(label, roomsPage), row, col * 2);
        fields->addWidget(w, row, col * 2 + 1, 1, span);
    };
    auto* ebh = edit("ebh", roomsPage);
    ebh->setEnabled(false);
    place(0, 0, QStringLiteral("账单编号"), ebh);
    m_type = combo("elx", {kWalkIn, kMember, kUnit}, roomsPage);
    place(0, 1, QStringLiteral("宾客类型"), m_type);
    place(0, 2, QStringLiteral("宾客来源"), combo("ely", {}, roomsPage));
    auto* eyj = edit("eyj", roomsPage);
    limitToAmount(eyj, AmountSign::PlusOnly, 0);
    place(1, 0, QStringLiteral("预收押金"), eyj);
    place(1, 1, QStringLiteral("收款方式"), combo("efkfs", {}, roomsPage));
    place(1, 2, QStringLiteral("付款单号"), edit("efkdh", roomsPage));
    auto* eydbh = edit("eydbh", roomsPage);
    eydbh->setValidator(digitsOnly);
    eydbh->setReadOnly(true);
    place(2, 0, QStringLiteral("预定编号"), eydbh);
    auto* ers = edit("ers", roomsPage);
    ers->setValidator(digitsOnly);
    place(2, 1, QStringLiteral("入住人数"), ers);
    place(2, 2, QStringLiteral("营销经理"), combo("exsyg", {}, roomsPage));
    place(3, 0, QStringLiteral("留言提醒"), edit("etx", roomsPage), 3);
    auto* date1 = new QDateEdit(roomsPage);
    date1->setObjectName(QStringLiteral("date1"));
    date1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    date1->setCalendarPopup(true);
    auto* time1 = new QTimeEdit(roomsPage);
    time1->setObjectName(QStringLiteral("time1"));
    time1->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    place(3, 2, QStringLiteral("提醒时间"), date1);
    fields->addWidget(time1, 3, 6);
    place(4, 0, QStringLiteral("备注信息"), edit("ebz", roomsPage), 5);

    auto* roomButtons = new QHBoxLayout;
    auto* buttj = button("buttj", QStringLiteral("添加房间 [+]"), roomsPage);
    auto* butxg = button("butxg", QStringLiteral("修改房价 [/]"), roomsPage);
    auto* butdel = button("butdel", QStringLiteral("删除房间 [-]"), roomsPage);
    auto* btuzzmk = button("btuzzmk", QStringLiteral("制作门卡 [*]"), roomsPage);
    roomButtons->addWidget(buttj);
    roomButtons->addWidget(butxg);
    roomButtons->addWidget(butdel);
    roomButtons->addWidget(btuzzmk);
    roomButtons->addStretch();
    // The headers must stay in the order in which reloadRooms() fills its twelve cells; nothing
    // else ties the two together.
    m_roomGrid = makeListGrid(roomsPage, QStringLiteral("cxGridDBTableView2"),
                          {QStringLiteral("房间号"), QStringLiteral("房型"), QStringLiteral("开房方式"),
                           QStringLiteral("预设房价"), QStringLiteral("折扣比例"), QStringLiteral("折扣房价"),
                           QStringLiteral("计费方式"), QStringLiteral("预住天数"), QStringLiteral("加床"),
                           QStringLiteral("保密房"), QStringLiteral("允许拼房"), QStringLiteral("含早餐")},
                          true);
    m_roomGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    auto* roomsLayout = new QVBoxLayout(roomsPage);
    roomsLayout->addLayout(fields);
    roomsLayout->addLayout(roomButtons);
    roomsLayout->addWidget(m_roomGrid);
    m_pages->addTab(roomsPage, QStringLiteral("宾客开房信息"));

    // ---- 入住宾客信息 ----
    auto* guestsPage = new QWidget;
    guestsPage->setObjectName(QStringLiteral("TabSheet2"));
    auto* entry = new QGridLayout;
    auto put = [&](int row, int col, const QString& label, QWidget* w, int span = 1) {
        entry->addWidget(new QLabel(label, guestsPage), row, col * 2);
        entry->addWidget(w, row, col * 2 + 1, 1, span);
    };
    auto* nameRow = new QHBoxLayout;
    auto* exm1 = edit("exm1", guestsPage);
    auto* history = button("Button2", QStringLiteral("***"), guestsPage);
    history->setFixedWidth(36);
    nameRow->addWidget(exm1);
    nameRow->addWidget(history);
    entry->addWidget(new QLabel(QStringLiteral("宾客姓名"), guestsPage), 0, 0);
    entry->addLayout(nameRow, 0, 1);
    put(0, 1, QStringLiteral("性别"), combo("exb1", kSexes, guestsPage));
    put(1, 0, QStringLiteral("证件类型"), combo("ezj1", {}, guestsPage));
    put(1, 1, QStringLiteral("证件编号"), edit("ebh1", guestsPage));
    put(2, 0, QStringLiteral("联系电话"), edit("edh1", guestsPage));
    put(2, 1, QStringLiteral("单位名称"), edit("edwmc1", guestsPage));
    put(3, 0, QStringLiteral("联系地址"), edit("edz1", guestsPage), 3);
    m_photo = new QLabel(guestsPage);
    m_photo->setObjectName(QStringLiteral("Image1"));
    m_photo->setFixedSize(102, 126);
    m_photo->setFrameShape(QFrame::Box);
    m_photo->setAlignment(Qt::AlignCenter);
    // A QLabel has no click signal, so the filter turns a mouse press on the photo into
    // choosePhoto().
    m_photo->installEventFilter(this);
    entry->addWidget(m_photo, 0, 4, 4, 1);
    // Holds the path of the photo to store with the guest. It is separate from the picture shown:
    // a picture can be on display while this path is empty, and then no photo bytes are passed on.
    m_photoFile = edit("ezp", guestsPage);
    m_photoFile->hide();

    auto* readers = new QHBoxLayout;
    const QList<std::pair<const char*, QString>> readerButtons{
        {"TransparentButton1", QStringLiteral("一代身份证(无仿伪)")},
        {"TransparentButton2", QStringLiteral("一代身份证(带防伪)")},
        {"TransparentButton3", QStringLiteral("二代身份证(清华紫光)")},
        {"TransparentButton4", QStringLiteral("二代身份证(其它)")}};
    for (int i = 0; i < readerButtons.size(); ++i) {
        auto* b = button(readerButtons.at(i).first, readerButtons.at(i).second, guestsPage);
        // The captions' order fixes the numbers 1 to 4 that readIdentityCard() expects: 1 to 3
        // choose a kind of scan, 4 is the card reader.
        connect(b, &QPushButton::clicked, this, [this, i] { readIdentityCard(i + 1); });
        readers->addWidget(b);
    }
    auto* status = new QLabel(guestsPage);   // the reader's status line
    status->setObjectName(QStringLiteral("sta1"));
    readers->addWidget(status);
    auto* guestButtons = new QHBoxLayout;
    auto* buttj1 = button("buttj1", QStringLiteral("添加 [+]"), guestsPage);
    auto* butbc = button("butbc", QStringLiteral("修改 [/]"), guestsPage);
    // Disabled until a guest row is clicked; from then on butbc and buttj1 are switched in
    // opposite directions, so the entry either adds a guest or changes one.
    butbc->setEnabled(false);
    auto* butdel1 = button("butdel1", QStringLiteral("删除 [-]"), guestsPage);
    auto* btuzzmk1 = button("btuzzmk1", QStringLiteral("置为主客 [*]"), guestsPage);
    for (auto* b : {buttj1, butbc, butdel1, btuzzmk1}) guestButtons->addWidget(b);
    guestButtons->addStretch();
    m_guestGrid = makeListGrid(guestsPage, QStringLiteral("cxGridDBTableView1"),
                           {QStringLiteral("宾客姓名"), QStringLiteral("性别"), QStringLiteral("证件类型"),
                            QStringLiteral("证件编号"), QStringLiteral("联系电话"), QStringLiteral("单位名称"),
                            QStringLiteral("联系地址")},
                           true);
    auto* guestsLayout = new QVBoxLayout(guestsPage);
    guestsLayout->addLayout(entry);
    guestsLayout->addLayout(readers);
    guestsLayout->addLayout(guestButtons);
    guestsLayout->addWidget(m_guestGrid);
    m_pages->addTab(guestsPage, QStringLiteral("入住宾客信息"));

    // ---- the main guest: filled by the program only ----
    auto* mainPanel = new QWidget(this);
    mainPanel->setObjectName(QStringLiteral("Panel12"));
    auto* mainLayout = new QHBoxLayout(mainPanel);
    for (const char* n : {"exm", "ezjbh", "edh", "edwmc", "edz"}) mainLayout->addWidget(edit(n, mainPanel));
    mainLayout->addWidget(combo("exb", kSexes, mainPanel));
    mainLayout->addWidget(combo("ezj", {}, mainPanel));
    mainLayout->addWidget(button("Button1", QStringLiteral("***"), mainPanel));
    // The panel stays hidden, but its fields are what readFields() sends as the main guest, so
    // they must exist and be kept filled.
    mainPanel->hide();

    // ---- below the pages ----
    auto* bottom = new QHBoxLayout;
    auto* agent = new QCheckBox(QStringLiteral("代定人"), this);
    agent->setObjectName(QStringLiteral("check_ddf"));
    bottom->addWidget(agent);
    bottom->addWidget(edit("eddr", this));
    bottom->addWidget(new QLabel(QStringLiteral("联系电话"), this));
    bottom->addWidget(edit("eddrdh", this));
    auto* print = new QCheckBox(QStringLiteral("打印开房信息"), this);
    print->setObjectName(QStringLiteral("Checkprint"));
    // remembered across check-ins
    const IniFile printIni(appPath(QStringLiteral("kfprt.ini")));
    // Only the exact text "Y" ticks the box. The signal below is clicked, not toggled, so a
    // programmatic setChecked() does not write the file.
    print->setChecked(printIni.readString(QStringLiteral("prt"), QStringLiteral("info")) == u"Y");
    connect(print, &QCheckBox::clicked, this, [](bool on) {
        IniFile(appPath(QStringLiteral("kfprt.ini")))
            .writeString(QStringLiteral("prt"), QStringLiteral("info"), on ? QStringLiteral("Y") : QStringLiteral("N"));
    });
    connect(agent, &QCheckBox::clicked, this, [this] { findChild<QLineEdit*>(QStringLiteral("eddr"))->setFocus(); });
    bottom->addWidget(print);
    bottom->addStretch();
    auto* butqd = button("butqd", QStringLiteral("确定 [F9]"), this);
    auto* butqx = button("butqx", QStringLiteral("取消 [Esc]"), this);
    bottom->addWidget(butqd);
    bottom->addWidget(butqx);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pages);
    layout->addWidget(mainPanel);
    layout->addLayout(bottom);

    // main guest → guest entry
    auto mirror = [this](const char* from, const char* to) {
        // The copy runs one way only: text typed in the guest entry does not reach the main guest.
        // textChanged also fires for setText(), so filling the main guest overwrites the entry,
        // but it stays silent when the text is unchanged. The lambda keeps the bare name pointer,
        // which holds because the names are string literals.
        connect(findChild<QLineEdit*>(QLatin1String(from)), &QLineEdit::textChanged, this,
                [this, to](const QString& t) { findChild<QLineEdit*>(QLatin1String(to))->setText(t); });
    };
    mirror("exm", "exm1");
    mirror("ezjbh", "ebh1");
    mirror("edh", "edh1");
    mirror("edwmc", "edwmc1");
    mirror("edz", "edz1");
    connect(findChild<QComboBox*>(QStringLiteral("exb")), &QComboBox::currentTextChanged, this,
            [this](const QString& t) { selectText(findChild<QComboBox*>(QStringLiteral("exb1")), t); });
    connect(findChild<QComboBox*>(QStringLiteral("ezj")), &QComboBox::currentIndexChanged, this,
            [this](int i) { findChild<QComboBox*>(QStringLiteral("ezj1"))->setCurrentIndex(i); });

    connect(buttj, &QPushButton::clicked, this, &CheckInWindow::addRooms);
    connect(butxg, &QPushButton::clicked, this, &CheckInWindow::changeRoom);
    connect(butdel, &QPushButton::clicked, this, &CheckInWindow::deleteRoom);
    connect(buttj1, &QPushButton::clicked, this, &CheckInWindow::addGuest);
    connect(butbc, &QPushButton::clicked, this, &CheckInWindow::modifyGuest);
    connect(butdel1, &QPushButton::clicked, this, &CheckInWindow::deleteGuest);
    connect(btuzzmk1, &QPushButton::clicked, this, &CheckInWindow::setMainGuest);
    connect(history, &QPushButton::clicked, this, [this] { pickFromHistory(false); });
    connect(findChild<QPushButton*>(QStringLiteral("Button1")), &QPushButton::clicked, this,
            [this] { pickFromHistory(true); });
    connect(butqd, &QPushButton::clicked, this, &CheckInWindow::commit);
    connect(butqx, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_guestGrid, &QTableView::clicked, this, [this](const QModelIndex& i) { guestRowClicked(i.row()); });
    connect(m_roomGrid, &QTableView::doubleClicked, this, [this] { changeRoom(); });
    connect(btuzzmk, &QPushButton::clicked, this, &CheckInWindow::makeDoorCard);
    connect(m_roomGrid, &QWidget::customContextMenuRequested, this,
            [this, buttj, butxg, butdel, btuzzmk](const QPoint& p) {
        QMenu menu(this);
        menu.addAction(QStringLiteral("添加房间"), this, &CheckInWindow::addRooms)->setEnabled(buttj->isEnabled());
        menu.addAction(QStringLiteral("修改房间"), this, &CheckInWindow::changeRoom)->setEnabled(butxg->isEnabled());
        // Modify mode hides this button without disabling it, so the hidden state is tested as
        // well.
        menu.addAction(QStringLiteral("删除房间"), this, &CheckInWindow::deleteRoom)
            ->setEnabled(butdel->isEnabled() && !butdel->isHidden());
        menu.addAction(QStringLiteral("制作门卡"), this, &CheckInWindow::makeDoorCard)
            ->setEnabled(btuzzmk->isEnabled());
        menu.exec(m_roomGrid->viewport()->mapToGlobal(p));
    });
    connect(m_pages, &QTabWidget::currentChanged, this, [this](int page) {
        if (page == 1) findChild<QLineEdit*>(QStringLiteral("exm1"))->setFocus();
    });
    // activated fires for the operator's choice only, so start() and showFields() can set the type
    // without opening the payer dialog. It also fires when the same type is chosen again, which
    // lets another payer be picked.
    connect(m_type, &QComboBox::activated, this, &CheckInWindow::guestTypeChanged);

    // Enter moves along; the form sees keys before its controls.
    for (const QStringList& chain : kEnterChains)
        for (const QString& name : chain)
            if (QWidget* w = findChild<QWidget*>(name)) w->installEventFilter(this);
    // This second pass reaches the controls outside the chains too, so F9, Esc and the command
    // keys work from them. A control met twice is still filtered once per event, since Qt moves a
    // repeated filter instead of adding it. It must stay at the end of build(), as findChildren
    // sees only what exists by then.
    for (QWidget* w : findChildren<QWidget*>())
        if (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QTableView*>(w)
            || qobject_cast<QAbstractButton*>(w) || qobject_cast<QDateTimeEdit*>(w))
            w->installEventFilter(this);
}

// A failed read leaves the remaining boxes empty and the window still opens; start() therefore
// tests the count before selecting an entry.
void CheckInWindow::fillChoices()
{
    runGuarded([this] {
        const RegistrationChoices c = registrationChoices(m_ctx.db);
        findChild<QComboBox*>(QStringLiteral("ely"))->addItems(c.sources);
        // both ID-type boxes offer the one list, so the main guest's choice
        // carries over to the guest entry by its position
        findChild<QComboBox*>(QStringLiteral("ezj"))->addItems(c.idTypes);
        findChild<QComboBox*>(QStringLiteral("ezj1"))->addItems(c.idTypes);
        findChild<QComboBox*>(QStringLiteral("efkfs"))->addItems(c.paymentMethods);
        auto* staff = findChild<QComboBox*>(QStringLiteral("exsyg"));
        // Kept in the order of the box's items, because readFields() uses the selected index to
        // find the employee's code.
        m_staff = c.staff;
        for (const StaffMember& s : c.staff) staff->addItem(s.name);
        // Adding items to an empty box selects the first one, so the selection is taken back; no
        // employee is stored unless one is chosen.
        staff->setCurrentIndex(-1);
    });
}

// Brings the window to its first state. Defaults are set first, so that a loaded stay or a booking
// can overwrite them, and the grids are read last, when the registration number is known.
void CheckInWindow::start()
{
    // The reminder is proposed for noon of the next day: a check-in on 10 May offers 11 May,
    // 12:00:00.
    findChild<QDateEdit*>(QStringLiteral("date1"))->setDate(Clock::today().addDays(1));
    findChild<QTimeEdit*>(QStringLiteral("time1"))->setTime(QTime(12, 0, 0));
    for (const char* n : {"elx", "ezj", "exb", "ely", "efkfs", "ezj1", "exb1"}) {
        auto* box = findChild<QComboBox*>(QLatin1String(n));
        // exsyg is missing from this list on purpose of its -1 selection, which means that no
        // employee is chosen.
        if (box->count() > 0) box->setCurrentIndex(0);
    }

    const bool modify = m_request.mode == CheckInMode::Modify;
    runGuarded([&] {
        // Runs before either mode writes anything, so rows left by a former window do not mix with
        // this registration's.
        clearWorkRows(m_ctx);
        if (!modify) {
            m_registrationNo = newRegistrationNumber(m_ctx);
            const StartedRegistration started = startNewRegistration(
                m_ctx, m_registrationNo, BoardRoom{m_request.room, m_request.shownName, m_request.typeCode},
                m_arrival);
            findChild<QLabel*>(QStringLiteral("LblCtlxmc"))->setText(started.typeName);
            findChild<QLineEdit*>(QStringLiteral("eyj"))->setText(started.deposit.toString());
            if (!m_booking.isEmpty()) {
                // the booked guest's arrival starts from the booking's guest,
                // in the entry too: 确定 registers the guest once the ID is typed
                const RegistrationFields f = fieldsFromBooking(m_booking, m_arrival);
                setMainFields(f.mainGuest);
                setEntryFields(f.mainGuest);
                findChild<QLineEdit*>(QStringLiteral("ebz"))->setText(f.remark);
                // the booking the stays are linked to, as they will be stored
                findChild<QLineEdit*>(QStringLiteral("eydbh"))->setText(m_booking.first().reservation);
            }
        } else {
            // the room of the stay, its registration's guests and fields
            auto* butxg = findChild<QPushButton*>(QStringLiteral("butxg"));
            auto* buttj = findChild<QPushButton*>(QStringLiteral("buttj"));
            butxg->parentWidget()->layout()->removeWidget(butxg);
            // Item 1 of the page's layout is the button row, because build() adds the fields
            // first, then the buttons, then the grid. Another order there would make this cast
            // wrong. The move puts the change button at the front of the row, ahead of the hidden
            // add button.
            static_cast<QHBoxLayout*>(buttj->parentWidget()->layout()->itemAt(1)->layout())->insertWidget(0, butxg);
            buttj->hide();
            findChild<QPushButton*>(QStringLiteral("butdel"))->hide();
            const LoadedStay loaded = loadForModify(m_ctx, m_request.room);
            // When no stay is found, the registration number and m_modifiedStay remain empty.
            // commit() closes the window on a refusal in that state, and done() skips clearing by
            // registration number.
            if (loaded.found) {
                m_registrationNo = loaded.fields.registrationNo;
                m_modifiedStay = loaded.stayKey;
                showFields(loaded.fields);
            }
        }
    });
    findChild<QLabel*>(QStringLiteral("khxh"))->setText(m_registrationNo);
    // Outside the guarded block, so both grids are filled even when the start failed part of the
    // way.
    reloadRooms();
    reloadGuests();
    findChild<QLineEdit*>(QStringLiteral("ers"))->setFocus();
}

// Puts a stored registration into the controls for a modify. It runs after the defaults of
// start(), so whatever it leaves alone keeps its default.
void CheckInWindow::showFields(const RegistrationFields& f)
{
    auto text = [this](const char* n, const QString& v) { findChild<QLineEdit*>(QLatin1String(n))->setText(v); };
    auto pick = [this](const char* n, const QString& v) { selectText(findChild<QComboBox*>(QLatin1String(n)), v); };
    text("ers", f.guestCount);
    text("ebh", f.billNumber);
    // This changes the index without emitting activated, so guestTypeChanged() does not run and
    // the stored payer, set further down, is not reset.
    pick("elx", f.guestType);
    m_guestType = m_type->currentIndex();
    pick("ely", f.source);
    pick("exsyg", f.staffName);
    pick("efkfs", f.paymentMethod);
    // The mirror connections carry these values into the guest entry as well.
    setMainFields(f.mainGuest);
    text("eydbh", f.reservationNo.trimmed());
    findChild<QCheckBox*>(QStringLiteral("check_ddf"))->setChecked(f.agentBooked);
    text("eddr", f.agentName);
    text("eddrdh", f.agentPhone);
    text("eyj", f.deposit);
    // the deposit moves only with the money taken, through the deposit window
    findChild<QLineEdit*>(QStringLiteral("eyj"))->setReadOnly(true);
    text("efkdh", f.voucherNo);
    text("etx", f.reminderText);
    text("ebz", f.remark);
    // An invalid stored date or time leaves the default of tomorrow at noon in its control.
    if (f.reminderDate.isValid()) findChild<QDateEdit*>(QStringLiteral("date1"))->setDate(f.reminderDate);
    if (f.reminderTime.isValid()) findChild<QTimeEdit*>(QStringLiteral("time1"))->setTime(f.reminderTime);
    // An empty stored payer becomes "*", the mark the other methods test for.
    m_payerCode = f.payerCode.isEmpty() ? QStringLiteral("*") : f.payerCode;
    m_payerName = f.payerName.isEmpty() ? QStringLiteral("*") : f.payerName;
    findChild<QLabel*>(QStringLiteral("hybh"))->setText(m_payerCode);
    findChild<QLabel*>(QStringLiteral("hyxm"))->setText(m_payerName);
}

// Takes one snapshot of the controls and members for the commit and the receipt. The main guest
// comes from the hidden panel, not from the guest entry, so text merely typed into the entry is
// not part of it.
RegistrationFields CheckInWindow::readFields() const
{
    auto text = [this](const char* n) { return findChild<QLineEdit*>(QLatin1String(n))->text(); };
    auto box = [this](const char* n) { return findChild<QComboBox*>(QLatin1String(n))->currentText(); };
    RegistrationFields f;
    f.registrationNo = m_registrationNo;
    f.billNumber = text("ebh");
    f.guestType = box("elx");
    f.payerCode = m_payerCode;
    f.payerName = m_payerName;
    f.source = box("ely");
    f.deposit = text("eyj");
    f.paymentMethod = box("efkfs");
    f.voucherNo = text("efkdh");
    // a booked arrival links each booked room to its own reservation; the
    // number shown is not written to the rooms added besides them
    const bool bookedArrival = m_request.mode != CheckInMode::Modify && !m_booking.isEmpty();
    // The field is read-only, so a new check-in without a booking sends an empty text here as
    // well, and a modify sends back the number that was loaded.
    f.reservationNo = bookedArrival ? QString() : text("eydbh");
    f.guestCount = text("ers");
    const int staff = findChild<QComboBox*>(QStringLiteral("exsyg"))->currentIndex();
    // With no employee selected the index is -1 and both code and name stay empty. The upper bound
    // keeps the box and m_staff from being read out of step.
    if (staff >= 0 && staff < m_staff.size()) {
        f.staffCode = m_staff.at(staff).code;
        f.staffName = m_staff.at(staff).name;
    }
    f.reminderText = text("etx");
    f.reminderDate = findChild<QDateEdit*>(QStringLiteral("date1"))->date();
    f.reminderTime = findChild<QTimeEdit*>(QStringLiteral("time1"))->time();
    f.remark = text("ebz");
    f.agentBooked = findChild<QCheckBox*>(QStringLiteral("check_ddf"))->isChecked();
    f.agentName = text("eddr");
    f.agentPhone = text("eddrdh");
    f.mainGuest = GuestEntry{text("exm"), box("exb"), box("ezj"), text("ezjbh"), text("edh"), text("edwmc"),
                             text("edz")};
    f.arrival = m_arrival;
    return f;
}

// Reads the room rows back from the database after each change. m_rooms and the grid are filled
// from one list in one order, which is what lets changeRoom(), deleteRoom() and makeDoorCard() use
// a grid row as an index into m_rooms. If the read fails, both keep their former content and still
// agree.
void CheckInWindow::reloadRooms()
{
    runGuarded([this] {
        m_rooms = loadRooms(m_ctx.db, m_registrationNo);
        QList<QStringList> rows;
        for (const RoomRow& r : m_rooms)
            rows << QStringList{r.room,
                                r.typeName,
                                r.chargeModeName,
                                r.listPrice.toString(),
                                r.rate,
                                r.price.toString(),
                                r.planName,
                                QString::number(r.days),
                                yn(r.extraBed),
                                yn(r.confidential),
                                yn(r.sharing),
                                yn(r.breakfast)};
        fillGrid(m_roomGrid, rows);
    });
}

// Keeps m_guests and the guest grid in the same order, as reloadRooms() does for rooms; the guest
// methods use the grid row as an index into m_guests.
void CheckInWindow::reloadGuests()
{
    runGuarded([this] {
        m_guests = loadGuests(m_ctx.db, m_registrationNo);
        QList<QStringList> rows;
        for (const GuestRow& g : m_guests) {
            const GuestEntry& e = g.entry;
            rows << QStringList{e.name, e.sex, e.idType, e.idNumber, e.phone, e.company, e.address};
        }
        fillGrid(m_guestGrid, rows);
    });
}

// Takes the total from the work rows and replaces whatever the operator had typed as the deposit.
// The focus then goes to the field so that the amount can be adjusted.
void CheckInWindow::refreshDeposit()
{
    runGuarded([this] {
        findChild<QLineEdit*>(QStringLiteral("eyj"))->setText(depositTotal(m_ctx.db, m_registrationNo).toString());
    });
    findChild<QLineEdit*>(QStringLiteral("eyj"))->setFocus();
}

// ---- rooms ----

void CheckInWindow::applyTerms(const PriceTerms& terms)
{
    runGuarded([&] { applyPrices(m_ctx, m_registrationNo, terms); });
    reloadRooms();
}

// Settles who pays after the operator chose a type, where index 0 is a walk-in, 1 a member and 2 a
// unit, in the order build() gives the box. The payer is reset first and set again only by a
// completed pick, so a member's code cannot remain behind a unit's stay.
void CheckInWindow::guestTypeChanged(int index)
{
    // Read before the reset below, because the branch for an abandoned pick must know whether a
    // payer's prices stood.
    const bool hadPayer = m_payerCode != u"*";
    m_payerCode = QStringLiteral("*");
    m_payerName = QStringLiteral("*");
    // Stays empty when the prices of the rooms are to remain as they are.
    std::optional<PriceTerms> terms;
    if (index == 0) {
        // walk-in again: list prices, and no member or unit behind the stay
        terms = walkInTerms();
    } else {
        PayerPickDialog pick(m_ctx.db, index == 1 ? PayerPickDialog::Page::Member : PayerPickDialog::Page::Unit,
                             this);
        pick.exec();
        const PayerPickDialog::Pick p = pick.pick();
        // A pick counts only when its result fits the chosen type: 2 with a member, 1 with a unit.
        // Any other pair, such as a closed dialog, falls through to the walk-in branch.
        if (p.result == 2 && index == 1) {
            m_payerCode = p.code;
            m_payerName = p.name;
            if (p.guest) setEntryFields(*p.guest);
            runGuarded([&] { terms = memberTerms(m_ctx.db, p.code, p.name); });
        } else if (p.result == 1 && index == 2) {
            m_payerCode = p.code;
            m_payerName = p.name;
            runGuarded([&] { terms = unitTerms(m_ctx.db, p.code, p.name); });
        } else {
            // nothing picked: the stay stays a walk-in's, at the prices it had
            // unless a member's or unit's prices stood
            QSignalBlocker block(m_type);
            m_type->setCurrentIndex(0);
            // Going from a member to an abandoned unit pick sets walk-in terms, since hadPayer is
            // true. Going from a walk-in to an abandoned pick leaves terms empty and the rooms
            // keep their prices.
            if (hadPayer) terms = walkInTerms();
        }
    }
    m_guestType = m_type->currentIndex();
    findChild<QLabel*>(QStringLiteral("hybh"))->setText(m_payerCode);
    findChild<QLabel*>(QStringLiteral("hyxm"))->setText(m_payerName);
    if (terms) applyTerms(*terms);
}

void CheckInWindow::addRooms()
{
    // Walk-in terms are the fallback: they stay when the type has no payer yet, and also when
    // reading the payer's terms fails, as the assignment is then not reached.
    PriceTerms terms = walkInTerms();
    runGuarded([&] {
        if (m_type->currentIndex() == 2 && m_payerCode != u"*") terms = unitTerms(m_ctx.db, m_payerCode, m_payerName);
        else if (m_type->currentIndex() == 1 && m_payerCode != u"*")
            terms = memberTerms(m_ctx.db, m_payerCode, m_payerName);
    });
    AddRoomsDialog dialog(m_ctx, AddRoomsDialog::Mode::Add, m_registrationNo, terms, this);
    dialog.exec();
    // The result of exec() is not looked at; after a cancel the same rows are simply read again.
    reloadRooms();
    refreshDeposit();
}

// Opens the add-rooms dialog in change mode for the selected room; a double click on the grid, the
// button, the menu and the / key all lead here.
void CheckInWindow::changeRoom()
{
    const int row = currentRow(m_roomGrid);
    if (m_rooms.isEmpty() || row < 0 || row >= m_rooms.size()) return;
    PriceTerms terms = walkInTerms();
    AddRoomsDialog dialog(m_ctx, AddRoomsDialog::Mode::Change, m_registrationNo, terms, this);
    // Must come before exec(), and the row is read from m_rooms before reloadRooms() replaces that
    // list.
    dialog.presetFrom(m_rooms.at(row));
    dialog.exec();
    reloadRooms();
    if (m_request.mode == CheckInMode::Modify) return;   // a modify's deposit changes only through the deposit window
    refreshDeposit();
}

void CheckInWindow::deleteRoom()
{
    const int row = currentRow(m_roomGrid);
    if (m_rooms.isEmpty() || row < 0 || row >= m_rooms.size()) return;
    // The row is addressed by its key, not by its grid position. The namespace is needed because
    // the bare name would mean this method.
    runGuarded([&] { checkin::deleteRoom(m_ctx.db, m_rooms.at(row).key); });
    reloadRooms();
    if (m_request.mode != CheckInMode::Modify) refreshDeposit();
}

// ---- guests ----

GuestEntry CheckInWindow::entryFields() const
{
    auto text = [this](const char* n) { return findChild<QLineEdit*>(QLatin1String(n))->text(); };
    auto box = [this](const char* n) { return findChild<QComboBox*>(QLatin1String(n))->currentText(); };
    return GuestEntry{text("exm1"), box("exb1"), box("ezj1"), text("ebh1"), text("edh1"), text("edwmc1"),
                      text("edz1")};
}

void CheckInWindow::setEntryFields(const GuestEntry& e, bool withIdentity)
{
    auto text = [this](const char* n, const QString& v) { findChild<QLineEdit*>(QLatin1String(n))->setText(v); };
    text("exm1", e.name);
    selectText(findChild<QComboBox*>(QStringLiteral("exb1")), e.sex);
    selectText(findChild<QComboBox*>(QStringLiteral("ezj1")), e.idType);
    // With withIdentity false, the ID number already in the entry stays while everything else is
    // replaced.
    if (withIdentity) text("ebh1", e.idNumber);
    text("edh1", e.phone);
    text("edwmc1", e.company);
    text("edz1", e.address);
}

// Fills the hidden main guest. Each text that changes is also copied to the guest entry by the
// mirror connections, so a caller that wants an empty entry must clear it afterwards.
void CheckInWindow::setMainFields(const GuestEntry& e)
{
    auto text = [this](const char* n, const QString& v) { findChild<QLineEdit*>(QLatin1String(n))->setText(v); };
    text("exm", e.name);
    selectText(findChild<QComboBox*>(QStringLiteral("exb")), e.sex);
    selectText(findChild<QComboBox*>(QStringLiteral("ezj")), e.idType);
    text("ezjbh", e.idNumber);
    text("edh", e.phone);
    text("edwmc", e.company);
    text("edz", e.address);
}

// The sex and ID type boxes keep their selection, so the next guest starts from the values last
// used.
void CheckInWindow::clearEntryFields()
{
    for (const char* n : {"exm1", "ebh1", "edh1", "edwmc1", "edz1"}) findChild<QLineEdit*>(QLatin1String(n))->clear();
    // the next guest never inherits this one's photo
    m_photoFile->clear();
    m_photo->clear();
    findChild<QLineEdit*>(QStringLiteral("exm1"))->setFocus();
}

namespace {
// A blank path and a file that cannot be opened both give an empty array, so a caller cannot tell
// a missing file from a guest without a photo.
QByteArray photoBytes(const QString& file)
{
    if (file.trimmed().isEmpty()) return {};
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

// Writes the entry as a guest row of this registration and prepares the entry for the next guest.
// commit() uses it too, for a booked guest who is still only in the entry.
void CheckInWindow::addGuest()
{
    const GuestEntry e = entryFields();
    GuestAdded added;
    if (!runGuarded([&] { added = checkin::addGuest(m_ctx, m_registrationNo, e, photoBytes(m_photoFile->text())); }))
        return;
    // A refusal returns before the entry is cleared, so the operator can correct what was typed.
    if (!added.outcome.ok) {
        showOutcome(added.outcome);
        return;
    }
    reloadGuests();
    clearEntryFields();
    if (added.becameMain) {
        // The new main guest is looked up by key in the list just reloaded, so reloadGuests() has
        // to run before this.
        for (int i = 0; i < m_guests.size(); ++i)
            if (m_guests.at(i).key == added.key) setMainFields(m_guests.at(i).entry);
        // A second clearing is needed, because setMainFields() has copied the main guest back into
        // the entry.
        clearEntryFields();
    }
    // The guest is already stored at this point; the warning informs and does not undo anything.
    // With two matches, A and B, it names them as A、B.
    if (!added.blacklistedAs.isEmpty())
        showWarning(QStringLiteral("证件号码与黑名单宾客【%1】相同，请注意！").arg(added.blacklistedAs.join(u'、')));
}

// Loads the clicked guest into the entry and switches from adding to changing: 添加 goes off and 修改
// on until a change has been written.
void CheckInWindow::guestRowClicked(int row)
{
    if (row < 0 || row >= m_guests.size()) return;
    setEntryFields(m_guests.at(row).entry);
    findChild<QPushButton*>(QStringLiteral("butbc"))->setEnabled(true);
    findChild<QPushButton*>(QStringLiteral("buttj1"))->setEnabled(false);
}

// Writes the entry over the guest of the grid's current row. The row is bounds-checked, since the
// list may be empty or nothing selected.
void CheckInWindow::modifyGuest()
{
    const int row = currentRow(m_guestGrid);
    if (row < 0 || row >= m_guests.size()) return;
    Outcome o;
    if (!runGuarded([&] {
            o = updateGuest(m_ctx.db, m_guests.at(row).key, entryFields(), photoBytes(m_photoFile->text()));
        }))
        return;
    // The entry and the button states stay as they are after a refusal, so the same change can be
    // corrected and tried again.
    if (!o.ok) {
        showOutcome(o);
        return;
    }
    reloadGuests();
    clearEntryFields();
    findChild<QPushButton*>(QStringLiteral("butbc"))->setEnabled(false);
    findChild<QPushButton*>(QStringLiteral("buttj1"))->setEnabled(true);
}

void CheckInWindow::deleteGuest()
{
    const int row = currentRow(m_guestGrid);
    if (row < 0 || row >= m_guests.size()) return;
    runGuarded([&] { checkin::deleteGuest(m_ctx.db, m_guests.at(row).key); });
    // The list is read again even if the delete failed, so the grid shows what the database holds.
    reloadGuests();
}

void CheckInWindow::setMainGuest()
{
    const int row = currentRow(m_guestGrid);
    if (row < 0 || row >= m_guests.size()) return;
    const GuestRow g = m_guests.at(row);
    // Two places must agree on the main guest: the hidden fields, which readFields() sends with
    // the commit, and the work rows, which are marked by the call below.
    setMainFields(g.entry);
    runGuarded([&] { checkin::setMainGuest(m_ctx.db, m_registrationNo, g.key); });
    reloadGuests();
}

// Takes a former guest into the controls without writing a row; that happens only when the guest
// is added or changed. The argument is true for the main guest's own button.
void CheckInWindow::pickFromHistory(bool mainGuestOnly)
{
    GuestHistoryDialog dialog(m_ctx.db, this);
    if (dialog.exec() != QDialog::Accepted) return;
    const std::optional<GuestRow> g = dialog.chosen();
    if (!g) return;
    // On the rooms page only the main guest is set, and the mirror connections bring the values
    // into the entry by themselves.
    if (mainGuestOnly || m_pages->currentIndex() == 0) {
        setMainFields(g->entry);
        return;
    }
    // While the registration has no guests, the one picked also becomes the main guest. A later
    // pick fills the entry alone and leaves the main guest as it was.
    const bool first = m_guests.isEmpty();
    if (first) setMainFields(g->entry);
    setEntryFields(g->entry);
}

void CheckInWindow::choosePhoto()
{
    QMenu menu(this);
    menu.addAction(QStringLiteral("加载照片"), this, [this] {
        const QString file = QFileDialog::getOpenFileName(this, QString(), QString(),
                                                          QStringLiteral("图片文件(*.bmp *.jpg)"));
        if (file.isEmpty()) return;
        // The path is what addGuest() and modifyGuest() read the photo's bytes from; showPicture()
        // below only displays it.
        m_photoFile->setText(file);
        showPicture(file);
    });
    menu.addAction(QStringLiteral("原始大小"), this, [this] {
        // The flag decides how later pictures are loaded, while setScaledContents() acts on the
        // one already shown, so both are set together.
        m_stretchPhoto = false;
        m_photo->setScaledContents(false);
    });
    menu.addAction(QStringLiteral("拉伸显示"), this, [this] {
        m_stretchPhoto = true;
        m_photo->setScaledContents(true);
    });
    menu.addAction(QStringLiteral("清除照片"), this, [this] { m_photo->clear(); });
    menu.exec(QCursor::pos());
}

// Shows a picture and reports whether it could be decoded. On failure the label keeps its present
// picture. Without a format Qt works out the type itself; naming one limits the attempt to it.
bool CheckInWindow::showPicture(const QString& file, const char* format)
{
    QPixmap p;
    if (!p.load(file, format)) return false;
    // Scaling here ignores the proportions: a 400 by 400 picture is stretched to the label's 102
    // by 126.
    m_photo->setPixmap(m_stretchPhoto ? p.scaled(m_photo->size()) : p);
    return true;
}

// ---- devices ----

void CheckInWindow::setDevices(const CheckInDevices& devices) { m_devices = devices; }

QString CheckInWindow::programFolder() const
{
    return m_devices.programFolder.isEmpty() ? appDir() : m_devices.programFolder;
}

void CheckInWindow::readIdentityCard(int button)
{
    // The system's devices are fetched only when needed and only where setDevices() gave none, so
    // devices handed in take precedence.
    if (!m_devices.reader) m_devices.reader = systemIdCardReader();
    if (!m_devices.scanner) m_devices.scanner = systemIdCardScanner();
    static const ScanKind kinds[] = {ScanKind::FirstGeneration, ScanKind::FirstGenerationSecure,
                                     ScanKind::SecondGeneration};
    // Buttons 1 to 3 map to kinds[0] to kinds[2], so button 2 scans as FirstGenerationSecure.
    // Button 4 is taken by the card reader before the array is indexed, which has only three
    // entries.
    const IdentityRead r = button == 4
                               ? readWithCardReader(*m_devices.reader, programFolder())
                               : readWithScanner(*m_devices.scanner, kinds[button - 1], programFolder(), Clock::now());
    // An unsuccessful read returns before any field is touched.
    if (!r.read) return;
    auto text = [this](const char* n, const QString& v) { findChild<QLineEdit*>(QLatin1String(n))->setText(v); };
    // Both the main guest and the entry are set directly. The mirror alone would not do: if the
    // main guest already holds this number, setText() emits no change and a cleared entry would
    // stay empty.
    text("ezjbh", r.card.number);
    text("ebh1", r.card.number);
    text("exm", r.card.name);
    text("exm1", r.card.name);
    text("edz", r.card.address);
    text("edz1", r.card.address);
    // An empty value is skipped, since selectText() would find no such item and remove the current
    // selection.
    if (!r.card.sex.isEmpty())
        for (const char* n : {"exb", "exb1"}) selectText(findChild<QComboBox*>(QLatin1String(n)), r.card.sex);
    if (r.picture.isEmpty()) return;
    // Such a picture is for viewing only: its path is not put into m_photoFile, so it is not the
    // photo passed on with the guest.
    if (!r.keepPhoto) {
        showPicture(r.picture);   // a photo that did not decode leaves the one shown
        return;
    }
    if (!showPicture(r.picture, "JPG")) {
        showError(QStringLiteral("无法读取照片文件：%1").arg(r.picture));
        return;
    }
    // Reached only after the file was decoded as a JPG, so a picture that cannot be shown does not
    // become the guest's photo path.
    m_photoFile->setText(r.picture);
}

void CheckInWindow::makeDoorCard()
{
    // Needed before the fallback to index 0 below, which requires at least one room.
    if (m_rooms.isEmpty()) return;
    // Without a valid selection the first room is used: row -1 with three rooms gives index 0.
    const int row = currentRow(m_roomGrid);
    // a copy: the wait for the lock program lets other events run
    const RoomRow room = m_rooms.at(row >= 0 && row < m_rooms.size() ? row : 0);
    runGuarded([&] {
        desk::makeDoorCard(m_ctx.db, m_devices.doorLock, programFolder(), room.room, checkInDoorCard(room.days),
                           m_ctx.operatorCode);
    });
}

void CheckInWindow::showEvent(QShowEvent* e)
{
    // the scanner's library starts afresh with each window
    if (m_devices.scanner) m_devices.scanner->release();
    QDialog::showEvent(e);
}

// ---- commit ----

void CheckInWindow::showOutcome(const Outcome& o)
{
    // a control on the guest page is reached by turning to that page
    if (QWidget* w = o.focus.isEmpty() ? nullptr : findChild<QWidget*>(o.focus); w && m_pages->widget(1)->isAncestorOf(w))
        m_pages->setCurrentIndex(1);
    // Comes after the page has been turned, so the message is given with the concerned control's
    // page in front.
    tellOutcome(this, o);
}

// Registers a booked guest still in the entry, takes the snapshot, announces the rooms of a new
// check-in, runs the transaction and then informs the rest of the desk. Each refusal or failure
// returns with the window open, except a modify that has no stay to go on with.
void CheckInWindow::commit()
{
    // One commit at a time, whatever reaches the window while one runs.
    if (m_committing) return;
    const bool modify = m_request.mode == CheckInMode::Modify;
    // the booked guest in the entry is registered as 添加 would, or its
    // refusal (an ID number missing) is told
    if (!modify && !m_booking.isEmpty() && m_guests.isEmpty() && !entryFields().name.trimmed().isEmpty()) {
        addGuest();
        // addGuest() returns nothing, so the list tells the outcome: if it is still empty, the
        // guest was not stored and the commit does not go on.
        if (m_guests.isEmpty()) return;
    }
    // Read after addGuest(), which can set the main guest's fields that this snapshot includes.
    RegistrationFields f = readFields();
    // Other stations learn of the rooms before the commit takes them.
    if (!modify)
        for (const RoomRow& r : m_rooms) m_services.roomLock(r.room);

    CommitResult result;
    // No input reaches the window while its transaction is open.
    setEnabled(false);
    // The disabled window keeps input out through eventFilter(), and this flag stops a call that
    // arrives by another way, such as an event run during the commit.
    m_committing = true;
    const bool ran = runGuarded([&] {
        result = modify ? commitModify(m_ctx, f, m_modifiedStay, m_request.room, beforeCommit)
                        : commitNewCheckIn(m_ctx, f, beforeCommit);
    });
    // Both states are reset before the result is examined, so a failed commit leaves a window that
    // can be used and committed again.
    m_committing = false;
    setEnabled(true);
    // A guarded failure ends here, before the result is looked at, as it then holds no answer from
    // the commit.
    if (!ran) return;
    if (!result.outcome.ok) {
        showOutcome(result.outcome);
        // a modify without its stay cannot go on
        if (modify && m_modifiedStay.isEmpty()) reject();
        return;
    }
    if (!result.billNumber.isEmpty()) findChild<QLineEdit*>(QStringLiteral("ebh"))->setText(result.billNumber);
    m_services.refresh();
    m_services.changed();
    // after the commit: whatever the printer does, the check-in stands
    if (findChild<QCheckBox*>(QStringLiteral("Checkprint"))->isChecked()) printReceipt(f);
    // Leads to done(), which removes the work rows; by then the receipt has been printed from the
    // registration.
    accept();
}

// Uses the snapshot that was committed, so the receipt agrees with it even where a control has
// changed since. The sales manager is the exception and is read from the box as displayed.
void CheckInWindow::printReceipt(const RegistrationFields& f)
{
    printing::CheckInToPrint c;
    c.registration = m_registrationNo;
    c.guestName = f.mainGuest.name;
    c.sex = f.mainGuest.sex;
    c.idType = f.mainGuest.idType;
    c.idNumber = f.mainGuest.idNumber;
    c.deposit = f.deposit;
    c.voucher = f.voucherNo;
    c.paymentMethod = f.paymentMethod;
    c.salesManager = findChild<QComboBox*>(QStringLiteral("exsyg"))->currentText();
    c.remark = f.remark;
    printing::printCheckIn(m_ctx.db, m_ctx.operatorCode, c);
}

// Accepting, rejecting and closing the window all end here, which makes it the one place for the
// cleanup.
void CheckInWindow::done(int result)
{
    // The flag keeps a repeated call from releasing the scanner and deleting work rows a second
    // time.
    if (!m_closed) {
        m_closed = true;
        if (m_devices.scanner) m_devices.scanner->release();
        // the operator's work rows go with the window (a modify's may carry another operator's code)
        runGuarded([this] {
            clearWorkRows(m_ctx);
            // The number is empty when a modify found no stay or the start failed early; then
            // there is no registration to clear.
            if (!m_registrationNo.isEmpty()) clearRegistrationWorkRows(m_ctx.db, m_registrationNo);
        });
    }
    QDialog::done(result);
}

// ---- keys ----

bool CheckInWindow::typedKey(QChar c)
{
    const bool guests = m_pages->currentIndex() == 1;
    switch (c.unicode()) {
    case '+': guests ? addGuest() : addRooms(); return true;
    case '/': guests ? modifyGuest() : changeRoom(); return true;
    case '-': guests ? deleteGuest() : deleteRoom(); return true;
    case '*': guests ? setMainGuest() : makeDoorCard(); return true;
    default: return false;
    }
}

void CheckInWindow::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F9) {
        commit();
        return;
    }
    if (e->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    // Handles command keys that reached the window because the focused control did not use them;
    // eventFilter() catches most of them earlier.
    if (!e->text().isEmpty() && typedKey(e->text().at(0))) return;
    QDialog::keyPressEvent(e);
}

// Sees the events of the filtered controls before they do. Returning true ends the event here, and
// false lets the control handle it as usual, so each branch decides whether the key may still be
// typed.
bool CheckInWindow::eventFilter(QObject* watched, QEvent* e)
{
    // The filter sees input before a disabled control ignores it: while the
    // window is disabled (its commit running) keys and clicks go nowhere.
    if (!isEnabled() && (e->type() == QEvent::KeyPress || e->type() == QEvent::MouseButtonPress)) return true;
    if (watched == m_photo && e->type() == QEvent::MouseButtonPress) {
        choosePhoto();
        return true;
    }
    if (e->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, e);
    auto* ke = static_cast<QKeyEvent*>(e);
    auto* w = qobject_cast<QWidget*>(watched);
    // Leaves alone anything that is not a widget inside this window, including widgets in a
    // separate popup window.
    if (!w || !isAncestorOf(w)) return false;
    if (ke->key() == Qt::Key_F9 || ke->key() == Qt::Key_Escape) {
        // The handler is called directly, so that the control cannot use the key first; returning
        // true keeps it from arriving a second time through the parent.
        keyPressEvent(ke);
        return true;
    }
    if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) {
        for (const QStringList& chain : kEnterChains) {
            const int at = chain.indexOf(w->objectName());
            // From ers, at position 7 of the first chain, Enter goes to exsyg at position 8. The
            // last name has no successor, so butqd passes through all chains and its Enter is left
            // to the normal handling.
            if (at < 0 || at + 1 >= chain.size()) continue;
            if (QWidget* next = findChild<QWidget*>(chain.at(at + 1))) next->setFocus();
            return true;
        }
        return false;
    }
    // The typed text is compared rather than the key code, so the number pad and the main keys
    // work alike and the keyboard layout does not matter.
    const QString typed = ke->text();
    if (typed.size() != 1 || !QStringLiteral("+/-*").contains(typed)) return false;
    // The command keys; a text field that takes free text keeps its characters
    // (an address or phone with "-" must not delete a room).
    if (auto* edit = qobject_cast<QLineEdit*>(w); edit && !edit->isReadOnly() && !edit->validator()) return false;
    return typedKey(typed.at(0));
}

} // namespace lume::desk::checkin
