// The add-rooms dialog of the check-in window (Tfskkf).
#include "desk/checkin/ui/addroomsdialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QShortcut>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "desk/checkin/ui/dialogparts.h"
#include "foundation/ui/amountfield.h"

namespace lume::desk::checkin {

namespace {

const QString kWholeDayName = QStringLiteral("全天房");
const QString kHourlyName = QStringLiteral("钟点房");
const QString kMidnightName = QStringLiteral("午夜房");
constexpr int kAreaRole = Qt::UserRole + 1;

} // namespace

struct AddRoomsDialog::Private {
    CheckInContext ctx;
    Mode mode = Mode::Add;
    QString registrationNo;
    PriceTerms terms;
    RoomRow row;   // change mode: the row being changed

    QWidget* Panel1 = nullptr;
    QComboBox* comfjlx = nullptr;
    QTreeWidget* tree = nullptr;
    QListWidget* chosen = nullptr;
    QLabel* lsl = nullptr;
    QComboBox* efs = nullptr;
    QComboBox* ezk = nullptr;
    QComboBox* ejf = nullptr;
    QLineEdit* ejg = nullptr;
    QLineEdit* ets = nullptr;
    QLineEdit* eyj = nullptr;
    QLineEdit* ejcf = nullptr;
    QLabel* priceLabel = nullptr;
    QLabel* daysLabel = nullptr;
    QLabel* ejcfLabel = nullptr;
    QLabel* lfjlx = nullptr;
    QLabel* ldj = nullptr;
    QCheckBox* Checkmr = nullptr;
    QCheckBox* Checkzc = nullptr;
    QCheckBox* checkbmf = nullptr;
    QCheckBox* Checkpf = nullptr;
    QPushButton* butqd = nullptr;
    QPushButton* butqx = nullptr;

    QStringList typeCodes;       // parallel to comfjlx
    QList<ChargingPlan> plans;   // parallel to ejf
    bool hourlyAllowed = false;
    bool midnightAllowed = false;
    Money typeDeposit;           // the room type's deposit per room and day
    bool loading = true;         // handlers of user changes stay quiet meanwhile
    bool discountChosen = false; // change: the row's own rate gives way to the discount's

    // The room type and its list price as chosen; the hidden labels only show them.
    QString typeCode;
    Money listPrice;
    void setType(const QString& code)
    {
        typeCode = code;
        lfjlx->setText(code);
    }
    void setListPrice(const Money& price)
    {
        listPrice = price;
        ldj->setText(price.toString());
    }

