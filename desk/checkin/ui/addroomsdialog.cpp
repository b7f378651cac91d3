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

// These texts are both what the user sees and what the code compares: hourly() and
// applyChargeMode() test the box's current text, and presetFrom() looks up a row's mode name among
// them. A changed wording must match the stored mode names.
const QString kWholeDayName = QStringLiteral("全天房");
const QString kHourlyName = QStringLiteral("钟点房");
const QString kMidnightName = QStringLiteral("午夜房");
// Holds the area name on a chosen room, so that unchooseRoom() can find the branch it came from.
constexpr int kAreaRole = Qt::UserRole + 1;

} // namespace

// State behind the dialog. The widgets belong to their Qt parents; the struct itself is held by a
// plain pointer and deleted in the dialog's destructor.
struct AddRoomsDialog::Private {
    CheckInContext ctx;
    Mode mode = Mode::Add;
    QString registrationNo;
    PriceTerms terms;
    RoomRow row;   // change mode: the row being changed

    QWidget* roomsPanel = nullptr;
    QComboBox* typeBox = nullptr;
    QTreeWidget* tree = nullptr;
    QListWidget* chosen = nullptr;
    QLabel* countLabel = nullptr;
    QComboBox* stayKindBox = nullptr;
    QComboBox* discountBox = nullptr;
    QComboBox* planBox = nullptr;
    QLineEdit* priceEdit = nullptr;
    QLineEdit* daysEdit = nullptr;
    QLineEdit* depositEdit = nullptr;
    QLineEdit* extraBedChargeEdit = nullptr;
    QLabel* priceLabel = nullptr;
    QLabel* daysLabel = nullptr;
    QLabel* extraBedChargeCaption = nullptr;
    QLabel* typeCodeLabel = nullptr;
    QLabel* listPriceLabel = nullptr;
    QCheckBox* extraBedBox = nullptr;
    QCheckBox* breakfastBox = nullptr;
    QCheckBox* confidentialBox = nullptr;
    QCheckBox* sharingBox = nullptr;
    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;

    // roomTypeChanged() uses the box index directly as an index here, so both must be filled
    // together and in the same order.
    QStringList typeCodes;       // parallel to comfjlx
    // plan() hands out pointers into this list. They become invalid once applyChargeMode()
    // replaces it, so fetch them anew after a change of mode.
    QList<ChargingPlan> plans;   // parallel to ejf
    // The dialog does not act on these two itself; it hands them on in choice().
    bool hourlyAllowed = false;
    bool midnightAllowed = false;
    Money typeDeposit;           // the room type's deposit per room and day
    // Starts true for the constructor and is set again during presetFrom(). It silences the
    // handlers for mode, discount and room type, but not those for days and extra bed, which run
    // for values set by code as well.
    bool loading = true;         // handlers of user changes stay quiet meanwhile
    // Set by discountChanged() once loading is over, so presetting a row does not count as a
    // choice by the user.
    bool discountChosen = false; // change: the row's own rate gives way to the discount's

    // The room type and its list price as chosen; the hidden labels only show them.
    QString typeCode;
    Money listPrice;
    // Change the type through this setter, and the list price through the next, so that value and
    // label stay in step.
    void setType(const QString& code)
    {
        typeCode = code;
        typeCodeLabel->setText(code);
    }
    void setListPrice(const Money& price)
    {
        listPrice = price;
        listPriceLabel->setText(price.toString());
    }

    bool hourly() const { return stayKindBox->currentText() == kHourlyName; }
    // Returns null when no plan is selected, since the box index is then -1. Callers must allow
    // for that.
    const ChargingPlan* plan() const
    {
        const int i = planBox->currentIndex();
        return i >= 0 && i < plans.size() ? &plans.at(i) : nullptr;
    }
};

