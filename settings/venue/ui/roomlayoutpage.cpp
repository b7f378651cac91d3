// Guest-room layout page and its dialogs.
#include "settings/venue/ui/roomlayoutpage.h"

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

#include "foundation/base/money.h"
#include "foundation/db/datacontrol.h"
#include "foundation/db/failuremessage.h"
#include "foundation/ui/dialogmessages.h"
#include "foundation/ui/modalwindow.h"
#include "foundation/ui/rowsmodel.h"
#include "foundation/ui/widgetparts.h"
#include "settings/domain/asktell.h"
#include "settings/domain/settingssession.h"
#include "settings/listpages/ui/listpage.h"
#include "settings/venue/ui/billingplanspage.h"
#include "settings/venue/ui/servicefeespage.h"
#include "settings/venue/ui/venuewidgets.h"

namespace lume::settings {

namespace {

// Manages guest rooms, room types and areas on a page of three tabs, each with its own model, grid
// and buttons. The page takes the code of the selected row and opens a dialog, which saves through
// functions that get the same database. A dialog emits saved() with a key before it closes; the
// page then reads that list again and selects the key. Dialogs can open others: a room adds a type
// or an area, a type adds plans and automatic items. The type filter must be filled before rooms
// are read through it.
QPushButton* okCancel(QDialog* d, QVBoxLayout* root, const char* okName, const QString& okText,
                      QPushButton** cancel)
{
    auto* row = new QHBoxLayout;
    QPushButton* ok = namedButton(okName, okText, d);
    *cancel = namedButton("Button2", QStringLiteral("取消[Esc]"), d);
    row->addStretch(1);
    row->addWidget(ok);
    row->addWidget(*cancel);
    root->addLayout(row);
    QObject::connect(*cancel, &QPushButton::clicked, d, &QDialog::reject);
    return ok;
}

// Ties F9 to OK and Escape to cancel for the dialogs of this file, so the keys take the same path
// as a click on the buttons. Both buttons must exist before the call.
void watchKeys(QDialog* d, QPushButton* ok, QPushButton* cancel)
{
    auto* keys = new KeysFirst(d, {{Qt::Key_F9, ok}, {Qt::Key_Escape, cancel}});
    keys->watch();
}

// Reads a list for a window; an unreadable list is shown empty with a notice.
Choices choicesOr(const QSqlDatabase& db, const QString& sql)
{
    try {
        return readChoices(db, sql);
    } catch (const DbError& e) {
        showFailure(e, kReadFailed);
        // An empty result lets the calling dialog or page still be built; a list that adds a fixed
        // entry of its own keeps that entry.
        return {};
    }
}

} // namespace

// ---- Item picker ----------------------------------------------------------------

TypeAutoItem pickCatalogueItem(const QSqlDatabase& db, QWidget* parent)
{
    // The dialog lives on the stack and exec() blocks, so the local rows and widgets captured
    // below by reference outlive each use.
    QDialog d(parent);
    d.setObjectName(QStringLiteral("Tfcpzlcx"));
    d.setWindowTitle(QStringLiteral("商品查询"));
    auto* root = new QVBoxLayout(&d);
    auto* search = new QLineEdit(&d);
    search->setObjectName(QStringLiteral("ecx"));
    auto* grid = readOnlyGrid({QStringLiteral("商品编号"), QStringLiteral("商品名称"), QStringLiteral("单位")}, &d);
    root->addWidget(search);
    root->addWidget(grid, 1);
    ResultRows rows;
    try {
        // The catalogue is read once, and typing in the search box filters these rows in memory.
        // After a failed read the picker still opens, with an empty grid.
        rows = readRows(db, QStringLiteral("select Cpzl_bm,cpzl_mc,Cpzl_jjdw from cpzl order by Cpzl_bm"));
    } catch (const DbError& e) {
        showFailure(e, kReadFailed);
    }
    // Rebuilds the grid from the rows whose code or name contains the trimmed search text,
    // ignoring case. With the search "ab", code "AB01" stays whatever its name is; an empty search
    // keeps all rows.
    auto fillGrid = [&] {
        const QString s = search->text().trimmed();
        grid->setRowCount(0);
        for (int i = 0; i < rows.size(); ++i) {
            const QString code = rows.text(i, QStringLiteral("Cpzl_bm")), name = rows.text(i, QStringLiteral("cpzl_mc"));
            if (!s.isEmpty() && !code.contains(s, Qt::CaseInsensitive) && !name.contains(s, Qt::CaseInsensitive))
                continue;
            const int r = grid->rowCount();
            grid->insertRow(r);
            grid->setItem(r, 0, new QTableWidgetItem(code));
            grid->setItem(r, 1, new QTableWidgetItem(name));
            grid->setItem(r, 2, new QTableWidgetItem(rows.text(i, QStringLiteral("Cpzl_jjdw"))));
        }
    };
    // A first call by hand is needed, because textChanged fires only once the user changes the
    // text.
    fillGrid();
    QObject::connect(search, &QLineEdit::textChanged, &d, fillGrid);
    QObject::connect(grid, &QTableWidget::cellDoubleClicked, &d, &QDialog::accept);
    // Closing the window, or accepting with no row selected, returns an item with an empty code.
    // AutoItemDialog::pick() takes that as nothing picked.
    if (d.exec() != QDialog::Accepted || grid->currentRow() < 0) return {};
    // The code is taken from the grid and not from the rows by index, because filtering shifts
    // positions: grid row 0 may be the eighth row read.
    return catalogueItem(db, grid->item(grid->currentRow(), 0)->text());
}

// ---- Area dialog ------------------------------------------------------------------

RoomAreaDialog::RoomAreaDialog(QSqlDatabase db, EditMode mode, const QString& code, const QString& name, QWidget* parent)
    : QDialog(parent), m_db(db), m_mode(mode)
{
    setObjectName(QStringLiteral("Tfzjkfqy"));
    setWindowTitle(mode == EditMode::Add ? QStringLiteral("增加客房区域") : QStringLiteral("修改客房区域"));
    auto* root = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("区域信息"), this);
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
    okButton = okCancel(this, root, "Button1", QStringLiteral("确定[F9]"), &cancelButton);
    // The area code identifies the record, so it is typed for a new area and locked in an edit.
    codeEdit->setEnabled(mode == EditMode::Add);
    connect(okButton, &QPushButton::clicked, this, &RoomAreaDialog::save);
    (new EnterMovesOn(this))->chain({codeEdit, nameEdit, okButton});
    watchKeys(this, okButton, cancelButton);
}

