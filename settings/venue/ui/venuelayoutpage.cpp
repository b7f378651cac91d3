// The layout page of a department and its dialogs.
#include "settings/venue/ui/venuelayoutpage.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

#include <array>

#include "foundation/base/money.h"
#include "foundation/db/datacontrol.h"
#include "foundation/db/failuremessage.h"
#include "foundation/ui/bandedpaint.h"
#include "foundation/ui/dialogmessages.h"
#include "foundation/ui/itempicker.h"
#include "foundation/ui/modalwindow.h"
#include "foundation/ui/rowsmodel.h"
#include "foundation/ui/widgetparts.h"
#include "hotel/catalogue/catalogueedits.h"
#include "settings/catalogue/ui/menuspage.h"
#include "settings/domain/asktell.h"
#include "settings/domain/settingssession.h"
#include "settings/listpages/ui/listpage.h"
#include "settings/plans/ui/discountplanspage.h"
#include "settings/venue/ui/billingplanspage.h"
#include "settings/venue/ui/servicefeespage.h"
#include "settings/venue/ui/venuewidgets.h"

namespace lume::settings {

namespace {

// The window texts and names of one department's variant.
struct PageTexts {
    QString caption;
    // Three captions in the order units, types, areas; the page constructor reads them by index 0
    // to 2.
    QStringList tabs;
    // The plain char pointers in this struct are object names set on the dialogs, not texts shown
    // to the user.
    const char* areaDialog;
    QString areaGroup;
    const char* unitDialog;
    QString unitAddCaption;
    QString unitEditCaption;
    const char* typeDialog;
    QString typeAddCaption;
    QString allTypes;         // the type filter's first entry
    QString itemGroup;
    QString perUnit;
    QString perGuest;
    QString countPrefix;      // before the number of units under the grid
};

// The texts are built once for each department on first use and live until the program ends, so
// callers may hold the returned reference for as long as they like.
const PageTexts& pageTexts(Department department)
{
    // The values are matched to the members by position. Most neighbours are QStrings, so two
    // swapped entries would still compile and just show the wrong text; a new member needs its
    // value at the same place in all three tables.
    static const PageTexts rooms{
        QStringLiteral("客房区域设置"),
        {QStringLiteral("客房设置"), QStringLiteral("客房类型设置"), QStringLiteral("客房区域设置")},
        "Tfzjkfqy", QStringLiteral("区域信息"), "Tfzjkf", QStringLiteral("客房信息"), QStringLiteral("客房信息"),
        "Tfkflx", QStringLiteral("增加客房类型"), QStringLiteral("所有房间"), QStringLiteral("开房自动加单商品"),
        QStringLiteral("按房自动加单商品"), QStringLiteral("按人自动加单商品"), QString()};
    static const PageTexts dining{
        QStringLiteral("餐台设置"),
        {QStringLiteral("餐台设置"), QStringLiteral("餐台类型设置"), QStringLiteral("餐区设置")},
        "Tfzjcq", QStringLiteral(" 区域信息"), "TFzjct", QStringLiteral("增加餐台"), QStringLiteral("修改餐台"),
        "Tfctlx", QStringLiteral("增加餐台类型"), QStringLiteral("所有餐台"), QStringLiteral("开台自动加单菜品"),
        QStringLiteral("按桌自动加单菜品"), QStringLiteral("按人自动加单菜品"), QStringLiteral("餐台数:")};
    static const PageTexts recreation{
        QStringLiteral("手牌设置"),
        {QStringLiteral("手牌设置"), QStringLiteral("类型设置"), QStringLiteral("浴区设置")},
        "Tfzjyq", QStringLiteral("区域信息"), "Tfzjsp", QStringLiteral("增加手牌"), QStringLiteral("修改手牌"),
        "Tfsplx", QStringLiteral("添加手牌类型"), QStringLiteral("所有手牌"), QStringLiteral("开台自动加单项目"),
        QStringLiteral("按牌自动加单项目"), QStringLiteral("按人自动加单项目"), QString()};
    switch (department) {
    case Department::Rooms: return rooms;
    case Department::Dining: return dining;
    case Department::Recreation: return recreation;
    }
    // Reached only by a value that is none of the three enumerators; the room texts then serve as
    // the fallback.
    return rooms;
}

} // namespace

// ---- Item picker ----------------------------------------------------------------

TypeAutoItem pickCatalogueItem(const QSqlDatabase& db, QWidget* parent)
{
    // The picker writes its choice into this object by reference, so it is declared before the
    // picker and outlives it.
    PickerResult picked;
    ItemPicker picker([db](const QString& s) { return hotel::catalogue::pickerItems(db, s); }, picked, parent);
    picker.exec();
    // Closing the picker without a choice leaves the code empty. The empty item returned then is
    // the sign for AutoItemDialog::pick to change nothing.
    if (picked.PickedItemCode.isEmpty()) return {};
    // The picker yields no more than a code here; the item's name, unit and other details are
    // looked up by it.
    return catalogueItem(db, picked.PickedItemCode);
}

// ---- Area dialog ------------------------------------------------------------------

VenueAreaDialog::VenueAreaDialog(SettingsSession& session, Department department, EditMode mode, const QString& code,
                       const QString& name, QWidget* parent)
    : RecordDialog(parent), m_session(session), m_department(department), m_mode(mode)
{
    const PageTexts& t = pageTexts(department);
    const QString& title = layoutVariant(department).areaTitle;
    setObjectName(QLatin1String(t.areaDialog));
    // The title is the verb for the mode followed by the department's area title, so the page
    // texts need no separate captions for adding and editing an area.
    setWindowTitle((mode == EditMode::Add ? QStringLiteral("增加") : QStringLiteral("修改")) + title);
    auto* root = new QVBoxLayout(this);
    auto* group = new QGroupBox(t.areaGroup, this);
    auto* grid = new QGridLayout(group);
    codeEdit = new QLineEdit(code, group);
    codeEdit->setObjectName(QStringLiteral("ebh"));
    nameEdit = new QLineEdit(name, group);
    nameEdit->setObjectName(QStringLiteral("emc"));
    grid->addWidget(new QLabel(QStringLiteral("区域编号"), group), 0, 0);
    grid->addWidget(codeEdit, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("区域名称"), group), 1, 0);
    grid->addWidget(nameEdit, 1, 1);
    root->addWidget(group);
    addOkCancel(root, "Button1", QStringLiteral("确定[F9]"));
    // The code identifies the area when it is saved, so it can be typed for a new area but not
    // changed on an existing one. save() still reads it from the disabled field.
    codeEdit->setEnabled(mode == EditMode::Add);
    watchKeys({codeEdit, nameEdit, okButton});
}

void VenueAreaDialog::save()
{
    // Both modes go through the same call; m_mode tells it whether the code names a new area or an
    // existing one.
    const EditOutcome r = saveArea(m_session, m_department, m_mode, codeEdit->text(), nameEdit->text());
    endSave(this, r);
}

// ---- Unit dialog ---------------------------------------------------------------------