// Builds and connects everything first, then loads the data with loading still true, so that
// filling the boxes does not set off the handlers for user changes.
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

    // Returns the plain QWidget pointer, so each caller casts back to the type it has just
    // created.
    auto named = [this](QWidget* w, const char* name) {
        w->setObjectName(QLatin1String(name));
        return w;
    };

    // Room choice: the type, the free rooms by area and the rooms chosen.
    d->roomsPanel = named(new QWidget(this), "Panel1");
    auto* roomsBox = new QGridLayout(d->roomsPanel);
    roomsBox->setContentsMargins(0, 0, 0, 0);
    d->typeBox = static_cast<QComboBox*>(named(new QComboBox(d->roomsPanel), "comfjlx"));
    d->tree = static_cast<QTreeWidget*>(named(new QTreeWidget(d->roomsPanel), "TreeView1"));
    d->tree->setHeaderHidden(true);
    d->chosen = static_cast<QListWidget*>(named(new QListWidget(d->roomsPanel), "ListBox1"));
    d->countLabel = static_cast<QLabel*>(named(new QLabel(QStringLiteral("0"), d->roomsPanel), "lsl"));
    roomsBox->addWidget(new QLabel(QStringLiteral("房间类型"), d->roomsPanel), 0, 0);
    roomsBox->addWidget(d->typeBox, 0, 1, 1, 3);
    roomsBox->addWidget(new QLabel(QStringLiteral("可供房间"), d->roomsPanel), 1, 0, 1, 2);
    roomsBox->addWidget(new QLabel(QStringLiteral("已选房间"), d->roomsPanel), 1, 2);
    roomsBox->addWidget(d->tree, 2, 0, 1, 2);
    roomsBox->addWidget(d->chosen, 2, 2, 1, 2);
    roomsBox->addWidget(new QLabel(QStringLiteral("数量"), d->roomsPanel), 3, 2);
    roomsBox->addWidget(d->countLabel, 3, 3);

    // Terms.
    auto* terms_ = new QWidget(this);
    auto* form = new QGridLayout(terms_);
    form->setContentsMargins(0, 0, 0, 0);
    d->stayKindBox = static_cast<QComboBox*>(named(new QComboBox(terms_), "efs"));
    d->stayKindBox->addItems({kWholeDayName, kHourlyName, kMidnightName});
    d->discountBox = static_cast<QComboBox*>(named(new QComboBox(terms_), "ezk"));
    d->discountBox->addItems(discountNames());
    d->planBox = static_cast<QComboBox*>(named(new QComboBox(terms_), "ejf"));
    d->priceEdit = static_cast<QLineEdit*>(named(new QLineEdit(terms_), "ejg"));
    d->daysEdit = static_cast<QLineEdit*>(named(new QLineEdit(terms_), "ets"));
    d->depositEdit = static_cast<QLineEdit*>(named(new QLineEdit(terms_), "eyj"));
    d->extraBedChargeEdit = static_cast<QLineEdit*>(named(new QLineEdit(QStringLiteral("0.00"), terms_), "ejcf"));
    d->listPriceLabel = static_cast<QLabel*>(named(new QLabel(QStringLiteral("0.00"), terms_), "ldj"));
    d->typeCodeLabel = static_cast<QLabel*>(named(new QLabel(terms_), "lfjlx"));
    d->typeCodeLabel->hide();
    d->priceLabel = new QLabel(QStringLiteral("折后价格"), terms_);
    d->daysLabel = new QLabel(QStringLiteral("预住天数"), terms_);
    d->extraBedChargeCaption = new QLabel(QStringLiteral("元/天"), terms_);
    d->extraBedBox = static_cast<QCheckBox*>(named(new QCheckBox(QStringLiteral("加床"), terms_), "Checkmr"));
    d->breakfastBox = static_cast<QCheckBox*>(named(new QCheckBox(QStringLiteral("含早餐"), terms_), "Checkzc"));
    d->confidentialBox = static_cast<QCheckBox*>(named(new QCheckBox(QStringLiteral("保密房"), terms_), "checkbmf"));
    d->sharingBox = static_cast<QCheckBox*>(named(new QCheckBox(QStringLiteral("允许拼房"), terms_), "Checkpf"));
    // Hidden, yet still in use: in change mode it carries the row's value from presetFrom() to
    // choice(). In add mode it stays unchecked.
    d->sharingBox->hide();
    int r = 0;
    // Adds one caption and field and moves on to the next grid row through the shared counter r.
    // When a label is passed, the caption is ignored.
    auto line = [&](const QString& caption, QWidget* w, QLabel* label = nullptr) {
        form->addWidget(label ? label : new QLabel(caption, terms_), r, 0);
        form->addWidget(w, r++, 1, 1, 2);
    };
    line(QStringLiteral("开房方式"), d->stayKindBox);
    line(QStringLiteral("折扣方式"), d->discountBox);
    line(QStringLiteral("计费方式"), d->planBox);
    line(QStringLiteral("标准房价"), d->listPriceLabel);
    line(QString(), d->priceEdit, d->priceLabel);
    line(QString(), d->daysEdit, d->daysLabel);
    line(QStringLiteral("预估押金"), d->depositEdit);
    form->addWidget(d->extraBedBox, r, 0);
    form->addWidget(d->extraBedChargeEdit, r, 1);
    form->addWidget(d->extraBedChargeCaption, r++, 2);
    form->addWidget(d->breakfastBox, r, 0);
    form->addWidget(d->confidentialBox, r++, 1);
    form->addWidget(d->sharingBox, r++, 0);
    form->addWidget(d->typeCodeLabel, r++, 0);

    // Digits and a point for amounts, digits only for days.
    for (QLineEdit* amount : {d->priceEdit, d->depositEdit, d->extraBedChargeEdit}) limitToAmount(amount);
    // The pattern also accepts an empty field, so code that reads the days must cope with blank
    // text, as recomputeDeposit() does.
    d->daysEdit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this));
    d->extraBedChargeEdit->setEnabled(false);
    d->extraBedChargeCaption->setEnabled(false);

    d->okButton = static_cast<QPushButton*>(named(new QPushButton(QStringLiteral("确定 [F9]"), this), "butqd"));
    d->cancelButton = static_cast<QPushButton*>(named(new QPushButton(QStringLiteral("取消 [Esc]"), this), "butqx"));
    // In a QDialog an auto-default button is pressed by Enter from any input field. That would
    // save too early, because Enter here is meant to move on to the next field.
    for (QPushButton* b : {d->okButton, d->cancelButton}) b->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(d->okButton);
    buttons->addWidget(d->cancelButton);

    auto* top = new QHBoxLayout;
    top->addWidget(d->roomsPanel, 1);
    top->addWidget(terms_);
    auto* all = new QVBoxLayout(this);
    all->addLayout(top);
    all->addLayout(buttons);

    auto* enter = new EnterMovesOn(this);
    // The extra bed charge is not part of this main chain, as it is usually disabled; it has its
    // own short one that leads straight to the OK button.
    enter->chain({d->stayKindBox, d->discountBox, d->planBox, d->priceEdit, d->daysEdit, d->depositEdit, d->okButton});
    enter->chain({d->extraBedChargeEdit, d->okButton});
    new QShortcut(QKeySequence(Qt::Key_F9), this, this, &AddRoomsDialog::save);
    connect(d->okButton, &QPushButton::clicked, this, &AddRoomsDialog::save);
    connect(d->cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    connect(d->stayKindBox, &QComboBox::currentIndexChanged, this, [this] {
        if (!d->loading) runGuarded([this] { applyChargeMode(true); });
    });
    connect(d->discountBox, &QComboBox::currentIndexChanged, this, &AddRoomsDialog::discountChanged);
    connect(d->typeBox, &QComboBox::currentIndexChanged, this,
            [this](int index) { runGuarded([&] { roomTypeChanged(index); }); });
    // textChanged also fires on setText, so the days that applyChargeMode() fills in update the
    // deposit without a separate call.
    connect(d->daysEdit, &QLineEdit::textChanged, this, &AddRoomsDialog::recomputeDeposit);
    connect(d->tree, &QTreeWidget::itemDoubleClicked, this, &AddRoomsDialog::chooseRoom);
    connect(d->chosen, &QListWidget::itemDoubleClicked, this, &AddRoomsDialog::unchooseRoom);
    connect(d->extraBedBox, &QCheckBox::toggled, this, &AddRoomsDialog::extraBedToggled);

    // With the panel hidden no tree is built and the chosen list stays empty, so a change adds no
    // room numbers of its own in choice().
    if (mode == Mode::Change) d->roomsPanel->hide();
    runGuarded([&] {
        for (const CodeName& t : roomTypes(ctx.db)) {
            d->typeCodes << t.code;
            d->typeBox->addItem(t.name);
        }
        if (!d->typeCodes.isEmpty()) {
            d->typeBox->setCurrentIndex(0);
            // roomTypeChanged() stays quiet while loading, so the first type is set by hand.
            // applyChargeMode() below needs it to find the default plan.
            d->setType(d->typeCodes.first());
        }
        applyChargeMode(true);
        if (mode == Mode::Add) buildRoomTree();
    });
    adjustSize();
    d->loading = false;
}