// Passes the texts on as typed and leaves the checks to saveRoomArea(). A refusal keeps the dialog
// open with the input intact; after success the key is announced before the dialog closes.
void RoomAreaDialog::save()
{
    const EditOutcome r = saveRoomArea(m_db, m_mode, codeEdit->text(), nameEdit->text());
    if (!r.ok()) {
        tellRefusal(this, r);
        return;
    }
    Q_EMIT saved(r.key);
    accept();
}

// ---- Room dialog ---------------------------------------------------------------------

RoomDialog::RoomDialog(QSqlDatabase db, EditMode mode, QWidget* parent) : QDialog(parent), m_db(db), m_mode(mode)
{
    setObjectName(QStringLiteral("Tfzjkf"));
    setWindowTitle(QStringLiteral("客房信息"));
    auto* root = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("客房信息"), this);
    auto* grid = new QGridLayout(group);
    // Creates a named line edit inside the room group. It uses that group as parent each time,
    // which is why a field meant for another group has to be moved afterwards.
    auto edit = [&](const char* name) {
        auto* e = new QLineEdit(group);
        e->setObjectName(QLatin1String(name));
        return e;
    };
    numberEdit = edit("ebh");
    nameEdit = edit("emc");
    typeList = codeList("elx", group);
    areaList = codeList("eqy", group);
    addTypeButton = namedButton("btnAddType", QStringLiteral("+"), group);
    addAreaButton = namedButton("btnAddArea", QStringLiteral("+"), group);
    phoneEdit = edit("edh");
    lockEdit = edit("ems");
    grid->addWidget(new QLabel(QStringLiteral("客房编号"), group), 0, 0);
    grid->addWidget(numberEdit, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("客房名称"), group), 1, 0);
    grid->addWidget(nameEdit, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("客房类型"), group), 2, 0);
    grid->addWidget(typeList, 2, 1);
    grid->addWidget(addTypeButton, 2, 2);
    grid->addWidget(new QLabel(QStringLiteral("所属区域"), group), 3, 0);
    grid->addWidget(areaList, 3, 1);
    grid->addWidget(addAreaButton, 3, 2);
    grid->addWidget(new QLabel(QStringLiteral("房间电话"), group), 4, 0);
    grid->addWidget(phoneEdit, 4, 1);
    grid->addWidget(new QLabel(QStringLiteral("门锁编码"), group), 5, 0);
    grid->addWidget(lockEdit, 5, 1);
    root->addWidget(group);

    auto* batch = new QGroupBox(this);
    auto* bl = new QGridLayout(batch);
    batchBox = new QCheckBox(QStringLiteral("批量添加客房"), batch);
    batchBox->setObjectName(QStringLiteral("check_ct"));
    countEdit = digitsEdit("esl", QStringLiteral("10"), batch);
    prefixEdit = edit("ebs");
    // The helper above made this field a child of the room group; it belongs to the batch group,
    // where the layout below places it.
    prefixEdit->setParent(batch);
    prefixEdit->setText(QStringLiteral("CT"));
    skipEdit = digitsEdit("etgsz", QStringLiteral("4"), batch);
    // The labels are kept in a list so that an edit can grey them out together with the batch
    // fields. The layout below addresses them by index, so their order matters.
    QList<QLabel*> labels = {new QLabel(QStringLiteral("以上面的客房号为起始值，自动向后生成"), batch),
                             new QLabel(QStringLiteral("个客房"), batch),
                             new QLabel(QStringLiteral("为客房加上前缀标识"), batch),
                             new QLabel(QStringLiteral("客房号逢"), batch), new QLabel(QStringLiteral("跳过"), batch),
                             new QLabel(QStringLiteral("注：批量生成客房时，客房名称将自动取名为客房编号！"), batch)};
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
    okButton = okCancel(this, root, "Button1", QStringLiteral("确定[F9]"), &cancelButton);

    // A run of rooms is added only, never edited.
    if (mode == EditMode::Edit) {
        // The room number is the key of the stored room and must not change in an edit.
        numberEdit->setEnabled(false);
        for (QWidget* w : std::initializer_list<QWidget*>{batchBox, countEdit, prefixEdit, skipEdit}) w->setEnabled(false);
        for (QLabel* l : labels) l->setEnabled(false);
    }
    // Both lists are filled before fill() can be called, because a code can only be chosen from
    // entries that are already there.
    fillTypes();
    fillAreas();
    connect(okButton, &QPushButton::clicked, this, &RoomDialog::save);
    connect(addTypeButton, &QPushButton::clicked, this, &RoomDialog::addType);
    connect(addAreaButton, &QPushButton::clicked, this, &RoomDialog::addArea);
    // Sets the order in which Enter moves through the fields. The chains are separate: number,
    // name, area, lock and OK; type, phone and name; and the batch fields up to OK.
    auto* enter = new EnterMovesOn(this);
    enter->chain({numberEdit, nameEdit, areaList, lockEdit, okButton});
    enter->chain({typeList, phoneEdit, nameEdit});
    enter->chain({countEdit, prefixEdit, skipEdit, okButton});
    watchKeys(this, okButton, cancelButton);
}

// Kept apart from the constructor so that addType() can read the list again and offer a type that
// was just added.
void RoomDialog::fillTypes()
{
    fillCodeList(typeList, choicesOr(m_db, QStringLiteral("select ctlx_mc,ctlx_bh from ctlxkf order by ctlx_bh")));
}

// Counterpart of fillTypes() for areas, called by the constructor and again by addArea().
void RoomDialog::fillAreas()
{
    fillCodeList(areaList, choicesOr(m_db, QStringLiteral("select ctqy_mc,ctqy_bh from ctqykf order by ctqy_bh")));
}

// Puts a stored room into the widgets. Call it after construction, when the type and area lists
// are filled.
void RoomDialog::fill(const RoomFields& f)
{
    numberEdit->setText(f.number);
    nameEdit->setText(f.name);
    chooseCode(typeList, f.type);
    // When the stored type matches no entry, the first one is shown, and save() will send that
    // one. The count test leaves an empty list without a choice. The area below is treated the
    // same way.
    if (typeList->currentIndex() < 0 && typeList->count() > 0) typeList->setCurrentIndex(0);
    chooseCode(areaList, f.area);
    if (areaList->currentIndex() < 0 && areaList->count() > 0) areaList->setCurrentIndex(0);
    phoneEdit->setText(f.phone);
    lockEdit->setText(f.lock);
}