    bool hourly() const { return efs->currentText() == kHourlyName; }
    const ChargingPlan* plan() const
    {
        const int i = ejf->currentIndex();
        return i >= 0 && i < plans.size() ? &plans.at(i) : nullptr;
    }
};

AddRoomsDialog::AddRoomsDialog(const CheckInContext& ctx, Mode mode, const QString& registrationNo,
                               const PriceTerms& terms, QWidget* parent)
    : QDialog(parent), d(new Private)
{
    d->ctx = ctx;
    d->mode = mode;
    d->registrationNo = registrationNo;
    d->terms = terms;
    setObjectName(QStringLiteral("Tfskkf"));
    setWindowTitle(QStringLiteral("添加房间"));

    auto named = [this](QWidget* w, const char* name) {
        w->setObjectName(QLatin1String(name));
        return w;
    };

    // Room choice: the type, the free rooms by area and the rooms chosen.
    d->Panel1 = named(new QWidget(this), "Panel1");
    auto* roomsBox = new QGridLayout(d->Panel1);
    roomsBox->setContentsMargins(0, 0, 0, 0);
    d->comfjlx = static_cast<QComboBox*>(named(new QComboBox(d->Panel1), "comfjlx"));
    d->tree = static_cast<QTreeWidget*>(named(new QTreeWidget(d->Panel1), "TreeView1"));
    d->tree->setHeaderHidden(true);
    d->chosen = static_cast<QListWidget*>(named(new QListWidget(d->Panel1), "ListBox1"));
    d->lsl = static_cast<QLabel*>(named(new QLabel(QStringLiteral("0"), d->Panel1), "lsl"));
    roomsBox->addWidget(new QLabel(QStringLiteral("房间类型"), d->Panel1), 0, 0);
    roomsBox->addWidget(d->comfjlx, 0, 1, 1, 3);
    roomsBox->addWidget(new QLabel(QStringLiteral("可供房间"), d->Panel1), 1, 0, 1, 2);
    roomsBox->addWidget(new QLabel(QStringLiteral("已选房间"), d->Panel1), 1, 2);
    roomsBox->addWidget(d->tree, 2, 0, 1, 2);
    roomsBox->addWidget(d->chosen, 2, 2, 1, 2);
    roomsBox->addWidget(new QLabel(QStringLiteral("数量"), d->Panel1), 3, 2);
    roomsBox->addWidget(d->lsl, 3, 3);

    // Terms.
    auto* terms_ = new QWidget(this);
    auto* form = new QGridLayout(terms_);
    form->setContentsMargins(0, 0, 0, 0);
    d->efs = static_cast<QComboBox*>(named(new QComboBox(terms_), "efs"));
    d->efs->addItems({kWholeDayName, kHourlyName, kMidnightName});
    d->ezk = static_cast<QComboBox*>(named(new QComboBox(terms_), "ezk"));
    d->ezk->addItems(discountNames());
    d->ejf = static_cast<QComboBox*>(named(new QComboBox(terms_), "ejf"));
    d->ejg = static_cast<QLineEdit*>(named(new QLineEdit(terms_), "ejg"));
    d->ets = static_cast<QLineEdit*>(named(new QLineEdit(terms_), "ets"));
    d->eyj = static_cast<QLineEdit*>(named(new QLineEdit(terms_), "eyj"));
    d->ejcf = static_cast<QLineEdit*>(named(new QLineEdit(QStringLiteral("0.00"), terms_), "ejcf"));
    d->ldj = static_cast<QLabel*>(named(new QLabel(QStringLiteral("0.00"), terms_), "ldj"));
    d->lfjlx = static_cast<QLabel*>(named(new QLabel(terms_), "lfjlx"));
    d->lfjlx->hide();
    d->priceLabel = new QLabel(QStringLiteral("折后价格"), terms_);
    d->daysLabel = new QLabel(QStringLiteral("预住天数"), terms_);
    d->ejcfLabel = new QLabel(QStringLiteral("元/天"), terms_);
    d->Checkmr = static_cast<QCheckBox*>(named(new QCheckBox(QStringLiteral("加床"), terms_), "Checkmr"));
    d->Checkzc = static_cast<QCheckBox*>(named(new QCheckBox(QStringLiteral("含早餐"), terms_), "Checkzc"));
    d->checkbmf = static_cast<QCheckBox*>(named(new QCheckBox(QStringLiteral("保密房"), terms_), "checkbmf"));
    d->Checkpf = static_cast<QCheckBox*>(named(new QCheckBox(QStringLiteral("允许拼房"), terms_), "Checkpf"));
    d->Checkpf->hide();
    int r = 0;
    auto line = [&](const QString& caption, QWidget* w, QLabel* label = nullptr) {
        form->addWidget(label ? label : new QLabel(caption, terms_), r, 0);
        form->addWidget(w, r++, 1, 1, 2);
    };
    line(QStringLiteral("开房方式"), d->efs);
    line(QStringLiteral("折扣方式"), d->ezk);
    line(QStringLiteral("计费方式"), d->ejf);
    line(QStringLiteral("标准房价"), d->ldj);
    line(QString(), d->ejg, d->priceLabel);
    line(QString(), d->ets, d->daysLabel);
    line(QStringLiteral("预估押金"), d->eyj);
    form->addWidget(d->Checkmr, r, 0);
    form->addWidget(d->ejcf, r, 1);
    form->addWidget(d->ejcfLabel, r++, 2);
    form->addWidget(d->Checkzc, r, 0);
    form->addWidget(d->checkbmf, r++, 1);
    form->addWidget(d->Checkpf, r++, 0);
    form->addWidget(d->lfjlx, r++, 0);

    // Digits and a point for amounts, digits only for days.
    for (QLineEdit* amount : {d->ejg, d->eyj, d->ejcf}) limitToAmount(amount);
    d->ets->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this));
    d->ejcf->setEnabled(false);
    d->ejcfLabel->setEnabled(false);

    d->butqd = static_cast<QPushButton*>(named(new QPushButton(QStringLiteral("确定 [F9]"), this), "butqd"));
    d->butqx = static_cast<QPushButton*>(named(new QPushButton(QStringLiteral("取消 [Esc]"), this), "butqx"));
    for (QPushButton* b : {d->butqd, d->butqx}) b->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(d->butqd);
    buttons->addWidget(d->butqx);

    auto* top = new QHBoxLayout;
    top->addWidget(d->Panel1, 1);
    top->addWidget(terms_);
    auto* all = new QVBoxLayout(this);
    all->addLayout(top);
    all->addLayout(buttons);

    auto* enter = new EnterMovesOn(this);
    enter->chain({d->efs, d->ezk, d->ejf, d->ejg, d->ets, d->eyj, d->butqd});
    enter->chain({d->ejcf, d->butqd});
    new QShortcut(QKeySequence(Qt::Key_F9), this, this, &AddRoomsDialog::save);
    connect(d->butqd, &QPushButton::clicked, this, &AddRoomsDialog::save);
    connect(d->butqx, &QPushButton::clicked, this, &QDialog::reject);

    connect(d->efs, &QComboBox::currentIndexChanged, this, [this] {
        if (!d->loading) runGuarded([this] { applyChargeMode(true); });
    });
    connect(d->ezk, &QComboBox::currentIndexChanged, this, &AddRoomsDialog::discountChanged);
    connect(d->comfjlx, &QComboBox::currentIndexChanged, this,
            [this](int index) { runGuarded([&] { roomTypeChanged(index); }); });
    connect(d->ets, &QLineEdit::textChanged, this, &AddRoomsDialog::recomputeDeposit);
    connect(d->tree, &QTreeWidget::itemDoubleClicked, this, &AddRoomsDialog::chooseRoom);
    connect(d->chosen, &QListWidget::itemDoubleClicked, this, &AddRoomsDialog::unchooseRoom);
    connect(d->Checkmr, &QCheckBox::toggled, this, &AddRoomsDialog::extraBedToggled);

    if (mode == Mode::Change) d->Panel1->hide();
    runGuarded([&] {
        for (const CodeName& t : roomTypes(ctx.db)) {
            d->typeCodes << t.code;
            d->comfjlx->addItem(t.name);
        }
        if (!d->typeCodes.isEmpty()) {
            d->comfjlx->setCurrentIndex(0);
            d->setType(d->typeCodes.first());
        }
        applyChargeMode(true);
        if (mode == Mode::Add) buildRoomTree();
    });
    adjustSize();
    d->loading = false;
}