AddRoomsDialog::~AddRoomsDialog() { delete d; }

// Fills the dialog from an existing row. The order matters: type and mode come first, because they
// decide which plans are listed, and the row's own plan, discount and price follow, so that no
// default replaces them.
void AddRoomsDialog::presetFrom(const RoomRow& row)
{
    d->loading = true;
    d->row = row;
    d->setType(row.type);
    d->setListPrice(row.listPrice);
    d->stayKindBox->setCurrentIndex(d->stayKindBox->findText(row.chargeModeName));
    runGuarded([&] {
        const RoomTypeTerms t = roomTypeTerms(d->ctx.db, row.type);
        d->hourlyAllowed = t.hourlyAllowed;
        d->midnightAllowed = t.midnightAllowed;
        // The mode's plans and enabling, but the row's own terms stay.
        applyChargeMode(false);
    });
    // findText gives -1 for a plan that is not in the mode's list. The box is then left without a
    // selection rather than showing another plan.
    d->planBox->setCurrentIndex(d->planBox->findText(row.planName));
    d->discountBox->setCurrentIndex(d->discountBox->findText(row.rateName));
    d->priceEdit->setText(row.price.toString());
    d->daysEdit->setText(QString::number(row.days));
    // Set after the days, since writing those fires recomputeDeposit(), which in add mode would
    // overwrite this amount.
    d->depositEdit->setText(row.deposit.toString());
    // This runs extraBedToggled() even while loading, which enables the charge field. The charge
    // is written afterwards so that the handler's reset to 0.00 cannot wipe it.
    d->extraBedBox->setChecked(row.extraBed);
    d->extraBedChargeEdit->setText(row.extraBedCharge.toString());
    d->sharingBox->setChecked(row.sharing);
    d->breakfastBox->setChecked(row.breakfast);
    d->confidentialBox->setChecked(row.confidential);
    d->loading = false;
}