// Saves one room or a whole run of rooms, depending on the mode and the batch box, and reports
// both outcomes the same way.
void RoomDialog::save()
{
    RoomFields f{numberEdit->text(), nameEdit->text(), chosenCode(typeList), chosenCode(areaList), phoneEdit->text(),
                 lockEdit->text()};
    // A run of rooms can take a while, so the wait cursor is shown during the save. It is restored
    // before the outcome is looked at, so a refusal message appears with the normal cursor.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The mode is tested as well as the box, so an edit can never start a batch.
    const bool batch = m_mode == EditMode::Add && batchBox->isChecked();
    const EditOutcome r = batch ? addRoomBatch(m_db, {numberEdit->text(), countEdit->text(), prefixEdit->text(),
                                                      skipEdit->text()}, f)
                                : saveRoom(m_db, m_mode, f);
    QApplication::restoreOverrideCursor();
    if (!r.ok()) {
        tellRefusal(this, r);
        return;
    }
    // A batch reports prefix plus start number, so the page can select that room. Going through an
    // integer drops leading zeros: prefix "CT" and number "0801" give "CT801". The conversion is
    // reached only after addRoomBatch() has accepted the input. A single room reports the key
    // returned by saveRoom().
    Q_EMIT saved(batch ? prefixEdit->text().trimmed() + QString::number(numberEdit->text().trimmed().toLongLong())
                       : r.key);
    accept();
}

// Opens the type dialog on top of this one. The type list is read again afterwards whether or not
// a type was saved, so no signal from the dialog is needed.
void RoomDialog::addType()
{
    auto* d = new RoomTypeDialog(m_db, EditMode::Add, this);
    showModal(d, opener);
    fillTypes();
}

// Works like addType(), with empty code and name for the new area.
void RoomDialog::addArea()
{
    auto* d = new RoomAreaDialog(m_db, EditMode::Add, {}, {}, this);
    showModal(d, opener);
    fillAreas();
}

// ---- Automatic item dialog -------------------------------------------------------------

AutoItemDialog::AutoItemDialog(QSqlDatabase db, const QList<TypeAutoItem>& taken, QWidget* parent)
    : QDialog(parent), m_db(db), m_taken(taken)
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
    // The two radio buttons share a parent, so Qt lets only one be checked. A new item is a
    // default item unless the user switches.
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
    okButton = okCancel(this, root, "Button1", QStringLiteral("确定[F9]"), &cancelButton);
    connect(okButton, &QPushButton::clicked, this, &AutoItemDialog::save);
    connect(pickButton, &QPushButton::clicked, this, &AutoItemDialog::pick);
    // An emptied quantity goes back to 1 when the field is left. Other values, such as 0, are not
    // corrected here but refused in save().
    connect(quantityEdit, &QLineEdit::editingFinished, this, [this] {
        if (quantityEdit->text().trimmed().isEmpty()) quantityEdit->setText(QStringLiteral("1"));
    });
    // A code is picked, never typed: any key in the field opens the picker.
    codeEdit->installEventFilter(this);
    (new EnterMovesOn(this))->chain({quantityEdit, okButton});
    watchKeys(this, okButton, cancelButton);
}

// Watches only key presses in the code field; all other events go on to QDialog. Returning true
// swallows the key, so it never reaches the field as text.
bool AutoItemDialog::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == codeEdit && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // Must come before the text test below, because Enter also carries a text character and
        // would otherwise open the picker.
        if (isEnterPress(e)) {
            quantityEdit->setFocus();
            return true;
        }
        // Keys without text, such as arrows or Shift, pass through. Escape can carry a character
        // too, so it is excluded by name and stays free for cancel.
        if (!k->text().isEmpty() && k->key() != Qt::Key_Escape) {
            pick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}

// Asks the replaceable picker function for an item. A cancelled pick returns an empty code and
// leaves the earlier choice untouched; otherwise m_item and the three visible fields change
// together.
void AutoItemDialog::pick()
{
    const TypeAutoItem picked = picker(m_db, this);
    if (picked.code.isEmpty()) return;
    m_item = picked;
    codeEdit->setText(picked.code);
    nameLabel->setText(picked.name);
    unitLabel->setText(picked.unit);
}

// Checks code, quantity, known item and duplicates in that order, stopping at the first failure
// with a message that names the field. Nothing is written to the database; the caller collects the
// result through item() once the dialog is accepted.
void AutoItemDialog::save()
{
    const QString code = codeEdit->text().trimmed();
    if (code.isEmpty()) {
        tellRefusal(this, EditOutcome::refused(QStringLiteral("菜品编号不能为空！"), QStringLiteral("ebh")));
        return;
    }
    int64_t thousandths = 0;
    // The quantity is handled as a whole number of thousandths, so no floating-point rounding
    // enters: 1.5 becomes 1500. Unreadable text, zero and negative values are refused.
    if (!parseScaledDecimal(quantityEdit->text().trimmed(), 3, &thousandths) || thousandths <= 0) {
        tellRefusal(this, EditOutcome::refused(QStringLiteral("加单数量必须大于0！"), QStringLiteral("esl")));
        return;
    }
    // The code shown must belong to the item last picked. This guards against a code set in the
    // field without going through pick(), which would save the name and unit of a different item.
    if (nameLabel->text().trimmed().isEmpty() || m_item.code.compare(code, Qt::CaseInsensitive) != 0) {
        tellRefusal(this, EditOutcome::refused(QStringLiteral("您所输入的商品编号不存在！"), QStringLiteral("ebh")));
        return;
    }
    // An item may be in the list once. Codes that differ only in capitals count as the same item.
    for (const TypeAutoItem& t : m_taken)
        if (t.code.compare(code, Qt::CaseInsensitive) == 0) {
            tellRefusal(this, EditOutcome::refused(QStringLiteral("此商品已添加！"), QStringLiteral("ebh")));
            return;
        }
    // The quantity is written back from the parsed number and not from the typed text, so the list
    // gets one uniform format.
    m_item.quantity = formatScaledDecimal(thousandths, 3);
    m_item.byDefault = defaultItem->isChecked();
    accept();
}

// ---- Room type dialog -----------------------------------------------------------------------