AddRoomsDialog::~AddRoomsDialog() { delete d; }

void AddRoomsDialog::presetFrom(const RoomRow& row)
{
    d->loading = true;
    d->row = row;
    d->setType(row.type);
    d->setListPrice(row.listPrice);
    d->efs->setCurrentIndex(d->efs->findText(row.chargeModeName));
    runGuarded([&] {
        const RoomTypeTerms t = roomTypeTerms(d->ctx.db, row.type);
        d->hourlyAllowed = t.hourlyAllowed;
        d->midnightAllowed = t.midnightAllowed;
        // The mode's plans and enabling, but the row's own terms stay.
        applyChargeMode(false);
    });
    d->ejf->setCurrentIndex(d->ejf->findText(row.planName));
    d->ezk->setCurrentIndex(d->ezk->findText(row.rateName));
    d->ejg->setText(row.price.toString());
    d->ets->setText(QString::number(row.days));
    d->eyj->setText(row.deposit.toString());
    d->Checkmr->setChecked(row.extraBed);
    d->ejcf->setText(row.extraBedCharge.toString());
    d->Checkpf->setChecked(row.sharing);
    d->Checkzc->setChecked(row.breakfast);
    d->checkbmf->setChecked(row.confidential);
    d->loading = false;
}

void AddRoomsDialog::buildRoomTree()
{
    const QString type = d->typeCode;
    const RoomTypeTerms t = roomTypeTerms(d->ctx.db, type);
    d->hourlyAllowed = t.hourlyAllowed;
    d->midnightAllowed = t.midnightAllowed;
    d->setListPrice(t.listPrice);
    d->ejg->setText(offeredPrice(d->terms, type, t.listPrice).toString());
    d->typeDeposit = t.deposit;

    d->tree->clear();
    QHash<QString, QTreeWidgetItem*> areas;
    for (const CodeName& a : roomAreas(d->ctx.db)) {
        auto* node = new QTreeWidgetItem(d->tree, {a.name});
        areas.insert(a.code, node);
    }
    for (const FreeRoom& f : freeRoomsOfType(d->ctx.db, type))
        if (QTreeWidgetItem* node = areas.value(f.area)) new QTreeWidgetItem(node, {f.room});
    d->tree->expandAll();
}

void AddRoomsDialog::applyChargeMode(bool defaults)
{
    const bool hourly = d->hourly();
    d->plans = chargingPlans(d->ctx.db, hourly);
    d->ejf->clear();
    for (const ChargingPlan& p : d->plans) d->ejf->addItem(p.name);
    for (QWidget* w : {static_cast<QWidget*>(d->ejg), static_cast<QWidget*>(d->ets),
                       static_cast<QWidget*>(d->priceLabel), static_cast<QWidget*>(d->daysLabel)})
        w->setEnabled(!hourly);
    if (!defaults) return;
    if (hourly) {
        d->ejg->setText(QStringLiteral("0.00"));
        d->ets->setText(QStringLiteral("0"));
    } else {
        if (d->efs->currentText() == kMidnightName)
            d->ejg->setText(roomTypeTerms(d->ctx.db, d->typeCode).midnightPrice.toString());
        d->ets->setText(QStringLiteral("1"));
    }
    preselectDefaultPlan();
}