VenueUnitDialog::VenueUnitDialog(SettingsSession& session, Department department, EditMode mode, QWidget* parent)
    : RecordDialog(parent), m_session(session), m_department(department), m_mode(mode)
{
    const PageTexts& t = pageTexts(department);
    const LayoutVariant& v = layoutVariant(department);
    const QString& unit = v.unit;
    setObjectName(QLatin1String(t.unitDialog));
    setWindowTitle(mode == EditMode::Add ? t.unitAddCaption : t.unitEditCaption);
    auto* root = new QVBoxLayout(this);
    auto* group = new QGroupBox(unit + QStringLiteral("信息"), this);
    auto* grid = new QGridLayout(group);
    // Makes a named, empty field in the given parent. The parameter hides the constructor's own
    // parent, so fields of the batch box can be made in that box and not in the upper group.
    auto edit = [&](const char* name, QWidget* parent) {
        auto* e = new QLineEdit(parent);
        e->setObjectName(QLatin1String(name));
        return e;
    };
    numberEdit = edit("ebh", group);
    nameEdit = edit("emc", group);
    typeList = codeList("elx", group);
    areaList = codeList("eqy", group);
    addTypeButton = namedButton("btnAddType", QStringLiteral("+"), group);
    addAreaButton = namedButton("btnAddArea", QStringLiteral("+"), group);
    grid->addWidget(new QLabel(unit + QStringLiteral("编号"), group), 0, 0);
    grid->addWidget(numberEdit, 0, 1);
    grid->addWidget(new QLabel(unit + QStringLiteral("名称"), group), 1, 0);
    grid->addWidget(nameEdit, 1, 1);
    grid->addWidget(new QLabel(unit + QStringLiteral("类型"), group), 2, 0);
    grid->addWidget(typeList, 2, 1);
    grid->addWidget(addTypeButton, 2, 2);
    grid->addWidget(new QLabel(QStringLiteral("所属区域"), group), 3, 0);
    grid->addWidget(areaList, 3, 1);
    grid->addWidget(addAreaButton, 3, 2);
    // Both fields exist just for a department whose variant has phoneAndLock. For the others the
    // pointers are never set here, which is why fill() and save() test them before use.
    if (v.phoneAndLock) {
        phoneEdit = edit("edh", group);
        lockEdit = edit("ems", group);
        grid->addWidget(new QLabel(QStringLiteral("房间电话"), group), 4, 0);
        grid->addWidget(phoneEdit, 4, 1);
        grid->addWidget(new QLabel(QStringLiteral("门锁编码"), group), 5, 0);
        grid->addWidget(lockEdit, 5, 1);
    }
    root->addWidget(group);

    auto* batch = new QGroupBox(this);
    auto* bl = new QGridLayout(batch);
    batchBox = new QCheckBox(QStringLiteral("批量添加") + unit, batch);
    batchBox->setObjectName(QStringLiteral("check_ct"));
    // Proposed values for a run: ten units, the variant's prefix, and 4 as the digit to skip. They
    // are passed on by save() only if the batch box is checked.
    countEdit = digitsEdit("esl", QStringLiteral("10"), batch);
    prefixEdit = edit("ebs", batch);
    prefixEdit->setText(v.batchPrefix);
    skipEdit = digitsEdit("etgsz", QStringLiteral("4"), batch);
    countUnitLabel = new QLabel(QStringLiteral("个") + unit, batch);
    countUnitLabel->setObjectName(QStringLiteral("lblsl"));
    // The labels are kept in a list for two uses: they are placed by index below, and they go into
    // m_batchParts so that they turn grey together with the fields they explain.
    QList<QLabel*> labels = {new QLabel(QStringLiteral("以上面的") + unit + QStringLiteral("号为起始值，自动向后生成"), batch),
                             countUnitLabel,
                             new QLabel(QStringLiteral("为") + unit + QStringLiteral("加上前缀标识"), batch),
                             new QLabel(unit + QStringLiteral("号逢"), batch), new QLabel(QStringLiteral("跳过"), batch),
                             new QLabel(QStringLiteral("注：批量生成") + unit + QStringLiteral("时，") + unit
                                            + QStringLiteral("名称将自动取名为") + unit + QStringLiteral("编号！"),
                                        batch)};
    bl->addWidget(batchBox, 0, 0, 1, 3);
    bl->addWidget(labels[0], 1, 0);
    bl->addWidget(countEdit, 1, 1);
    bl->addWidget(labels[1], 1, 2);
    bl->addWidget(labels[2], 2, 0);
    bl->addWidget(prefixEdit, 2, 1);
    bl->addWidget(labels[3], 3, 0);
    bl->addWidget(skipEdit, 3, 1);
    bl->addWidget(labels[4], 3, 2);
    bl->addWidget(labels[5], 4, 0, 1, 3);
    root->addWidget(batch);
    addOkCancel(root, "Button1", QStringLiteral("确定[F9]"));
    // The check box itself is left out of this list. batchToggled disables everything in it, and a
    // box that disabled itself could not be checked again.
    m_batchParts = {countEdit, prefixEdit, skipEdit};
    for (QLabel* l : labels) m_batchParts << l;

    // A run of units is added only, never edited.
    if (mode == EditMode::Edit) {
        // The number is what an existing unit is saved under, so it is fixed while editing. fill()
        // can still set it, since a disabled field only refuses the user's typing.
        numberEdit->setEnabled(false);
        batchBox->setEnabled(false);
        for (QWidget* w : m_batchParts) w->setEnabled(false);
    } else if (!v.phoneAndLock) {
        // Tables and hand tags: the box switches between one unit and a run.
        batchToggled(false);
        // The call above is needed because an unchecked new box sends no signal, so the fields
        // would start enabled. A department with phoneAndLock gets no connection: its batch fields
        // stay enabled, and the box takes effect in save() alone.
        connect(batchBox, &QCheckBox::toggled, this, &VenueUnitDialog::batchToggled);
    }
    // Both lists are filled here, before a caller can run fill(), because a stored code can be
    // chosen only among entries that are already there.
    fillTypes();
    fillAreas();
    // Connected after the first fillTypes(), so that filling does not touch the label and it
    // starts with the department's own unit word. Index 2 then shows 个包间, while any other index,
    // also -1 for no choice, shows 个手牌.
    if (department == Department::Recreation) {
        // The third hand-tag type is the private rooms'.
        connect(typeList, &QComboBox::currentIndexChanged, this, [this](int i) {
            countUnitLabel->setText(i == 2 ? QStringLiteral("个包间") : QStringLiteral("个手牌"));
        });
    }
    connect(addTypeButton, &QPushButton::clicked, this, &VenueUnitDialog::addType);
    connect(addAreaButton, &QPushButton::clicked, this, &VenueUnitDialog::addArea);
    // The Enter order is set by chains here because it splits in two: the upper fields and the
    // batch fields each lead to the OK button. For rooms a further chain runs from typeList by
    // phoneEdit and joins the first one in nameEdit.
    auto* enter = new EnterMovesOn(this);
    if (v.phoneAndLock) {
        enter->chain({numberEdit, nameEdit, areaList, lockEdit, okButton});
        enter->chain({typeList, phoneEdit, nameEdit});
    } else {
        enter->chain({numberEdit, nameEdit, typeList, areaList, okButton});
    }
    enter->chain({countEdit, prefixEdit, skipEdit, okButton});
    // The list is empty because the chains above already hold the Enter order that the other
    // dialogs pass here.
    watchKeys({});
}

// Run by hand once with false when a table or hand tag is added, then by each change of the check
// box. It touches the batch parts as a whole and moves the focus to the count only when a run is
// switched on.
void VenueUnitDialog::batchToggled(bool on)
{
    for (QWidget* w : m_batchParts) w->setEnabled(on);
    nameEdit->setEnabled(true);
    if (on) countEdit->setFocus();
}

// Also used after addType(), so the list is read again from the database each time and a type just
// made is among its entries.
void VenueUnitDialog::fillTypes()
{
    fillCodeList(typeList, choicesOr([this] { return typeChoices(m_session.db, m_department); }));
}

void VenueUnitDialog::fillAreas()
{
    fillCodeList(areaList, choicesOr([this] { return areaChoices(m_session.db, m_department); }));
}

// Meant for editing, after the constructor has filled both lists. The values come from the page's
// grid row, with empty phone and lock for departments that have neither.
void VenueUnitDialog::fill(const UnitFields& f)
{
    numberEdit->setText(f.number);
    nameEdit->setText(f.name);
    chooseCode(typeList, f.type);
    // A code that is no longer in the list leaves the box without a choice. The first entry is
    // then taken, so that saving has a type to send; with an empty list nothing can be chosen and
    // the index stays at -1. The area below follows the same rule.
    if (typeList->currentIndex() < 0 && typeList->count() > 0) typeList->setCurrentIndex(0);
    chooseCode(areaList, f.area);
    if (areaList->currentIndex() < 0 && areaList->count() > 0) areaList->setCurrentIndex(0);
    if (phoneEdit) phoneEdit->setText(f.phone);
    if (lockEdit) lockEdit->setText(f.lock);
}