RoomTypeDialog::RoomTypeDialog(QSqlDatabase db, EditMode mode, QWidget* parent) : QDialog(parent), m_db(db), m_mode(mode)
{
    setObjectName(QStringLiteral("Tfkflx"));
    setWindowTitle(mode == EditMode::Add ? QStringLiteral("增加客房类型") : QStringLiteral("修改客房类型"));
    auto* root = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("客房类型基本信息"), this);
    auto* grid = new QGridLayout(group);
    nameEdit = new QLineEdit(group);
    nameEdit->setObjectName(QStringLiteral("emc"));
    menuList = codeList("ecp", group);
    bedsEdit = digitsEdit("ers", QStringLiteral("2"), group);
    depositEdit = digitsEdit("eyj", QStringLiteral("0"), group);
    priceEdit = digitsEdit("efj", QStringLiteral("0"), group);
    wholeDayList = codeList("eqtjf", group);
    hourlyStaysList = codeList("ezdf", group);
    hourlyList = codeList("ezdjf", group);
    midnightStaysList = codeList("ewyf", group);
    midnightPriceEdit = digitsEdit("ewyfj", QStringLiteral("0"), group);
    discountList = codeList("eyhfa", group);
    serviceFeeList = codeList("efwf", group);
    minimumBasisList = codeList("ezdxffs", group);
    minimumEdit = digitsEdit("ezdxf", QStringLiteral("0.00"), group);
    // Taking the validator off lets this field hold any text, including the decimal point in its
    // starting value.
    minimumEdit->setValidator(nullptr);
    addWholeDayButton = namedButton("Button8", QStringLiteral("+"), group);
    addHourlyButton = namedButton("Button9", QStringLiteral("+"), group);
    addServiceFeeButton = namedButton("Button7", QStringLiteral("+"), group);
    int row = 0;
    // Adds one labelled row to the grid, with an optional plus button in the third column. It
    // advances the shared row counter, so the order of the calls below is the order on screen.
    auto line = [&](const QString& label, QWidget* w, QWidget* plus = nullptr) {
        grid->addWidget(new QLabel(label, group), row, 0);
        grid->addWidget(w, row, 1);
        if (plus) grid->addWidget(plus, row, 2);
        ++row;
    };
    line(QStringLiteral("客房类型"), nameEdit);
    line(QStringLiteral("适用菜单"), menuList);
    line(QStringLiteral("床位数量"), bedsEdit);
    line(QStringLiteral("预设押金"), depositEdit);
    line(QStringLiteral("全天房价"), priceEdit);
    line(QStringLiteral("全天计费"), wholeDayList, addWholeDayButton);
    line(QStringLiteral("开钟点房"), hourlyStaysList);
    line(QStringLiteral("钟点计费"), hourlyList, addHourlyButton);
    line(QStringLiteral("开午夜房"), midnightStaysList);
    line(QStringLiteral("午夜房价"), midnightPriceEdit);
    line(QStringLiteral("优惠方案"), discountList);
    line(QStringLiteral("服务费方案"), serviceFeeList, addServiceFeeButton);
    // The minimum charge is not asked for rooms.
    minimumBasisList->hide();
    // Both widgets are hidden but still in use: fill() loads the stored values into them and
    // fields() sends them back, so removing them would change what is saved.
    minimumEdit->hide();
    root->addWidget(group);

    auto* items = new QGroupBox(QStringLiteral("开房自动加单商品"), this);
    auto* il = new QVBoxLayout(items);
    itemGrid = readOnlyGrid({QStringLiteral("商品编号"), QStringLiteral("商品名称"), QStringLiteral("数量"),
                             QStringLiteral("单位"), QStringLiteral("商品类型")}, items);
    itemGrid->setObjectName(QStringLiteral("DBGrid1"));
    // The category column is hidden, but showItems() still fills it, so the five headings and the
    // five cells of a row must stay in step.
    itemGrid->setColumnHidden(4, true);
    il->addWidget(itemGrid);
    auto* ib = new QHBoxLayout;
    addItemButton = namedButton("Button3", QStringLiteral("添加商品"), items);
    removeItemButton = namedButton("Button4", QStringLiteral("删除商品"), items);
    perRoom = new QRadioButton(QStringLiteral("按房自动加单商品"), items);
    perRoom->setObjectName(QStringLiteral("rbPerRoom"));
    // New types add their items per room; fill() switches to per guest when the stored type says
    // so.
    perRoom->setChecked(true);
    perGuest = new QRadioButton(QStringLiteral("按人自动加单商品"), items);
    perGuest->setObjectName(QStringLiteral("rbPerGuest"));
    for (QWidget* w : std::initializer_list<QWidget*>{addItemButton, removeItemButton, perRoom, perGuest}) ib->addWidget(w);
    il->addLayout(ib);
    root->addWidget(items);
    okButton = okCancel(this, root, "Button1", QStringLiteral("确定[F9]"), &cancelButton);

    // The lists need their entries before fill() chooses stored codes in them.
    fillLists();
    connect(okButton, &QPushButton::clicked, this, &RoomTypeDialog::save);
    connect(addItemButton, &QPushButton::clicked, this, &RoomTypeDialog::addItem);
    connect(removeItemButton, &QPushButton::clicked, this, &RoomTypeDialog::removeItem);
    connect(addWholeDayButton, &QPushButton::clicked, this, &RoomTypeDialog::addWholeDayPlan);
    connect(addHourlyButton, &QPushButton::clicked, this, &RoomTypeDialog::addHourlyPlan);
    connect(addServiceFeeButton, &QPushButton::clicked, this, &RoomTypeDialog::addServiceFeePlan);
    (new EnterMovesOn(this))->chain({nameEdit, menuList, bedsEdit, depositEdit, priceEdit, wholeDayList, hourlyStaysList,
                                     hourlyList, midnightStaysList, midnightPriceEdit, discountList, serviceFeeList,
                                     okButton});
    watchKeys(this, okButton, cancelButton);
}