void AddRoomsDialog::preselectDefaultPlan()
{
    const RoomTypeTerms t = roomTypeTerms(d->ctx.db, d->typeCode);
    const QString code = d->hourly() ? t.hourlyPlan : t.dayPlan;
    int index = -1;
    for (int i = 0; i < d->plans.size(); ++i)
        if (d->plans.at(i).code == code) index = d->ejf->findText(d->plans.at(i).name);
    d->ejf->setCurrentIndex(index);
}

void AddRoomsDialog::discountChanged()
{
    if (d->loading) return;
    d->discountChosen = true;
    const QString rate = discountRate(d->ezk->currentText());
    const ChargingPlan* p = d->plan();
    const Money base = d->hourly() ? (p ? p->price : Money()) : d->listPrice;
    d->ejg->setText(base.multipliedBy(rate).toString());
}

void AddRoomsDialog::roomTypeChanged(int index)
{
    if (d->loading || index < 0 || index >= d->typeCodes.size()) return;
    d->setType(d->typeCodes.at(index));
    buildRoomTree();
    d->chosen->clear();
    d->lsl->setText(QStringLiteral("0"));
    recomputeDeposit();
    preselectDefaultPlan();
}

void AddRoomsDialog::recomputeDeposit()
{
    // A change edits one row's own estimate: nothing here recomputes it.
    if (d->mode != Mode::Add) return;
    bool ok = false;
    const int days = d->ets->text().trimmed().toInt(&ok);
    if (!ok) return;
    d->eyj->setText(d->typeDeposit.multipliedBy(int64_t(days) * d->chosen->count()).toString());
}

void AddRoomsDialog::chooseRoom(QTreeWidgetItem* item)
{
    if (!item || !item->parent()) return;
    auto* entry = new QListWidgetItem(item->text(0), d->chosen);
    entry->setData(kAreaRole, item->parent()->text(0));
    delete item;
    roomsMoved();
}

void AddRoomsDialog::unchooseRoom(QListWidgetItem* entry)
{
    if (!entry) return;
    const QString area = entry->data(kAreaRole).toString();
    for (int i = 0; i < d->tree->topLevelItemCount(); ++i)
        if (d->tree->topLevelItem(i)->text(0) == area) {
            new QTreeWidgetItem(d->tree->topLevelItem(i), {entry->text()});
            break;
        }
    delete entry;
    roomsMoved();
}

void AddRoomsDialog::roomsMoved()
{
    d->lsl->setText(QString::number(d->chosen->count()));
    recomputeDeposit();
}

void AddRoomsDialog::extraBedToggled(bool on)
{
    d->ejcf->setEnabled(on);
    d->ejcfLabel->setEnabled(on);
    if (on) {
        if (isActiveWindow()) d->ejcf->setFocus();
    } else {
        d->ejcf->setText(QStringLiteral("0.00"));
    }
}

AddRoomsChoice AddRoomsDialog::choice() const
{
    AddRoomsChoice c = d->mode == Mode::Change ? choiceFromRow(d->row) : AddRoomsChoice{};
    c.registrationNo = d->mode == Mode::Change ? d->row.registrationNo : d->registrationNo;
    for (int i = 0; i < d->chosen->count(); ++i) c.rooms << d->chosen->item(i)->text();
    c.modeName = d->efs->currentText();
    c.discountName = d->ezk->currentText();
    if (d->discountChosen) c.rate.clear();
    const ChargingPlan* p = d->plan();
    c.planName = p ? p->name : QString();
    c.planCode = p ? p->code : QString();
    if (p && d->hourly()) c.planPrice = p->price;
    c.price = d->ejg->text();
    c.days = d->ets->text();
    c.deposit = d->eyj->text();
    c.extraBed = d->Checkmr->isChecked();
    c.extraBedCharge = d->ejcf->text();
    c.breakfast = d->Checkzc->isChecked();
    c.confidential = d->checkbmf->isChecked();
    c.sharing = d->Checkpf->isChecked();
    c.hourlyAllowed = d->hourlyAllowed;
    c.midnightAllowed = d->midnightAllowed;
    return c;
}

void AddRoomsDialog::save()
{
    Outcome o;
    if (!runGuarded([&] { o = d->mode == Mode::Add ? addRooms(d->ctx, choice()) : changeRoom(d->ctx, choice()); }))
        return;
    if (!o.ok) {
        tellOutcome(this, o);
        return;
    }
    accept();
}

} // namespace lume::desk::checkin