// Collects the fields, saves either one unit or a run, and closes the dialog only on success. A
// refusal is told and the dialog stays open with what was typed.
void VenueUnitDialog::save()
{
    // Built for a run as well, since that is how the chosen type and area reach addUnitBatch; the
    // number, count, prefix and skip digit go in their own structure.
    const UnitFields f{numberEdit->text(), nameEdit->text(), chosenCode(typeList), chosenCode(areaList),
                       phoneEdit ? phoneEdit->text() : QString(), lockEdit ? lockEdit->text() : QString()};
    // Override cursors are stacked, so this call needs exactly one restore. It comes right after
    // the save and before tellRefusal, or the message would appear under the wait cursor.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The mode is tested too, so that editing can never start a run, whatever the state of the
    // box.
    const bool batch = m_mode == EditMode::Add && batchBox->isChecked();
    const EditOutcome r =
        batch ? addUnitBatch(m_session, m_department,
                             {numberEdit->text(), countEdit->text(), prefixEdit->text(), skipEdit->text()}, f)
              : saveUnit(m_session, m_department, m_mode, f);
    QApplication::restoreOverrideCursor();
    if (!r.ok()) {
        tellRefusal(this, r);
        return;
    }
    // A run has no single key, so one is put together from the prefix and the start number for the
    // page to select. Going through a number drops leading zeros: prefix "A" with "008" gives
    // "A8", and with no prefix it gives "8". A single unit uses the key reported by the save.
    acceptSaved(batch ? prefixEdit->text().trimmed() + QString::number(numberEdit->text().trimmed().toLongLong())
                      : r.key);
}

// The type dialog gets this dialog's opener because it can itself open further dialogs for menus
// and plans. The list is refilled before the choice is made, since the new type's code is not
// among the old entries.
void VenueUnitDialog::addType()
{
    auto* d = new VenueTypeDialog(m_session, m_department, EditMode::Add, this);
    d->opener = opener;
    const QString made = showAdding(d, opener);
    fillTypes();
    chooseMadeOrFirst(typeList, made);
}

// Works like addType, except that the area dialog has no add buttons of its own and so is given no
// opener.
void VenueUnitDialog::addArea()
{
    auto* d = new VenueAreaDialog(m_session, m_department, EditMode::Add, {}, {}, this);
    const QString made = showAdding(d, opener);
    fillAreas();
    chooseMadeOrFirst(areaList, made);
}

// ---- Automatic item dialog -------------------------------------------------------------

AutoItemDialog::AutoItemDialog(QSqlDatabase db, const QList<TypeAutoItem>& taken, QWidget* parent)
    : RecordDialog(parent), m_db(db), m_taken(taken)
{
    setObjectName(QStringLiteral("Tfzdjd"));
    setWindowTitle(QStringLiteral("自动加单项目"));
    auto* root = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("消费项目信息"), this);
    auto* grid = new QGridLayout(group);
    codeEdit = new QLineEdit(group);
    codeEdit->setObjectName(QStringLiteral("ebh"));
    pickButton = namedButton("ImgBtn1", QStringLiteral("..."), group);
    nameLabel = namedLabel("lblmc", group);
    quantityEdit = digitsEdit("esl", QStringLiteral("1"), group);
    unitLabel = namedLabel("lbldw", group);
    defaultItem = new QRadioButton(QStringLiteral("作为默认加单项"), group);
    defaultItem->setObjectName(QStringLiteral("rbDefault"));
    // Adding by default is the starting choice. The two radio buttons share a parent, so checking
    // one clears the other, and save() needs to read just this one.
    defaultItem->setChecked(true);
    optionalItem = new QRadioButton(QStringLiteral("作为可选加单项"), group);
    optionalItem->setObjectName(QStringLiteral("rbOptional"));
    grid->addWidget(new QLabel(QStringLiteral("项目编号"), group), 0, 0);
    grid->addWidget(codeEdit, 0, 1);
    grid->addWidget(pickButton, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("项目名称"), group), 1, 0);
    grid->addWidget(nameLabel, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("加单数量"), group), 2, 0);
    grid->addWidget(quantityEdit, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("计价单位"), group), 3, 0);
    grid->addWidget(unitLabel, 3, 1);
    grid->addWidget(defaultItem, 4, 0);
    grid->addWidget(optionalItem, 4, 1);
    root->addWidget(group);
    addOkCancel(root, "Button1", QStringLiteral("确定[F9]"));
    connect(pickButton, &QPushButton::clicked, this, &AutoItemDialog::pick);
    // A quantity left empty goes back to 1 as soon as the field is left. Any other text stays as
    // it is and is judged by save().
    connect(quantityEdit, &QLineEdit::editingFinished, this, [this] {
        if (quantityEdit->text().trimmed().isEmpty()) quantityEdit->setText(QStringLiteral("1"));
    });
    // A code is picked, never typed: any key in the field opens the picker.
    codeEdit->installEventFilter(this);
    // codeEdit is missing from this list because the event filter already handles Enter in it.
    watchKeys({quantityEdit, okButton});
}

// Keeps the code field for display while leaving it able to take the focus. Returning true
// swallows the key, so a letter that opens the picker never lands in the field. Keys that carry no
// text, such as arrows and function keys, pass on, and so does Escape.
bool AutoItemDialog::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == codeEdit && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // Enter is tested before the text check, because it carries text itself and would
        // otherwise open the picker instead of moving on to the quantity.
        if (isEnterPress(e)) {
            quantityEdit->setFocus();
            return true;
        }
        if (!k->text().isEmpty() && k->key() != Qt::Key_Escape) {
            pick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}

// Calls the picker function held by the dialog, which addItem takes over from the type dialog. An
// empty code means that nothing was picked, and the earlier choice stays as it was.
void AutoItemDialog::pick()
{
    const TypeAutoItem picked = picker(m_db, this);
    if (picked.code.isEmpty()) return;
    // The whole item is kept, not just the three texts shown, because the type dialog later needs
    // its other details as well.
    m_item = picked;
    codeEdit->setText(picked.code);
    nameLabel->setText(picked.name);
    unitLabel->setText(picked.unit);
}

// The checks run in order: code present, quantity above zero, code known, not yet taken. The first
// that fails is told together with the name of the field concerned, and m_item keeps its old
// quantity and flag until all have passed.
void AutoItemDialog::save()
{
    const QString code = codeEdit->text().trimmed();
    if (code.isEmpty()) {
        tellRefusal(this, EditResult::refused(QStringLiteral("菜品编号不能为空！"), QStringLiteral("ebh")));
        return;
    }
    // The quantity is checked as a whole number of thousandths, which avoids rounding: "2" becomes
    // 2000, and "0" is refused by the test for zero or less.
    int64_t thousandths = 0;
    if (!parseScaledDecimal(quantityEdit->text().trimmed(), 3, &thousandths) || thousandths <= 0) {
        tellRefusal(this, EditResult::refused(QStringLiteral("加单数量必须大于0！"), QStringLiteral("esl")));
        return;
    }
    // The code shown must belong to the item last picked, compared without regard to case. This
    // ties the name, unit and details in m_item to the code being saved; a code with no picked
    // item behind it is refused.
    if (nameLabel->text().trimmed().isEmpty() || m_item.code.compare(code, Qt::CaseInsensitive) != 0) {
        tellRefusal(this, EditResult::refused(QStringLiteral("您所输入的商品编号不存在！"), QStringLiteral("ebh")));
        return;
    }
    // Case is ignored here too, so "a01" is refused if the type already has "A01".
    for (const TypeAutoItem& t : m_taken)
        if (t.code.compare(code, Qt::CaseInsensitive) == 0) {
            tellRefusal(this, EditResult::refused(QStringLiteral("此商品已添加！"), QStringLiteral("ebh")));
            return;
        }
    // The quantity is written back from the parsed number, so equal amounts typed differently are
    // stored in the same form.
    m_item.quantity = formatScaledDecimal(thousandths, 3);
    m_item.byDefault = defaultItem->isChecked();
    // A plain accept, since nothing has gone to the database yet. The accepted signal lets
    // VenueTypeDialog::addItem take the item, and it is stored when the unit type is saved.
    accept();
}

// ---- Unit type dialog -----------------------------------------------------------------------