// Fills the drop-down lists from their tables. Fee, discount and the two billing lists get an
// additional entry that stands for no plan, so they offer a choice even when the table is empty or
// cannot be read.
void RoomTypeDialog::fillLists()
{
    fillCodeList(menuList, choicesOr(m_db, QStringLiteral("select cpxx_mc,cpxx_bh from cpxx order by cpxx_bh")));
    fillCodeList(serviceFeeList, choicesOr(m_db, QStringLiteral("select fwfy_mc,fwfy_bh from fwfy order by fwfy_bh")),
                 {kNoPlan, kNoPlan});
    fillCodeList(discountList, choicesOr(m_db, QStringLiteral("select Dzfa_mc,Dzfa_bh from dzfa order by dzfa_bh")),
                 {kNoPlan, kNoPlan});
    fillCodeList(hourlyList, choicesOr(m_db, QStringLiteral("select jsfa_mc,jsfa_bh from Jsfa order by jsfa_bh")),
                 {QStringLiteral("不计费"), kNoBilling});
    fillCodeList(wholeDayList, choicesOr(m_db, QStringLiteral("select Qtjf_mc,Qtjf_bh from Qtjf order by Qtjf_bh")),
                 {QStringLiteral("不计费"), kNoBilling});
    // Caption and code are the same text in these entries, which is why fields() may read the two
    // stay lists by their visible text.
    const Choices allowed = {{kAllowed, kAllowed}, {kNotAllowed, kNotAllowed}};
    fillCodeList(hourlyStaysList, allowed);
    fillCodeList(midnightStaysList, allowed);
    // Index 1 is the "not allowed" entry, so a new type starts without midnight stays until the
    // user changes it.
    midnightStaysList->setCurrentIndex(1);
    fillCodeList(minimumBasisList, {{QStringLiteral("每桌"), QStringLiteral("每桌")}, {QStringLiteral("每人"), QStringLiteral("每人")}});
}

// Loads a stored type into the dialog. It has to run after the constructor has filled the lists,
// and it replaces the item list as a whole.
void RoomTypeDialog::fill(const RoomTypeFields& f)
{
    // The code has no widget. It is kept here and returned by fields(), so that an edit saves to
    // the same record.
    m_code = f.code;
    nameEdit->setText(f.name);
    chooseCode(menuList, f.menu);
    bedsEdit->setText(f.beds);
    minimumEdit->setText(f.minimumCharge);
    chooseCode(minimumBasisList, f.minimumBasis);
    // A stored "none" or a plan gone since falls back to the first entry;
    // the menu and the whole-day plan are asked for again.
    auto orFirst = [](QComboBox* b, const QString& code) {
        chooseCode(b, code);
        if (b->currentIndex() < 0 && b->count() > 0) b->setCurrentIndex(0);
    };
    orFirst(serviceFeeList, f.serviceFee);
    orFirst(discountList, f.discount);
    orFirst(hourlyList, f.hourlyPlan);
    chooseCode(wholeDayList, f.wholeDayPlan);
    orFirst(hourlyStaysList, f.hourlyStays);
    orFirst(midnightStaysList, f.midnightStays);
    (f.perGuest ? perGuest : perRoom)->setChecked(true);
    priceEdit->setText(f.price);
    depositEdit->setText(f.deposit);
    midnightPriceEdit->setText(f.midnightPrice);
    m_items = f.items;
    showItems();
}

// Collects the current state of the dialog for saveRoomType(). Texts are passed on as typed,
// without trimming or checking; the code stays as fill() left it, which for a new type means not
// filled in from a record.
RoomTypeFields RoomTypeDialog::fields() const
{
    RoomTypeFields f;
    f.code = m_code;
    f.name = nameEdit->text();
    f.menu = chosenCode(menuList);
    f.beds = bedsEdit->text();
    f.minimumCharge = minimumEdit->text();
    f.minimumBasis = minimumBasisList->currentText();
    f.serviceFee = chosenCode(serviceFeeList);
    f.perGuest = perGuest->isChecked();
    f.discount = chosenCode(discountList);
    f.price = priceEdit->text();
    f.deposit = depositEdit->text();
    f.hourlyStays = hourlyStaysList->currentText();
    f.wholeDayPlan = chosenCode(wholeDayList);
    f.hourlyPlan = chosenCode(hourlyList);
    f.midnightStays = midnightStaysList->currentText();
    f.midnightPrice = midnightPriceEdit->text();
    f.items = m_items;
    return f;
}