// Reloads all that depends on the room type: permitted modes, list price, offered price, deposit
// and free rooms. It reads the type from typeCode, so setType() must come first.
void AddRoomsDialog::buildRoomTree()
{
    const QString type = d->typeCode;
    const RoomTypeTerms t = roomTypeTerms(d->ctx.db, type);
    d->hourlyAllowed = t.hourlyAllowed;
    d->midnightAllowed = t.midnightAllowed;
    d->setListPrice(t.listPrice);
    d->priceEdit->setText(offeredPrice(d->terms, type, t.listPrice).toString());
    d->typeDeposit = t.deposit;

    d->tree->clear();
    // Maps area codes to their branches: free rooms carry the code, while the tree shows the name.
    QHash<QString, QTreeWidgetItem*> areas;
    for (const CodeName& a : roomAreas(d->ctx.db)) {
        auto* node = new QTreeWidgetItem(d->tree, {a.name});
        areas.insert(a.code, node);
    }
    // A room whose area code is not among the areas finds no branch and is left out of the tree.
    // Areas without free rooms still appear.
    for (const FreeRoom& f : freeRoomsOfType(d->ctx.db, type))
        if (QTreeWidgetItem* node = areas.value(f.area)) new QTreeWidgetItem(node, {f.room});
    d->tree->expandAll();
}