VenueTypeDialog::VenueTypeDialog(SettingsSession& session, Department department, EditMode mode, QWidget* parent)
    : RecordDialog(parent), m_session(session), m_department(department), m_mode(mode)
{
    const PageTexts& t = pageTexts(department);
    const LayoutVariant& v = layoutVariant(department);
    const bool rooms = v.roomPricing;
    const bool tags = department == Department::Recreation;
    setObjectName(QLatin1String(t.typeDialog));
    setWindowTitle(mode == EditMode::Add ? t.typeAddCaption : QStringLiteral("修改") + v.type);
    auto* root = new QVBoxLayout(this);
    auto* group = new QGroupBox(v.type + QStringLiteral("基本信息"), this);
    auto* grid = new QGridLayout(group);
    nameEdit = new QLineEdit(group);
    nameEdit->setObjectName(QStringLiteral("emc"));
    menuList = codeList("ecp", group);
    // The proposed capacity is 2 for a room and 10 otherwise. Hand tags do not show this field,
    // yet its value is still sent along when the type is saved.
    bedsEdit = digitsEdit("ers", rooms ? QStringLiteral("2") : QStringLiteral("10"), group);
    discountList = codeList("eyhfa", group);
    serviceFeeList = codeList("efwf", group);
    minimumBasisList = codeList("ezdxffs", group);
    minimumEdit = amountEdit("ezdxf", QStringLiteral("0.00"), group);
    addServiceFeeButton = namedButton("Button7", QStringLiteral("+"), group);
    addMenuButton = namedButton("Button5", QStringLiteral("+"), group);
    addDiscountButton = namedButton("Button10", QStringLiteral("+"), group);
    int row = 0;
    // Adds one row with a label, a widget and possibly a plus button, and counts up the shared row
    // number. The form's order is thus simply the order of the calls.
    auto line = [&](const QString& label, QWidget* w, QWidget* plus = nullptr) {
        grid->addWidget(new QLabel(label, group), row, 0);
        grid->addWidget(w, row, 1);
        if (plus) grid->addWidget(plus, row, 2);
        ++row;
    };
    QList<QWidget*> enterOrder;
    // The widgets made in this branch exist for rooms alone. Code elsewhere either tests
    // roomPricing or checks the pointer before it touches them.
    if (rooms) {
        depositEdit = amountEdit("eyj", QStringLiteral("0"), group);
        priceEdit = amountEdit("efj", QStringLiteral("0"), group);
        wholeDayList = codeList("eqtjf", group);
        hourlyStaysList = codeList("ezdf", group);
        hourlyList = codeList("ezdjf", group);
        midnightStaysList = codeList("ewyf", group);
        midnightPriceEdit = amountEdit("ewyfj", QStringLiteral("0"), group);
        addWholeDayButton = namedButton("Button8", QStringLiteral("+"), group);
        addHourlyButton = namedButton("Button9", QStringLiteral("+"), group);
        line(v.type, nameEdit);
        line(QStringLiteral("适用菜单"), menuList, addMenuButton);
        line(QStringLiteral("床位数量"), bedsEdit);
        line(QStringLiteral("预设押金"), depositEdit);
        line(QStringLiteral("全天房价"), priceEdit);
        line(QStringLiteral("全天计费"), wholeDayList, addWholeDayButton);
        line(QStringLiteral("开钟点房"), hourlyStaysList);
        line(QStringLiteral("钟点计费"), hourlyList, addHourlyButton);
        line(QStringLiteral("开午夜房"), midnightStaysList);
        line(QStringLiteral("午夜房价"), midnightPriceEdit);
        line(QStringLiteral("优惠方案"), discountList, addDiscountButton);
        line(QStringLiteral("服务费方案"), serviceFeeList, addServiceFeeButton);
        // The minimum charge is not asked for rooms.
        minimumBasisList->hide();
        // These two are in no layout. Without hiding they would be drawn over the corner of the
        // group, while hidden they still supply their values to fields().
        minimumEdit->hide();
        enterOrder = {nameEdit, menuList, bedsEdit, depositEdit, priceEdit, wholeDayList, hourlyStaysList,
                      hourlyList, midnightStaysList, midnightPriceEdit, discountList, serviceFeeList};
    } else if (tags) {
        // The kind list is made for hand tags alone; fillLists(), fill() and fields() skip it when
        // the pointer is null.
        kindList = codeList("exz", group);
        line(v.type, nameEdit);
        line(QStringLiteral("手牌性质"), kindList);
        line(QStringLiteral("最低消费"), minimumEdit);
        line(QStringLiteral("适用菜单"), menuList, addMenuButton);
        line(QStringLiteral("服务费方案"), serviceFeeList, addServiceFeeButton);
        line(QStringLiteral("优惠方案"), discountList, addDiscountButton);
        // The capacity is kept, not asked; the basis is per hand tag.
        bedsEdit->hide();
        minimumBasisList->hide();
        enterOrder = {nameEdit, kindList, minimumEdit, menuList, serviceFeeList, discountList};
    } else {
        line(v.type, nameEdit);
        line(QStringLiteral("容纳人数"), bedsEdit);
        // The basis and the amount share one grid cell, so they are wrapped in a widget with no
        // margins that lines up with the rows around it.
        auto* minimum = new QWidget(group);
        auto* ml = new QHBoxLayout(minimum);
        ml->setContentsMargins(0, 0, 0, 0);
        ml->addWidget(minimumBasisList);
        ml->addWidget(minimumEdit);
        line(QStringLiteral("最低消费"), minimum);
        line(QStringLiteral("适用菜单"), menuList, addMenuButton);
        line(QStringLiteral("服务费方案"), serviceFeeList, addServiceFeeButton);
        line(QStringLiteral("优惠方案"), discountList, addDiscountButton);
        enterOrder = {nameEdit, bedsEdit, minimumBasisList, minimumEdit, menuList, serviceFeeList, discountList};
    }
    root->addWidget(group);

    auto* items = new QGroupBox(t.itemGroup, this);
    auto* il = new QVBoxLayout(items);
    itemGrid = readOnlyGrid({QStringLiteral("商品编号"), QStringLiteral("商品名称"), QStringLiteral("数量"),
                             QStringLiteral("单位"), QStringLiteral("商品类型"), QStringLiteral("默认加单项")}, items);
    itemGrid->setObjectName(QStringLiteral("DBGrid1"));
    // The hidden category keeps its column so that the positions match the cells written by
    // showItems(). The last column, the default flag, is shown for hand tags only.
    itemGrid->setColumnHidden(4, true);
    itemGrid->setColumnHidden(5, !tags);
    il->addWidget(itemGrid);
    auto* ib = new QHBoxLayout;
    addItemButton = namedButton("Button3", QStringLiteral("添加商品"), items);
    removeItemButton = namedButton("Button4", QStringLiteral("删除商品"), items);
    perRoom = new QRadioButton(t.perUnit, items);
    perRoom->setObjectName(QStringLiteral("rbPerRoom"));
    // fields() reads just the perGuest button, so this start value means per unit. Hand tags hide
    // both buttons and keep that choice unless fill() loads another.
    perRoom->setChecked(true);
    perGuest = new QRadioButton(t.perGuest, items);
    perGuest->setObjectName(QStringLiteral("rbPerGuest"));
    for (QWidget* w : std::initializer_list<QWidget*>{addItemButton, removeItemButton, perRoom, perGuest}) ib->addWidget(w);
    // Hand tags add their items per tag.
    perRoom->setVisible(!tags);
    perGuest->setVisible(!tags);
    il->addLayout(ib);
    root->addWidget(items);
    addOkCancel(root, "Button1", QStringLiteral("确定[F9]"));

    // Comes after all the branches, since it fills lists that they create, and before the dialog
    // is returned to a caller that may run fill(). Codes can be chosen only from filled lists.
    fillLists();
    connect(addItemButton, &QPushButton::clicked, this, &VenueTypeDialog::addItem);
    connect(removeItemButton, &QPushButton::clicked, this, &VenueTypeDialog::removeItem);
    connect(addServiceFeeButton, &QPushButton::clicked, this, &VenueTypeDialog::addServiceFeePlan);
    connect(addMenuButton, &QPushButton::clicked, this, &VenueTypeDialog::addMenu);
    connect(addDiscountButton, &QPushButton::clicked, this, &VenueTypeDialog::addDiscountPlan);
    // The two buttons were made in the rooms branch, and connecting a null button would fail at
    // run time.
    if (rooms) {
        connect(addWholeDayButton, &QPushButton::clicked, this, &VenueTypeDialog::addWholeDayPlan);
        connect(addHourlyButton, &QPushButton::clicked, this, &VenueTypeDialog::addHourlyPlan);
    }
    // The OK button is appended last, after addOkCancel has made it, so Enter in the last field
    // leads to it.
    watchKeys(enterOrder << okButton);
}