// Draws the grid anew from m_items in the same order, so that a grid row number is also an index
// into the list. removeItem() depends on this.
void RoomTypeDialog::showItems()
{
    itemGrid->setRowCount(0);
    for (const TypeAutoItem& i : m_items) {
        const int r = itemGrid->rowCount();
        itemGrid->insertRow(r);
        const QStringList cells = {i.code, i.name, i.quantity, i.unit, i.category};
        for (int c = 0; c < cells.size(); ++c) itemGrid->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
    // Selecting the first row after each redraw gives the remove button a target at once.
    if (!m_items.isEmpty()) itemGrid->selectRow(0);
}

// Passes the present items to the dialog so that it can refuse duplicates, and takes over the new
// item only if the dialog is accepted.
void RoomTypeDialog::addItem()
{
    auto* d = new AutoItemDialog(m_db, m_items, this);
    // Handing the picker function on means a replacement set on this dialog is also used by the
    // item dialog.
    d->picker = picker;
    connect(d, &QDialog::accepted, this, [this, d] {
        m_items << d->item();
        // Sorts by code as text, capitals included, so "A10" comes before "A2". The grid must be
        // redrawn afterwards, because the new item may land in the middle.
        std::sort(m_items.begin(), m_items.end(),
                  [](const TypeAutoItem& a, const TypeAutoItem& b) { return a.code < b.code; });
        showItems();
    });
    showModal(d, opener);
}

// Removes the selected item from the list in memory only; the stored type changes when save()
// runs.
void RoomTypeDialog::removeItem()
{
    const int r = itemGrid->currentRow();
    // Covers an empty grid, where the current row is -1, and keeps the index inside the list.
    if (r < 0 || r >= m_items.size()) return;
    m_items.removeAt(r);
    showItems();
}

void RoomTypeDialog::addWholeDayPlan()
{
    showModal(new WholeDayPlanDialog(m_db, EditMode::Add, {}, this), opener);
    // Uses the same query and fixed entry as fillLists(), so the refilled list offers the same
    // kinds of choices plus a plan added in between. Keep the two places alike when changing
    // either.
    fillCodeList(wholeDayList, choicesOr(m_db, QStringLiteral("select Qtjf_mc,Qtjf_bh from Qtjf order by Qtjf_bh")),
                 {QStringLiteral("不计费"), kNoBilling});
}

void RoomTypeDialog::addHourlyPlan()
{
    showModal(new HourlyPlanDialog(m_db, EditMode::Add, {}, this), opener);
    fillCodeList(hourlyList, choicesOr(m_db, QStringLiteral("select jsfa_mc,jsfa_bh from Jsfa order by jsfa_bh")),
                 {QStringLiteral("不计费"), kNoBilling});
}

void RoomTypeDialog::addServiceFeePlan()
{
    showModal(new ServiceFeeDialog(m_db, EditMode::Add, {}, this), opener);
    fillCodeList(serviceFeeList, choicesOr(m_db, QStringLiteral("select fwfy_mc,fwfy_bh from fwfy order by fwfy_bh")),
                 {kNoPlan, kNoPlan});
}

// Saves type and items in one call. A refusal leaves the dialog open with the input intact;
// success announces the key before the dialog closes, so the page can select the saved type.
void RoomTypeDialog::save()
{
    const EditOutcome r = saveRoomType(m_db, m_mode, fields());
    if (!r.ok()) {
        tellRefusal(this, r);
        return;
    }
    Q_EMIT saved(r.key);
    accept();
}

// ---- The page -------------------------------------------------------------------------

namespace {

// Builds one tab from widgets that already exist: a row of buttons, an optional widget above the
// grid, the grid, and an optional widget below it. The grid alone has a stretch factor, so it
// takes the spare height.
QWidget* tabWith(QTabWidget* tabs, const QString& caption, const char* name, QList<QPushButton*> buttons,
                 QTableView* grid, QWidget* above = nullptr, QWidget* below = nullptr)
{
    auto* page = new QWidget(tabs);
    page->setObjectName(QLatin1String(name));
    auto* root = new QVBoxLayout(page);
    auto* row = new QHBoxLayout;
    for (QPushButton* b : buttons) {
        // The buttons were created as children of the whole page. Moving them under the tab makes
        // them hide with it, which the shared shortcut keys rely on.
        b->setParent(page);
        row->addWidget(b);
    }
    row->addStretch(1);
    root->addLayout(row);
    if (above) root->addWidget(above);
    grid->setParent(page);
    root->addWidget(grid, 1);
    if (below) root->addWidget(below);
    tabs->addTab(page, caption);
    return page;
}

} // namespace

RoomLayoutPage::RoomLayoutPage(SettingsSession& session, QWidget* parent) : QWidget(parent), m_session(session)
{
    setObjectName(QStringLiteral("Tfkfsz"));
    setWindowTitle(QStringLiteral("客房区域设置"));
    auto* root = new QVBoxLayout(this);
    tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("PageControl1"));
    root->addWidget(tabs);

    m_rooms = new RowsModel({{QStringLiteral("Ctxx_bh"), QStringLiteral("房间号")},
                             {QStringLiteral("Ctxx_mc"), QStringLiteral("房间名称")},
                             {QStringLiteral("Ctlx_mc"), QStringLiteral("房间类型")},
                             {QStringLiteral("Ctqy_mc"), QStringLiteral("所属区域")},
                             {QStringLiteral("Ctxx_zt"), QStringLiteral("房间状态")},
                             {QStringLiteral("ctxx_dh"), QStringLiteral("房间电话")},
                             {QStringLiteral("ctxx_lock"), QStringLiteral("门锁编码")}},
                            this);
    m_types = new RowsModel({{QStringLiteral("Ctlx_mc"), QStringLiteral("类型名称")},
                             {QStringLiteral("Ctlx_rs"), QStringLiteral("容纳人数")},
                             {QStringLiteral("Cpxx_mc"), QStringLiteral("适用菜单")},
                             {QStringLiteral("fwfy_mc"), QStringLiteral("服务费方式")},
                             {QStringLiteral("Dzfa_mc"), QStringLiteral("优惠方案")},
                             {QStringLiteral("Ctlx_zdjdfs"), QStringLiteral("自动加单方式")},
                             {QStringLiteral("ctlx_zdf"), QStringLiteral("开钟点房")},
                             {QStringLiteral("qtjf_mc"), QStringLiteral("全天计费")},
                             {QStringLiteral("jsfa_mc"), QStringLiteral("钟点计费")}},
                            this);
    m_areas = new RowsModel({{QStringLiteral("Ctqy_bh"), QStringLiteral("区域编号")},
                             {QStringLiteral("Ctqy_mc"), QStringLiteral("区域名称")}},
                            this);

    roomGrid = listGrid(this, m_rooms, "DBGrid3");
    typeGrid = listGrid(this, m_types, "DBGrid2");
    areaGrid = listGrid(this, m_areas, "DBGrid1");
    // The name column is hidden, but the field stays in the rows, where editRoom() reads it.
    roomGrid->setColumnHidden(1, true);

    addRoomButton = namedButton("Button7", QStringLiteral("添加 [F5]"), this);
    editRoomButton = namedButton("Button8", QStringLiteral("修改 [F4]"), this);
    deleteRoomButton = namedButton("Button9", QStringLiteral("删除 [Del]"), this);
    addTypeButton = namedButton("Button1", QStringLiteral("添加 [F5]"), this);
    editTypeButton = namedButton("Button5", QStringLiteral("修改 [F4]"), this);
    deleteTypeButton = namedButton("Button6", QStringLiteral("删除 [Del]"), this);
    addAreaButton = namedButton("Button2", QStringLiteral("添加 [F5]"), this);
    editAreaButton = namedButton("Button3", QStringLiteral("修改 [F4]"), this);
    deleteAreaButton = namedButton("Button4", QStringLiteral("删除 [Del]"), this);

    auto* search = new QWidget(this);
    auto* sl = new QHBoxLayout(search);
    sl->setContentsMargins(0, 0, 0, 0);
    searchEdit = new QLineEdit(search);
    searchEdit->setObjectName(QStringLiteral("ebh"));
    typeFilter = codeList("comlx", search);
    sl->addWidget(new QLabel(QStringLiteral("客房编号、名称："), search));
    sl->addWidget(searchEdit);
    sl->addWidget(new QLabel(QStringLiteral("客房类型："), search));
    sl->addWidget(typeFilter);
    roomCount = namedLabel("lblCount", this);

    tabWith(tabs, QStringLiteral("客房设置"), "TabSheet1", {addRoomButton, editRoomButton, deleteRoomButton}, roomGrid,
            search, roomCount);
    tabWith(tabs, QStringLiteral("客房类型设置"), "TabSheet2", {addTypeButton, editTypeButton, deleteTypeButton}, typeGrid);
    tabWith(tabs, QStringLiteral("客房区域设置"), "TabSheet3", {addAreaButton, editAreaButton, deleteAreaButton}, areaGrid);

    connect(addRoomButton, &QPushButton::clicked, this, &RoomLayoutPage::addRoom);
    connect(editRoomButton, &QPushButton::clicked, this, &RoomLayoutPage::editRoom);
    connect(deleteRoomButton, &QPushButton::clicked, this, &RoomLayoutPage::deleteRoom);
    connect(roomGrid, &QTableView::doubleClicked, this, &RoomLayoutPage::editRoom);
    connect(addTypeButton, &QPushButton::clicked, this, &RoomLayoutPage::addType);
    connect(editTypeButton, &QPushButton::clicked, this, &RoomLayoutPage::editType);
    connect(deleteTypeButton, &QPushButton::clicked, this, &RoomLayoutPage::deleteType);
    connect(typeGrid, &QTableView::doubleClicked, this, &RoomLayoutPage::editType);
    connect(addAreaButton, &QPushButton::clicked, this, &RoomLayoutPage::addArea);
    connect(editAreaButton, &QPushButton::clicked, this, &RoomLayoutPage::editArea);
    connect(deleteAreaButton, &QPushButton::clicked, this, &RoomLayoutPage::deleteArea);
    connect(areaGrid, &QTableView::doubleClicked, this, &RoomLayoutPage::editArea);
    // The lambda drops the signal's text, because reloadRooms() reads the search box itself and
    // its own first parameter is a key to select.
    connect(searchEdit, &QLineEdit::textChanged, this, [this] { reloadRooms(); });
    connect(typeFilter, &QComboBox::currentIndexChanged, this, [this] { reloadRooms(); });

    // F5, F4 and Del act on the tab shown: only its buttons are visible.
    auto* keys = new KeysFirst(this, {{Qt::Key_F5, addRoomButton}, {Qt::Key_F4, editRoomButton},
                                      {Qt::Key_Delete, deleteRoomButton}, {Qt::Key_F5, addTypeButton},
                                      {Qt::Key_F4, editTypeButton}, {Qt::Key_Delete, deleteTypeButton},
                                      {Qt::Key_F5, addAreaButton}, {Qt::Key_F4, editAreaButton},
                                      {Qt::Key_Delete, deleteAreaButton}});
    keys->watch();

    // The filter is rebuilt before the rooms are loaded, because reading rooms through the filter
    // uses the type chosen there.
    reloadAreas();
    reloadTypes();
    rebuildTypeFilter();
    reloadRooms();
}