// Loads the plans for the selected mode and enables the fields that apply to it. With defaults
// false it stops there, so that presetFrom() can put in the row's own terms; otherwise it also
// fills in starting values and the type's default plan.
void AddRoomsDialog::applyChargeMode(bool defaults)
{
    const bool hourly = d->hourly();
    d->plans = chargingPlans(d->ctx.db, hourly);
    d->planBox->clear();
    for (const ChargingPlan& p : d->plans) d->planBox->addItem(p.name);
    // An hourly stay is priced by its plan, so price and days cannot be edited and are set to zero
    // below when defaults are wanted.
    for (QWidget* w : {static_cast<QWidget*>(d->priceEdit), static_cast<QWidget*>(d->daysEdit),
                       static_cast<QWidget*>(d->priceLabel), static_cast<QWidget*>(d->daysLabel)})
        w->setEnabled(!hourly);
    if (!defaults) return;
    if (hourly) {
        d->priceEdit->setText(QStringLiteral("0.00"));
        d->daysEdit->setText(QStringLiteral("0"));
    } else {
        // A midnight stay has a price of its own in the room type's terms, so it is fetched here
        // instead of being derived from the list price.
        if (d->stayKindBox->currentText() == kMidnightName)
            d->priceEdit->setText(roomTypeTerms(d->ctx.db, d->typeCode).midnightPrice.toString());
        d->daysEdit->setText(QStringLiteral("1"));
    }
    preselectDefaultPlan();
}

// Selects the plan that the room type names for hourly or for other stays. If that code is not in
// the list, the index stays -1, plan() returns null and choice() passes an empty plan.
void AddRoomsDialog::preselectDefaultPlan()
{
    const RoomTypeTerms t = roomTypeTerms(d->ctx.db, d->typeCode);
    const QString code = d->hourly() ? t.hourlyPlan : t.dayPlan;
    int index = -1;
    for (int i = 0; i < d->plans.size(); ++i)
        if (d->plans.at(i).code == code) index = d->planBox->findText(d->plans.at(i).name);
    d->planBox->setCurrentIndex(index);
}

void AddRoomsDialog::discountChanged()
{
    if (d->loading) return;
    d->discountChosen = true;
    const QString rate = discountRate(d->discountBox->currentText());
    const ChargingPlan* p = d->plan();
    // The base is the plan's price for hourly stays, or zero without a plan, and the list price
    // otherwise. With a rate of 0.9, a list price of 288 gives 259.20. The price already in the
    // field is not used, so discounts do not pile up when the user tries several.
    const Money base = d->hourly() ? (p ? p->price : Money()) : d->listPrice;
    d->priceEdit->setText(base.multipliedBy(rate).toString());
}

void AddRoomsDialog::roomTypeChanged(int index)
{
    if (d->loading || index < 0 || index >= d->typeCodes.size()) return;
    d->setType(d->typeCodes.at(index));
    buildRoomTree();
    // The rooms chosen so far are of the former type, so they are dropped. The deposit is
    // recomputed after this, with a room count of zero.
    d->chosen->clear();
    d->countLabel->setText(QStringLiteral("0"));
    recomputeDeposit();
    preselectDefaultPlan();
}