// The queries name the caption column first and the code column second, matching the pairs written
// out by hand below. The same queries are repeated in the add methods, so a change to one has to
// be made in both places.
void VenueTypeDialog::fillLists()
{
    const QSqlDatabase& db = m_session.db;
    fillCodeList(menuList, choicesOr(db, QStringLiteral("select cpxx_mc,cpxx_bh from cpxx order by cpxx_bh")));
    // The extra first entry stands for having no plan. Its caption and its code are the same
    // constant, so choosing it sends kNoPlan to the save.
    fillCodeList(serviceFeeList, choicesOr(db, QStringLiteral("select fwfy_mc,fwfy_bh from fwfy order by fwfy_bh")),
                 {kNoPlan, kNoPlan});
    fillCodeList(discountList, choicesOr(db, QStringLiteral("select Dzfa_mc,Dzfa_bh from dzfa order by dzfa_bh")),
                 {kNoPlan, kNoPlan});
    // Here each caption is its own code. That lets fields() read the basis as plain text while
    // fill() finds it by code.
    fillCodeList(minimumBasisList, {{QStringLiteral("每桌"), QStringLiteral("每桌")}, {QStringLiteral("每人"), QStringLiteral("每人")}});
    if (kindList)
        fillCodeList(kindList, {{QStringLiteral("男"), QStringLiteral("男")}, {QStringLiteral("女"), QStringLiteral("女")},
                                {QStringLiteral("包间"), QStringLiteral("包间")}});
    // The lists below exist only with room pricing; going on for another department would use null
    // pointers.
    if (!layoutVariant(m_department).roomPricing) return;
    fillCodeList(hourlyList, choicesOr(db, QStringLiteral("select jsfa_mc,jsfa_bh from Jsfa order by jsfa_bh")),
                 {QStringLiteral("不计费"), kNoBilling});
    fillCodeList(wholeDayList, choicesOr(db, QStringLiteral("select Qtjf_mc,Qtjf_bh from Qtjf order by Qtjf_bh")),
                 {QStringLiteral("不计费"), kNoBilling});
    const Choices allowed = {{kAllowed, kAllowed}, {kNotAllowed, kNotAllowed}};
    fillCodeList(hourlyStaysList, allowed);
    fillCodeList(midnightStaysList, allowed);
    // Index 1 is kNotAllowed, so a new room type starts without midnight stays until the user
    // allows them.
    midnightStaysList->setCurrentIndex(1);
}

// Called by the page before an existing type is shown. It replaces the proposed values from the
// constructor and takes over the item lists, which fields() later returns.
void VenueTypeDialog::fill(const UnitTypeFields& f)
{
    // The code has no field in the form. It is carried from here to fields() and stays empty for a
    // type being added.
    m_code = f.code;
    nameEdit->setText(f.name);
    bedsEdit->setText(f.capacity);
    minimumEdit->setText(f.minimumCharge);
    // A stored "none" or a plan gone since falls back to the first entry;
    // the menu (and a room's whole-day plan) is asked for again.
    auto orFirst = [](QComboBox* b, const QString& code) {
        chooseCode(b, code);
        if (b->currentIndex() < 0 && b->count() > 0) b->setCurrentIndex(0);
    };
    // Chosen without the fallback on purpose: a menu that no longer exists leaves the box empty,
    // so the type does not silently move to another menu.
    chooseCode(menuList, f.menu);
    orFirst(minimumBasisList, f.minimumBasis);
    orFirst(serviceFeeList, f.serviceFee);
    orFirst(discountList, f.discount);
    if (kindList) orFirst(kindList, f.kind);
    (f.perGuest ? perGuest : perRoom)->setChecked(true);
    if (layoutVariant(m_department).roomPricing) {
        orFirst(hourlyList, f.hourlyPlan);
        chooseCode(wholeDayList, f.wholeDayPlan);
        orFirst(hourlyStaysList, f.hourlyStays);
        orFirst(midnightStaysList, f.midnightStays);
        priceEdit->setText(f.price);
        depositEdit->setText(f.deposit);
        midnightPriceEdit->setText(f.midnightPrice);
    }
    // Two lists are kept: m_items changes as the user adds and removes, m_loadedItems stays as
    // read. Both go to the save, which thus receives the state before and after.
    m_items = f.items;
    m_loadedItems = f.loadedItems;
    showItems();
}

// The counterpart of fill(): gathers the form into one structure without checking it. Members that
// do not apply to the department keep their default values.
UnitTypeFields VenueTypeDialog::fields() const
{
    UnitTypeFields f;
    f.code = m_code;
    f.name = nameEdit->text();
    f.menu = chosenCode(menuList);
    f.capacity = bedsEdit->text();
    f.minimumCharge = minimumEdit->text();
    // The text can stand for the code here, as fillLists() gave each entry the same string for
    // both. The two stay lists for rooms work the same way.
    f.minimumBasis = minimumBasisList->currentText();
    f.serviceFee = chosenCode(serviceFeeList);
    f.perGuest = perGuest->isChecked();
    f.discount = chosenCode(discountList);
    if (kindList) f.kind = chosenCode(kindList);
    if (layoutVariant(m_department).roomPricing) {
        f.price = priceEdit->text();
        f.deposit = depositEdit->text();
        f.hourlyStays = hourlyStaysList->currentText();
        f.wholeDayPlan = chosenCode(wholeDayList);
        f.hourlyPlan = chosenCode(hourlyList);
        f.midnightStays = midnightStaysList->currentText();
        f.midnightPrice = midnightPriceEdit->text();
    }
    f.items = m_items;
    f.loadedItems = m_loadedItems;
    return f;
}