// Types may have been added or removed while the page was hidden or another tab was in use, so the
// filter is read again each time the page is shown.
void RoomLayoutPage::showEvent(QShowEvent* e)
{
    rebuildTypeFilter();
    QWidget::showEvent(e);
}

void RoomLayoutPage::rebuildTypeFilter()
{
    // Blocks the filter's signals while its entries are replaced; otherwise each change of index
    // would read the rooms again from a half-filled list.
    const QSignalBlocker block(typeFilter);
    // The fixed entry for all rooms carries "*" as its code, which is handed to roomRows() like a
    // type code.
    fillCodeList(typeFilter, choicesOr(m_session.db, QStringLiteral("select ctlx_mc,ctlx_bh from ctlxkf order by Ctlx_bh")),
                 {QStringLiteral("所有房间"), QStringLiteral("*")});
}

namespace {

// Selects the row whose field equals the key, ignoring case and outer blanks. With keys A1, B2 and
// C3, " b2" selects row 1. An empty or unknown key selects row 0, and an empty model selects
// nothing.
void selectKey(QTableView* grid, RowsModel* model, const QString& field, const QString& key)
{
    int row = model->rowCount() > 0 ? 0 : -1;
    const ResultRows& rows = model->rows();
    for (int i = 0; i < rows.size() && !key.isEmpty(); ++i)
        if (rows.text(i, field).trimmed().compare(key.trimmed(), Qt::CaseInsensitive) == 0) row = i;
    if (row >= 0) grid->selectRow(row);
}

// Common loading step of the three lists. The read is passed as a function so that it runs inside
// the try block; on failure the old rows are cleared, so outdated data is not taken for current.
void load(RowsModel* model, const std::function<ResultRows()>& read)
{
    try {
        model->setRows(read());
    } catch (const DbError& e) {
        model->clear();
        showFailure(e, kReadFailed);
    }
}

} // namespace

// Reads the areas again and selects the given key. Loading comes first, because the key of a new
// area is not yet in the old rows.
void RoomLayoutPage::reloadAreas(const QString& select)
{
    load(m_areas, [this] { return roomAreaRows(m_session.db); });
    selectKey(areaGrid, m_areas, QStringLiteral("ctqy_bh"), select);
}

void RoomLayoutPage::reloadTypes(const QString& select)
{
    load(m_types, [this] { return roomTypeRows(m_session.db); });
    selectKey(typeGrid, m_types, QStringLiteral("ctlx_bh"), select);
}

// With filtered false, type and search are passed as empty strings and the widgets are ignored,
// though their contents stay. That lets a room just saved be found and selected even if the filter
// would hide it.
void RoomLayoutPage::reloadRooms(const QString& select, bool filtered)
{
    const QString type = filtered ? chosenCode(typeFilter) : QString();
    const QString search = filtered ? searchEdit->text() : QString();
    load(m_rooms, [&] { return roomRows(m_session.db, type, search); });
    selectKey(roomGrid, m_rooms, QStringLiteral("ctxx_bh"), select);
    // Counts the rows now shown, so after a filtered read it is the number of matches and after a
    // failed read it is 0.
    roomCount->setText(QString::number(m_rooms->rowCount()));
}

// Returns a field of the selected row, trimmed, or an empty string when nothing is selected; the
// edit and delete methods take an empty code as nothing to do. It needs grid rows and model rows
// in the same order, so a sorting proxy between them would break it.
QString RoomLayoutPage::current(QTableView* grid, RowsModel* model, const QString& field) const
{
    const QModelIndex i = grid->currentIndex();
    return i.isValid() ? model->rows().text(i.row(), field).trimmed() : QString();
}

// Common way out for the page's dialogs, so that a function set in opener applies to all of them.
void RoomLayoutPage::show(QDialog* dialog)
{
    showModal(dialog, opener);
}