void AddRoomsDialog::recomputeDeposit()
{
    // A change edits one row's own estimate: nothing here recomputes it.
    if (d->mode != Mode::Add) return;
    bool ok = false;
    const int days = d->daysEdit->text().trimmed().toInt(&ok);
    if (!ok) return;
    // Deposit per room and day, times days, times rooms: 100 for 2 days and 3 rooms gives 600. The
    // cast makes the product 64 bits wide, so a long number of days cannot overflow an int. If the
    // days are blank or unreadable, the return above leaves the old amount in place.
    d->depositEdit->setText(d->typeDeposit.multipliedBy(int64_t(days) * d->chosen->count()).toString());
}

void AddRoomsDialog::chooseRoom(QTreeWidgetItem* item)
{
    // Area branches have no parent and are not rooms, so a double click on one does nothing here.
    if (!item || !item->parent()) return;
    auto* entry = new QListWidgetItem(item->text(0), d->chosen);
    entry->setData(kAreaRole, item->parent()->text(0));
    // Deleting the item takes it out of the tree, so a room cannot be chosen twice. Its text and
    // its parent's must be read before this.
    delete item;
    roomsMoved();
}

// Puts a room back under the area noted when it was chosen. It goes to the end of the branch, so
// the tree's order may differ from the one first loaded.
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
    d->countLabel->setText(QString::number(d->chosen->count()));
    recomputeDeposit();
}

void AddRoomsDialog::extraBedToggled(bool on)
{
    d->extraBedChargeEdit->setEnabled(on);
    d->extraBedChargeCaption->setEnabled(on);
    if (on) {
        // presetFrom() can tick the box before the dialog is on screen; focus moves only when the
        // window is active.
        if (isActiveWindow()) d->extraBedChargeEdit->setFocus();
    } else {
        // Clears the charge along with the tick, as choice() reads this field whether or not it is
        // enabled.
        d->extraBedChargeEdit->setText(QStringLiteral("0.00"));
    }
}

// Gathers the entries for addRooms() or changeRoom(). Price, days, deposit and extra bed charge
// are passed on as typed text, not converted here.
AddRoomsChoice AddRoomsDialog::choice() const
{
    // A change starts from the row itself, so whatever the dialog has no field for keeps the row's
    // value.
    AddRoomsChoice c = d->mode == Mode::Change ? choiceFromRow(d->row) : AddRoomsChoice{};
    c.registrationNo = d->mode == Mode::Change ? d->row.registrationNo : d->registrationNo;
    for (int i = 0; i < d->chosen->count(); ++i) c.rooms << d->chosen->item(i)->text();
    c.modeName = d->stayKindBox->currentText();
    c.discountName = d->discountBox->currentText();
    // An empty rate makes the newly chosen discount count; otherwise the row's own rate goes along
    // unchanged.
    if (d->discountChosen) c.rate.clear();
    const ChargingPlan* p = d->plan();
    c.planName = p ? p->name : QString();
    c.planCode = p ? p->code : QString();
    // Filled in just for hourly stays; for others the value that the choice started with remains.
    if (p && d->hourly()) c.planPrice = p->price;
    c.price = d->priceEdit->text();
    c.days = d->daysEdit->text();
    c.deposit = d->depositEdit->text();
    c.extraBed = d->extraBedBox->isChecked();
    c.extraBedCharge = d->extraBedChargeEdit->text();
    c.breakfast = d->breakfastBox->isChecked();
    c.confidential = d->confidentialBox->isChecked();
    c.sharing = d->sharingBox->isChecked();
    c.hourlyAllowed = d->hourlyAllowed;
    c.midnightAllowed = d->midnightAllowed;
    return c;
}

// Closes the dialog only after a successful outcome. If the guarded call fails or the outcome is a
// refusal, the dialog stays open with the entries as they were, so the user can correct them and
// try again.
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