// Rebuilds the grid from m_items, so that row r shows m_items[r]. removeItem() relies on this, and
// so every change to the list has to be followed by this call.
void VenueTypeDialog::showItems()
{
    itemGrid->setRowCount(0);
    for (const TypeAutoItem& i : m_items) {
        const int r = itemGrid->rowCount();
        itemGrid->insertRow(r);
        // The order must match the column titles given in the constructor, since cells are placed
        // by position. The grid takes ownership of the cell objects and deletes them when the row
        // count is set to zero.
        const QStringList cells = {i.code, i.name, i.quantity, i.unit, i.category,
                                   i.byDefault ? QStringLiteral("1") : QStringLiteral("0")};
        for (int c = 0; c < cells.size(); ++c) itemGrid->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
    // Selecting the first row gives the delete button something to act on right away.
    if (!m_items.isEmpty()) itemGrid->selectRow(0);
}

// The current items are passed in so that a duplicate can be refused inside the dialog. Its picker
// is handed over before it is shown, because the dialog has to call it.
void VenueTypeDialog::addItem()
{
    auto* d = new AutoItemDialog(m_session.db, m_items, this);
    d->picker = picker;
    // Connected before the dialog is shown, so that accepting it is not missed. Cancelling sends
    // no accepted signal and leaves the list untouched.
    connect(d, &QDialog::accepted, this, [this, d] {
        m_items << d->item();
        // Codes are compared as text, so "10" comes before "9". Sorting the list itself, rather
        // than the grid, keeps rows and items in step.
        std::sort(m_items.begin(), m_items.end(),
                  [](const TypeAutoItem& a, const TypeAutoItem& b) { return a.code < b.code; });
        showItems();
    });
    showModal(d, opener);
}

void VenueTypeDialog::removeItem()
{
    const int r = itemGrid->currentRow();
    // With no current row the index is -1, so the button does nothing on an empty grid.
    if (r < 0 || r >= m_items.size()) return;
    m_items.removeAt(r);
    showItems();
}

// The pattern shared by the add buttons of this dialog: show the dialog for a new record, read the
// list again so that it contains the record, then choose it. The refill also runs if nothing was
// added.
void VenueTypeDialog::addWholeDayPlan()
{
    if (!wholeDayList) return;
    const QString made = showAdding(new WholeDayPlanDialog(m_session, EditMode::Add, {}, this), opener);
    fillCodeList(wholeDayList,
                 choicesOr(m_session.db, QStringLiteral("select Qtjf_mc,Qtjf_bh from Qtjf order by Qtjf_bh")),
                 {QStringLiteral("不计费"), kNoBilling});
    chooseMadeOrFirst(wholeDayList, made);
}

void VenueTypeDialog::addHourlyPlan()
{
    // The list exists for rooms alone, so for the other departments there is nothing to refill.
    if (!hourlyList) return;
    const QString made = showAdding(new HourlyPlanDialog(m_session, EditMode::Add, {}, this), opener);
    fillCodeList(hourlyList, choicesOr(m_session.db, QStringLiteral("select jsfa_mc,jsfa_bh from Jsfa order by jsfa_bh")),
                 {QStringLiteral("不计费"), kNoBilling});
    chooseMadeOrFirst(hourlyList, made);
}

// The extra entry for no plan is given again, because filling replaces the whole list and it would
// otherwise be lost after the first added plan.
void VenueTypeDialog::addServiceFeePlan()
{
    const QString made = showAdding(new ServiceFeeDialog(m_session, EditMode::Add, {}, this), opener);
    fillCodeList(serviceFeeList,
                 choicesOr(m_session.db, QStringLiteral("select fwfy_mc,fwfy_bh from fwfy order by fwfy_bh")),
                 {kNoPlan, kNoPlan});
    chooseMadeOrFirst(serviceFeeList, made);
}

// The menu dialog takes no mode, so its three empty strings stand for a new menu, and the title
// for adding is set from here. The list gets no extra first entry, as a type is expected to have a
// menu.
void VenueTypeDialog::addMenu()
{
    auto* dialog = new MenuDialog(m_session, QString(), QString(), QString(), this);
    dialog->setWindowTitle(QStringLiteral("增加菜单"));
    const QString made = showAdding(dialog, opener);
    fillCodeList(menuList, choicesOr(m_session.db, QStringLiteral("select cpxx_mc,cpxx_bh from cpxx order by cpxx_bh")));
    chooseMadeOrFirst(menuList, made);
}

void VenueTypeDialog::addDiscountPlan()
{
    auto* dialog = new PlanDialog(m_session, QString(), this);
    // Handed on so that dialogs opened from within the plan dialog are shown in the same way as
    // this one.
    dialog->opener = opener;
    const QString made = showAdding(dialog, opener);
    fillCodeList(discountList, choicesOr(m_session.db, QStringLiteral("select Dzfa_mc,Dzfa_bh from dzfa order by dzfa_bh")),
                 {kNoPlan, kNoPlan});
    chooseMadeOrFirst(discountList, made);
}

void VenueTypeDialog::save()
{
    // The items travel inside fields(), so the type and its automatic items are passed to the save
    // in one call.
    const EditOutcome r = saveUnitType(m_session, m_department, m_mode, fields());
    endSave(this, r);
}

// ---- The page -------------------------------------------------------------------------

namespace {

// A tab's page, added before its parts so that they are made in it and
// never moved (a widget moved to a new parent is polished again).
QWidget* addTabPage(QTabWidget* tabs, const QString& caption, const char* name)
{
    // The page is made as a child of the tab widget and added at once; the caller then fills it.
    // The order of the calls fixes the tab index, which the page's currentChanged handler relies
    // on.
    auto* page = new QWidget(tabs);
    page->setObjectName(QLatin1String(name));
    tabs->addTab(page, caption);
    return page;
}

// Lays out a tab: its buttons in a row, then `above`, the grid and `below`.
void layOutTab(QWidget* page, const QList<QPushButton*>& buttons, QTableView* grid, QWidget* above = nullptr,
               QWidget* below = nullptr)
{
    auto* root = new QVBoxLayout(page);
    auto* row = new QHBoxLayout;
    for (QPushButton* b : buttons) row->addWidget(b);
    // Takes up the spare width, so the buttons keep their size and stay on the left.
    row->addStretch(1);
    root->addLayout(row);
    if (above) root->addWidget(above);
    // Only the grid has a stretch factor, so it takes the extra height when the window grows.
    root->addWidget(grid, 1);
    if (below) root->addWidget(below);
}

using Columns = QList<ColumnSpec>;

// The name has to stay at index 1, since reloadRooms() hides that column by number for rooms.
Columns unitColumns(Department department)
{
    if (department == Department::Rooms)
        return {{QStringLiteral("Ctxx_bh"), QStringLiteral("房间号")},
                {QStringLiteral("Ctxx_mc"), QStringLiteral("房间名称")},
                {QStringLiteral("Ctlx_mc"), QStringLiteral("房间类型")},
                {QStringLiteral("Ctqy_mc"), QStringLiteral("所属区域")},
                {QStringLiteral("Ctxx_zt"), QStringLiteral("房间状态")},
                {QStringLiteral("ctxx_dh"), QStringLiteral("房间电话")},
                {QStringLiteral("ctxx_lock"), QStringLiteral("门锁编码")}};
    const QString& unit = layoutVariant(department).unit;
    return {{QStringLiteral("Ctxx_bh"), unit + QStringLiteral("编号")},
            {QStringLiteral("Ctxx_mc"), unit + QStringLiteral("名称")},
            {QStringLiteral("Ctlx_mc"), unit + QStringLiteral("类型")},
            {QStringLiteral("Ctqy_mc"), QStringLiteral("所属区域")},
            {QStringLiteral("Ctxx_zt"), unit + QStringLiteral("状态")}};
}

// Every department has its own columns and order. For hand tags the minimum-charge basis must stay
// at index 3, the column that reloadTypes() hides.
Columns typeColumns(Department department)
{
    switch (department) {
    case Department::Rooms:
        return {{QStringLiteral("Ctlx_mc"), QStringLiteral("类型名称")},
                {QStringLiteral("Ctlx_rs"), QStringLiteral("容纳人数")},
                {QStringLiteral("Cpxx_mc"), QStringLiteral("适用菜单")},
                {QStringLiteral("fwfy_mc"), QStringLiteral("服务费方式")},
                {QStringLiteral("Dzfa_mc"), QStringLiteral("优惠方案")},
                {QStringLiteral("Ctlx_zdjdfs"), QStringLiteral("自动加单方式")},
                {QStringLiteral("ctlx_zdf"), QStringLiteral("开钟点房")},
                {QStringLiteral("qtjf_mc"), QStringLiteral("全天计费")},
                {QStringLiteral("jsfa_mc"), QStringLiteral("钟点计费")}};
    case Department::Dining:
        return {{QStringLiteral("Ctlx_mc"), QStringLiteral("类型名称")},
                {QStringLiteral("Ctlx_rs"), QStringLiteral("容纳人数")},
                {QStringLiteral("Cpxx_mc"), QStringLiteral("适用菜单")},
                {QStringLiteral("Ctlx_zdxffs"), QStringLiteral("最低消费方式 ")},
                {QStringLiteral("fwfy_mc"), QStringLiteral("服务费方式")},
                {QStringLiteral("Dzfa_mc"), QStringLiteral("优惠方案")},
                {QStringLiteral("Ctlx_zdjdfs"), QStringLiteral("自动加单方式")}};
    case Department::Recreation:
        return {{QStringLiteral("Ctlx_mc"), QStringLiteral("手牌类型")},
                {QStringLiteral("Ctlx_xz"), QStringLiteral("手牌性质")},
                {QStringLiteral("Cpxx_mc"), QStringLiteral("适用菜单")},
                {QStringLiteral("Ctlx_zdxffs"), QStringLiteral("最低消费方式 ")},
                {QStringLiteral("Ctlx_zdxf"), QStringLiteral("最低消费金额"), ColumnFormat::AmountOrZero},
                {QStringLiteral("fwfy_mc"), QStringLiteral("服务费方式")},
                {QStringLiteral("Dzfa_mc"), QStringLiteral("优惠方案")},
                {QStringLiteral("Ctlx_zdjdfs"), QStringLiteral("自动加单方式")}};
    }
    // Not reached for the three departments; it gives the function a value for anything else.
    return {};
}

} // namespace

// Only the unit tab is built and read here. The other two get an empty page and a model, and their
// grids and buttons are made by buildTab when they are first needed, so those pointers must not be
// used before then.
VenueLayoutPage::VenueLayoutPage(SettingsSession& session, Department department, QWidget* parent)
    : QWidget(parent), m_session(session), m_department(department)
{
    const PageTexts& t = pageTexts(department);
    const LayoutVariant& v = layoutVariant(department);
    setObjectName(v.page);
    setWindowTitle(t.caption);
    auto* root = new QVBoxLayout(this);
    tabs = new BandedTabWidget(this);
    tabs->setObjectName(QStringLiteral("PageControl1"));
    root->addWidget(tabs);

    // All three models exist from the start and belong to the page. A reload can therefore read
    // rows into a model before its grid has been made.
    m_rooms = new RowsModel(unitColumns(department), this);
    m_types = new RowsModel(typeColumns(department), this);
    m_areas = new RowsModel({{QStringLiteral("Ctqy_bh"), QStringLiteral("区域编号")},
                             {QStringLiteral("Ctqy_mc"), QStringLiteral("区域名称")}},
                            this);

    QWidget* roomTab = addTabPage(tabs, t.tabs[0], "TabSheet1");
    m_typeTab = addTabPage(tabs, t.tabs[1], "TabSheet2");
    m_areaTab = addTabPage(tabs, t.tabs[2], "TabSheet3");
    // its model given once read (reloadRooms), laid out once over the rows
    roomGrid = listGrid(roomTab, nullptr, "DBGrid3");

    addRoomButton = namedButton("Button7", QStringLiteral("添加 [F5]"), roomTab);
    editRoomButton = namedButton("Button8", QStringLiteral("修改 [F4]"), roomTab);
    deleteRoomButton = namedButton("Button9", QStringLiteral("删除 [Del]"), roomTab);

    auto* search = new QWidget(roomTab);
    auto* sl = new QHBoxLayout(search);
    sl->setContentsMargins(0, 0, 0, 0);
    searchEdit = new QLineEdit(search);
    searchEdit->setObjectName(QStringLiteral("ebh"));
    typeFilter = codeList("comlx", search);
    sl->addWidget(new QLabel(v.unit + QStringLiteral("编号、名称："), search));
    sl->addWidget(searchEdit);
    sl->addWidget(new QLabel(v.unit + QStringLiteral("类型："), search));
    sl->addWidget(typeFilter);
    roomCount = namedLabel("lblCount", roomTab);

    layOutTab(roomTab, {addRoomButton, editRoomButton, deleteRoomButton}, roomGrid, search, roomCount);

    connect(addRoomButton, &QPushButton::clicked, this, &VenueLayoutPage::addRoom);
    connect(editRoomButton, &QPushButton::clicked, this, &VenueLayoutPage::editRoom);
    connect(deleteRoomButton, &QPushButton::clicked, this, &VenueLayoutPage::deleteRoom);
    connect(roomGrid, &QTableView::doubleClicked, this, &VenueLayoutPage::editRoom);
    // Each typed character starts a new read, so the list follows the search text; the type filter
    // does the same on a change of choice.
    connect(searchEdit, &QLineEdit::textChanged, this, [this] { reloadRooms(); });
    connect(typeFilter, &QComboBox::currentIndexChanged, this, [this] { reloadRooms(); });
    // The types and the areas are built and read when their tab is first shown.
    connect(tabs, &QTabWidget::currentChanged, this, [this](int tab) {
        // The grid pointer doubles as the mark that a tab has been built. Coming back to a tab
        // does not read it again; later reads follow an add, a change or a deletion.
        if (tab == 1 && !typeGrid) reloadTypes();
        if (tab == 2 && !areaGrid) reloadAreas();
    });

    // F5, F4 and Del act on the tab shown: only its buttons are visible.
    m_keys = new KeysFirst(this, {{Qt::Key_F5, addRoomButton}, {Qt::Key_F4, editRoomButton},
                                  {Qt::Key_Delete, deleteRoomButton}});
    // The key table starts with the unit tab's buttons. It is set up before any tab can be built,
    // because buildTab adds its own buttons to m_keys.
    m_keys->watch();

    // The filter comes first, because reloadRooms() reads the chosen type from it. Its signals are
    // blocked while it fills, so the units are read once, by the next line.
    rebuildTypeFilter();
    reloadRooms();
}

void VenueLayoutPage::showEvent(QShowEvent* e)
{
    // shown again: the types may have changed meanwhile (the first show follows the constructor's read)
    if (m_shownBefore) rebuildTypeFilter();
    m_shownBefore = true;
    QWidget::showEvent(e);
}

void VenueLayoutPage::rebuildTypeFilter()
{
    // Clearing and filling the list changes its index, and without the blocker each change would
    // start a read of the units.
    const QSignalBlocker block(typeFilter);
    // The first entry has the code "*", which reloadRooms() passes on as the type when no single
    // type is chosen.
    fillCodeList(typeFilter, choicesOr([this] { return typeChoices(m_session.db, m_department); }),
                 {pageTexts(m_department).allTypes, QStringLiteral("*")});
}


// A tab's buttons and grid, made when the tab is first needed: the first
// screen shows only the units.
QTableView* VenueLayoutPage::buildTab(QWidget* page, RowsModel* model, const char* gridName,
                                      const std::array<const char*, 3>& buttonNames,
                                      const std::array<QPushButton**, 3>& buttons)
{
    // Index 0 is add, 1 edit and 2 delete, in the captions as in both arrays the callers pass. The
    // keys F5, F4 and Del below are tied to the same positions.
    const std::array<QString, 3> captions = {QStringLiteral("添加 [F5]"), QStringLiteral("修改 [F4]"),
                                             QStringLiteral("删除 [Del]")};
    QTableView* grid = listGrid(page, model, gridName);
    // The arrays hold addresses of the page's own button pointers, so this line sets those
    // members. The callers can connect them as soon as this method returns.
    for (int i = 0; i < 3; ++i) *buttons[i] = namedButton(buttonNames[i], captions[i], page);
    layOutTab(page, {*buttons[0], *buttons[1], *buttons[2]}, grid);
    // The keys are added together with the page they belong to, since the same three keys serve
    // the buttons of each tab.
    m_keys->add({{Qt::Key_F5, *buttons[0]}, {Qt::Key_F4, *buttons[1]}, {Qt::Key_Delete, *buttons[2]}}, page);
    // made in a page already shown: shown and placed now, not at the next turn of the event loop
    if (page->isVisible()) {
        for (QWidget* w : {static_cast<QWidget*>(grid), static_cast<QWidget*>(*buttons[0]),
                           static_cast<QWidget*>(*buttons[1]), static_cast<QWidget*>(*buttons[2])})
            w->show();
        // The layout normally places its widgets on a later event; this does it at once, so the
        // new grid never appears at a default size.
        page->layout()->activate();
    }
    return grid;
}

void VenueLayoutPage::reloadAreas(const QString& select)
{
    // read before a new grid is made over the rows, so that it lays them out once
    loadRows(m_areas, [this] { return areaRows(m_session.db, m_department); });
    // Building and connecting happen on the first call only. Outside this block each reload would
    // add another connection, and one click would open several dialogs.
    if (!areaGrid) {
        areaGrid = buildTab(m_areaTab, m_areas, "DBGrid1", {"Button2", "Button3", "Button4"},
                            {&addAreaButton, &editAreaButton, &deleteAreaButton});
        connect(addAreaButton, &QPushButton::clicked, this, &VenueLayoutPage::addArea);
        connect(editAreaButton, &QPushButton::clicked, this, &VenueLayoutPage::editArea);
        connect(deleteAreaButton, &QPushButton::clicked, this, &VenueLayoutPage::deleteArea);
        connect(areaGrid, &QTableView::doubleClicked, this, &VenueLayoutPage::editArea);
    }
    // Runs after both reading and building, as a row can be selected only in a grid that shows the
    // new rows. select is the key of a record just saved, or empty after a deletion.
    selectKeyRow(areaGrid, m_areas, QStringLiteral("ctqy_bh"), select);
}

void VenueLayoutPage::reloadTypes(const QString& select)
{
    loadRows(m_types, [this] { return typeRows(m_session.db, m_department); });
    // Follows the same order as reloadAreas: read the rows, build the tab once, then select.
    if (!typeGrid) {
        typeGrid = buildTab(m_typeTab, m_types, "DBGrid2", {"Button1", "Button5", "Button6"},
                            {&addTypeButton, &editTypeButton, &deleteTypeButton});
        // The hand tags' minimum-charge basis is always per tag.
        typeGrid->setColumnHidden(3, m_department == Department::Recreation);
        connect(addTypeButton, &QPushButton::clicked, this, &VenueLayoutPage::addType);
        connect(editTypeButton, &QPushButton::clicked, this, &VenueLayoutPage::editType);
        connect(deleteTypeButton, &QPushButton::clicked, this, &VenueLayoutPage::deleteType);
        connect(typeGrid, &QTableView::doubleClicked, this, &VenueLayoutPage::editType);
    }
    selectKeyRow(typeGrid, m_types, QStringLiteral("ctlx_bh"), select);
}

// With filtered set to false the search text and type are ignored and all units of the department
// are read. The page uses this after a save, so that the saved unit is found and selected even if
// the filter would have left it out.
void VenueLayoutPage::reloadRooms(const QString& select, bool filtered)
{
    const QString type = filtered ? chosenCode(typeFilter) : QString();
    const QString search = filtered ? searchEdit->text() : QString();
    loadPagedRows(m_rooms, [&] { return unitRows(m_session.db, m_department, type, search); });
    // The room name is not shown; tables and hand tags show theirs.
    if (attachModel(roomGrid, m_rooms)) roomGrid->setColumnHidden(1, m_department == Department::Rooms);
    selectKeyRow(roomGrid, m_rooms, QStringLiteral("ctxx_bh"), select);
    // The rows come in pages, so the total is shown rather than the number loaded so far. Tables
    // put 餐台数: in front, the other departments show the bare number.
    roomCount->setText(pageTexts(m_department).countPrefix + QString::number(m_rooms->totalRows()));
}

// Reads one field of the grid's current row from the model, so fields that have no column can be
// read too. Callers take an empty result as having no row to act on, and model must be the one
// shown in grid.
QString VenueLayoutPage::current(QTableView* grid, RowsModel* model, const QString& field) const
{
    // a tab not yet built has no current row
    const QModelIndex i = grid ? grid->currentIndex() : QModelIndex();
    return i.isValid() ? model->rows().text(i.row(), field).trimmed() : QString();
}

void VenueLayoutPage::show(QDialog* dialog)
{
    // The page's dialogs all pass through here, so an opener that is set takes effect for each of
    // them.
    showModal(dialog, opener);
}

void VenueLayoutPage::addArea()
{
    auto* d = new VenueAreaDialog(m_session, m_department, EditMode::Add, {}, {}, this);
    // The saved signal carries the key, which makes the reload select the new area. It is
    // connected before the dialog is shown, so a save cannot be missed.
    connect(d, &VenueAreaDialog::saved, this, [this](const QString& k) { reloadAreas(k); });
    show(d);
}

void VenueLayoutPage::editArea()
{
    // The code and the name are both columns of the grid, so the dialog is filled from the row and
    // the database is not asked again.
    const QString code = current(areaGrid, m_areas, QStringLiteral("ctqy_bh"));
    if (code.isEmpty()) return;
    auto* d = new VenueAreaDialog(m_session, m_department, EditMode::Edit, code,
                             current(areaGrid, m_areas, QStringLiteral("ctqy_mc")), this);
    connect(d, &VenueAreaDialog::saved, this, [this](const QString& k) { reloadAreas(k); });
    show(d);
}

void VenueLayoutPage::deleteArea()
{
    const QString code = current(areaGrid, m_areas, QStringLiteral("ctqy_bh"));
    if (code.isEmpty()) return;
    try {
        // An area that still has units is turned down before the user is asked to confirm. The
        // check reads the database, as the page holds no such information about its areas.
        if (areaHasUnits(m_session.db, m_department, code)) {
            AskOrTell(QStringLiteral("b"), areaInUseNotice(m_department));
            return;
        }
    } catch (const DbError& e) {
        // If the check cannot be made, the deletion is not attempted.
        showFailure(e, kReadFailed);
        return;
    }
    // The first argument sets the kind of message: "a" asks and its answer is used, "b" just
    // tells.
    if (!AskOrTell(QStringLiteral("a"), QStringLiteral("删除后将不能恢复，确定删除吗？"))) return;
    // The namespace has to be written out, because the plain name would find this method itself
    // and not the function that deletes the area.
    const EditOutcome r =
        settings::deleteArea(m_session, m_department, code, current(areaGrid, m_areas, QStringLiteral("ctqy_mc")));
    if (!r.ok()) AskOrTell(QStringLiteral("b"), r.message);
    // Runs after a refusal as well, so the grid shows what the database now holds in either case.
    reloadAreas();
}

void VenueLayoutPage::addType()
{
    auto* d = new VenueTypeDialog(m_session, m_department, EditMode::Add, this);
    // The type dialog opens further dialogs for items, menus and plans, and they are to be shown
    // the same way as this one.
    d->opener = opener;
    connect(d, &VenueTypeDialog::saved, this, [this](const QString& k) { reloadTypes(k); });
    show(d);
}

void VenueLayoutPage::editType()
{
    const QString code = current(typeGrid, m_types, QStringLiteral("ctlx_bh"));
    if (code.isEmpty()) return;
    LoadedUnitType t;
    try {
        // Unlike areas and units, a type is read afresh: its automatic items and several of its
        // settings are not among the columns of the grid.
        t = loadUnitType(m_session.db, m_department, code);
    } catch (const DbError& e) {
        showFailure(e, kReadFailed);
        return;
    }
    // The row may be older than the database. If the type has gone meanwhile, the user is told,
    // and the reload removes it from the grid.
    if (!t.found) {
        AskOrTell(QStringLiteral("b"), QStringLiteral("此") + layoutVariant(m_department).type + QStringLiteral("已不存在！"));
        reloadTypes();
        return;
    }
    auto* d = new VenueTypeDialog(m_session, m_department, EditMode::Edit, this);
    d->opener = opener;
    // Filled before it is shown, and after its constructor has loaded the lists from which the
    // stored codes are chosen.
    d->fill(t.fields);
    connect(d, &VenueTypeDialog::saved, this, [this](const QString& k) { reloadTypes(k); });
    show(d);
}

void VenueLayoutPage::deleteType()
{
    const QString code = current(typeGrid, m_types, QStringLiteral("ctlx_bh"));
    if (code.isEmpty()) return;
    if (!AskOrTell(QStringLiteral("a"), QStringLiteral("删除后将不能恢复，确定删除吗？"))) return;
    // No check for units in use is made here; a reason against deleting comes back in the outcome
    // and is told below.
    const EditOutcome r =
        deleteUnitType(m_session, m_department, code, current(typeGrid, m_types, QStringLiteral("ctlx_mc")));
    if (!r.ok()) AskOrTell(QStringLiteral("b"), r.message);
    reloadTypes();
}

void VenueLayoutPage::addRoom()
{
    auto* d = new VenueUnitDialog(m_session, m_department, EditMode::Add, this);
    d->opener = opener;
    // The key of a run is its prefix and start number as put together by the dialog. Reading
    // without the filter lets the new units appear whatever is in the search fields.
    connect(d, &VenueUnitDialog::saved, this, [this](const QString& k) { reloadRooms(k, false); });
    show(d);
}

void VenueLayoutPage::editRoom()
{
    const QString number = current(roomGrid, m_rooms, QStringLiteral("ctxx_bh"));
    if (number.isEmpty()) return;
    auto* d = new VenueUnitDialog(m_session, m_department, EditMode::Edit, this);
    d->opener = opener;
    const bool rooms = layoutVariant(m_department).phoneAndLock;
    // The values follow the order of UnitFields: number, name, type, area, phone, lock. Type and
    // area are read as codes, which are not columns of the grid, because the dialog chooses its
    // entries by code.
    d->fill({number, current(roomGrid, m_rooms, QStringLiteral("ctxx_mc")), current(roomGrid, m_rooms, QStringLiteral("ctxx_lx")),
             current(roomGrid, m_rooms, QStringLiteral("ctxx_qy")),
             rooms ? current(roomGrid, m_rooms, QStringLiteral("ctxx_dh")) : QString(),
             rooms ? current(roomGrid, m_rooms, QStringLiteral("ctxx_lock")) : QString()});
    connect(d, &VenueUnitDialog::saved, this, [this](const QString& k) { reloadRooms(k, false); });
    show(d);
}

void VenueLayoutPage::deleteRoom()
{
    const QString number = current(roomGrid, m_rooms, QStringLiteral("ctxx_bh"));
    if (number.isEmpty()) return;
    if (!AskOrTell(QStringLiteral("a"), QStringLiteral("删除后将不能恢复，确定删除吗？"))) return;
    const EditOutcome r = deleteUnit(m_session, m_department, number);
    if (!r.ok()) AskOrTell(QStringLiteral("b"), r.message);
    // The first argument is empty because the deleted number can no longer be selected, and the
    // list is read without the filter as after a save.
    reloadRooms({}, false);
}

} // namespace lume::settings