void RoomLayoutPage::addArea()
{
    auto* d = new RoomAreaDialog(m_session.db, EditMode::Add, {}, {}, this);
    // The connection is made before the dialog is shown, so the saved key cannot be missed.
    connect(d, &RoomAreaDialog::saved, this, [this](const QString& k) { reloadAreas(k); });
    show(d);
}

void RoomLayoutPage::editArea()
{
    const QString code = current(areaGrid, m_areas, QStringLiteral("ctqy_bh"));
    if (code.isEmpty()) return;
    auto* d = new RoomAreaDialog(m_session.db, EditMode::Edit, code,
                                 current(areaGrid, m_areas, QStringLiteral("ctqy_mc")), this);
    connect(d, &RoomAreaDialog::saved, this, [this](const QString& k) { reloadAreas(k); });
    show(d);
}

// Checks for rooms that use the area before asking for confirmation, so the user is not asked
// about a deletion that cannot happen. If that check cannot be read, nothing is deleted.
void RoomLayoutPage::deleteArea()
{
    const QString code = current(areaGrid, m_areas, QStringLiteral("ctqy_bh"));
    if (code.isEmpty()) return;
    try {
        if (roomAreaInUse(m_session.db, code)) {
            AskOrTell(QStringLiteral("b"), QStringLiteral("已有客房指定了此客房区域，不能删除！"));
            return;
        }
    } catch (const DbError& e) {
        showFailure(e, kReadFailed);
        return;
    }
    if (!AskOrTell(QStringLiteral("a"), QStringLiteral("删除后将不能恢复，确定删除吗？"))) return;
    // The name is passed along with the operator and site codes, and must be read before
    // reloadAreas() replaces the rows it comes from.
    const EditOutcome r = deleteRoomArea(m_session.db, code, current(areaGrid, m_areas, QStringLiteral("ctqy_mc")),
                                         m_session.operatorCode(), m_session.siteCode());
    if (!r.ok()) AskOrTell(QStringLiteral("b"), r.message);
    // Runs after a refusal as well, so the list shows the stored state in both cases.
    reloadAreas();
}

void RoomLayoutPage::addType()
{
    auto* d = new RoomTypeDialog(m_session.db, EditMode::Add, this);
    // The type dialog opens further dialogs itself, so it gets the page's opener to show them in
    // the same way.
    d->opener = opener;
    connect(d, &RoomTypeDialog::saved, this, [this](const QString& k) { reloadTypes(k); });
    show(d);
}

// Loads the whole type by its code, because the grid rows lack parts the dialog needs, such as the
// automatic items. A failed read opens no dialog.
void RoomLayoutPage::editType()
{
    const QString code = current(typeGrid, m_types, QStringLiteral("ctlx_bh"));
    if (code.isEmpty()) return;
    LoadedRoomType t;
    try {
        t = loadRoomType(m_session.db, code);
    } catch (const DbError& e) {
        showFailure(e, kReadFailed);
        return;
    }
    // The type may have been deleted since the list was read. The user is told, and the reload
    // removes the outdated row.
    if (!t.found) {
        AskOrTell(QStringLiteral("b"), QStringLiteral("此客房类型已不存在！"));
        reloadTypes();
        return;
    }
    auto* d = new RoomTypeDialog(m_session.db, EditMode::Edit, this);
    d->opener = opener;
    d->fill(t.fields);
    connect(d, &RoomTypeDialog::saved, this, [this](const QString& k) { reloadTypes(k); });
    show(d);
}

// Asks for confirmation first and leaves it to deleteRoomType() to refuse; its message is then
// shown. The list is read again in both cases.
void RoomLayoutPage::deleteType()
{
    const QString code = current(typeGrid, m_types, QStringLiteral("ctlx_bh"));
    if (code.isEmpty()) return;
    if (!AskOrTell(QStringLiteral("a"), QStringLiteral("删除后将不能恢复，确定删除吗？"))) return;
    const EditOutcome r = deleteRoomType(m_session.db, code, current(typeGrid, m_types, QStringLiteral("ctlx_mc")),
                                         m_session.operatorCode(), m_session.siteCode());
    if (!r.ok()) AskOrTell(QStringLiteral("b"), r.message);
    reloadTypes();
}

void RoomLayoutPage::addRoom()
{
    auto* d = new RoomDialog(m_session.db, EditMode::Add, this);
    d->opener = opener;
    // Passing false skips the filter, so the new room is listed and selected even when the search
    // text or type filter does not match it.
    connect(d, &RoomDialog::saved, this, [this](const QString& k) { reloadRooms(k, false); });
    show(d);
}

void RoomLayoutPage::editRoom()
{
    const QString number = current(roomGrid, m_rooms, QStringLiteral("ctxx_bh"));
    if (number.isEmpty()) return;
    auto* d = new RoomDialog(m_session.db, EditMode::Edit, this);
    d->opener = opener;
    // Rooms are filled from the selected grid row without another read. The values must follow the
    // member order of RoomFields: number, name, type, area, phone, lock. Type and area come as
    // codes from fields that are not grid columns, because the dialog chooses its list entries by
    // code.
    d->fill({number, current(roomGrid, m_rooms, QStringLiteral("ctxx_mc")), current(roomGrid, m_rooms, QStringLiteral("ctxx_lx")),
             current(roomGrid, m_rooms, QStringLiteral("ctxx_qy")), current(roomGrid, m_rooms, QStringLiteral("ctxx_dh")),
             current(roomGrid, m_rooms, QStringLiteral("ctxx_lock"))});
    connect(d, &RoomDialog::saved, this, [this](const QString& k) { reloadRooms(k, false); });
    show(d);
}

void RoomLayoutPage::deleteRoom()
{
    const QString number = current(roomGrid, m_rooms, QStringLiteral("ctxx_bh"));
    if (number.isEmpty()) return;
    if (!AskOrTell(QStringLiteral("a"), QStringLiteral("删除后将不能恢复，确定删除吗？"))) return;
    // The namespace is needed, because inside the class the plain name finds the member function
    // and hides the free function that deletes the record.
    const EditOutcome r = settings::deleteRoom(m_session.db, number, m_session.operatorCode(), m_session.siteCode());
    if (!r.ok()) AskOrTell(QStringLiteral("b"), r.message);
    // No key is given, so the first row is selected, and the list is read without the filter.
    reloadRooms({}, false);
}

} // namespace lume::settings
