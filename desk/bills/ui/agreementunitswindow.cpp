// The agreement-unit list, the unit editor and the unit-type dialog.
#include "desk/bills/ui/agreementunitswindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QItemSelectionModel>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "desk/domain/rightstable.h"
#include "desk/domain/session.h"
#include "desk/settlement/ui/groupwidgets.h"
#include "foundation/base/clock.h"
#include "foundation/base/messageservice.h"
#include "foundation/db/datacontrol.h"
#include "foundation/db/failuremessage.h"
#include "foundation/ui/dialogmessages.h"
#include "foundation/ui/listwindow.h"
#include "foundation/ui/modalwindow.h"

namespace lume::desk {

using namespace bills;

namespace {

const QString kInfoCaption = QStringLiteral("提示信息");
const QString kSystemCaption = QStringLiteral("系统提示");
const QString kBadPrice = QStringLiteral("协议房价输入有误!");
const QStringList kPriceModes = {QStringLiteral("按协议价格"), QStringLiteral("按打折比例")};

QLineEdit* lineBox(const char* name, QWidget* parent, bool digitsOnly = false)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    if (digitsOnly) e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), e));
    return e;
}

QComboBox* listBox(const char* name, const QStringList& items, QWidget* parent, bool editable = false)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->addItems(items);
    c->setEditable(editable);
    return c;
}

QDateEdit* dateBox(const char* name, const QDate& date, QWidget* parent)
{
    auto* d = new QDateEdit(date, parent);
    d->setObjectName(QLatin1String(name));
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    return d;
}

// Chooses the entry reading `text`; none when no entry does.
void choose(QComboBox* box, const QString& text)
{
    const int i = box->findText(text.trimmed());
    if (box->isEditable() && i < 0)
        box->setEditText(QString());
    box->setCurrentIndex(i);
}

QStringList priceCells(const UnitPrice& p)
{
    return {p.roomTypeName, p.listPrice.toString(), p.agreedPrice.toString(), p.ratio};
}

// The price grid's agreed-price and ratio columns show by the price mode.
void showPriceMode(QGroupBox* group, QTableView* grid, int mode)
{
    const bool ratio = mode != 0;
    grid->setColumnHidden(2, ratio);
    grid->setColumnHidden(3, !ratio);
    group->setTitle(ratio ? QStringLiteral("打折比例") : QStringLiteral("协议房价"));
}

using F = ColumnFormat;
ColumnSpec col(const char* field, const char* caption, ColumnFormat format = F::Text)
{
    return {QLatin1String(field), QString::fromUtf8(caption), format};
}
const QList<ColumnSpec> kUnitColumns = {
    col("number", "协议号"),       col("type", "单位类型"),        col("name", "单位名称"),
    col("begin", "协议起始日", F::Date), col("end", "协议终止日", F::Date), col("state", "状态"),
    col("contact", "联系人"),      col("phone", "电话"),           col("mobile", "手机"),
    col("credit", "信用额度"),     col("term_days", "账期天数"),   col("staff", "营销员工"),
    col("price_mode", "优惠方式"), col("sex", "性别"),             col("birthday", "出生日期", F::Date),
    col("email", "邮箱"),          col("address", "地址"),         col("remark", "备注")};
const QList<ColumnSpec> kPriceColumns = {col("room_type", "房间类型"), col("list_price", "原房价", F::Amount),
                                         col("agreed_price", "协议房价", F::Amount), col("ratio", "打折比例")};
const QList<ColumnSpec> kTypeColumns = {col("name", "单位类型"), col("order", "显示顺序"), col("default", "默认显示")};

} // namespace

// ---- Editor ------------------------------------------------------------------------------------

UnitEditor::UnitEditor(Session& session, const std::optional<AgreementUnit>& unit, QWidget* parent)
    : QDialog(parent), m_session(session), m_isNew(!unit)
{
    setObjectName(QStringLiteral("Tfzjxydw"));
    setWindowTitle(QStringLiteral("协议单位信息"));
    build();
    try {
        m_types = unitTypes(session.db);
        for (const UnitType& t : m_types) elx->addItem(t.name, t.code);
        eyg->addItems(roomStaffNames(session.db));
        m_prices = unit ? unitPrices(session.db, unit->number) : roomTypePrices(session.db);
    } catch (const DbError& e) {
        showFailure(e, kReadFailed);
    }
    elx->setCurrentIndex(elx->count() > 0 ? 0 : -1);
    eyg->setCurrentIndex(eyg->count() > 0 ? 0 : -1);
    if (unit) fill(*unit);
    priceGrid->setRowCount(m_prices.size());
    for (int i = 0; i < m_prices.size(); ++i) {
        const QStringList cells = priceCells(m_prices[i]);
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            if (c < 2) item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            priceGrid->setItem(i, c, item);
        }
    }
    applyPriceMode();
}

void UnitEditor::build()
{
    auto* root = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    root->addLayout(form);
    ebh = lineBox("ebh", this);
    elx = listBox("elx", {}, this);
    emc = lineBox("emc", this);
    edate1 = dateBox("edate1", Clock::today(), this);
    edate2 = dateBox("edate2", Clock::today().addDays(365), this);
    ezt = listBox("ezt", {QStringLiteral("正常"), QStringLiteral("失效")}, this);
    exye = lineBox("exye", this, true);
    exye->setText(QStringLiteral("0"));
    ezqts = lineBox("ezqts", this, true);
    ezqts->setText(QStringLiteral("0"));
    eyhfs = listBox("eyhfs", kPriceModes, this);
    elxr = lineBox("elxr", this);
    exb = listBox("exb", {QStringLiteral("男"), QStringLiteral("女")}, this, true);
    ecsrq = dateBox("ecsrq", QDate(1980, 8, 8), this);
    edh = lineBox("edh", this);
    esj = lineBox("esj", this);
    email = lineBox("email", this);
    edz = lineBox("edz", this);
    ebz = new QPlainTextEdit(this);
    ebz->setObjectName(QStringLiteral("ebz"));
    eyg = listBox("eyg", {}, this);
    const QList<QPair<QString, QWidget*>> rows = {
        {QStringLiteral("协议编号"), ebh}, {QStringLiteral("单位类型"), elx},   {QStringLiteral("单位名称"), emc},
        {QStringLiteral("协议日期"), edate1}, {QStringLiteral("有效日期"), edate2}, {QStringLiteral("当前状态"), ezt},
        {QStringLiteral("信用额度"), exye}, {QStringLiteral("账期天数"), ezqts}, {QStringLiteral("优惠方式"), eyhfs},
        {QStringLiteral("联系人"), elxr},   {QStringLiteral("性别"), exb},       {QStringLiteral("出生日期"), ecsrq},
        {QStringLiteral("电话"), edh},      {QStringLiteral("手机"), esj},       {QStringLiteral("电子邮箱"), email},
        {QStringLiteral("联系地址"), edz},  {QStringLiteral("备注信息"), ebz},   {QStringLiteral("营销经理"), eyg},
    };
    for (const auto& [caption, box] : rows) {
        form->addRow(caption, box);
        if (box != eyg) {
            m_enterOrder << box;
            box->installEventFilter(this);
        }
    }
    priceGroup = new QGroupBox(QStringLiteral("协议房价"), this);
    auto* pl = new QVBoxLayout(priceGroup);
    priceGrid = new QTableWidget(0, 4, priceGroup);
    priceGrid->setObjectName(QStringLiteral("priceGrid"));
    priceGrid->setHorizontalHeaderLabels(
        {QStringLiteral("房间类型"), QStringLiteral("原房价"), QStringLiteral("协议房价"), QStringLiteral("打折比例")});
    pl->addWidget(priceGrid);
    root->addWidget(priceGroup);
    auto* buttons = new QHBoxLayout;
    root->addLayout(buttons);
    BUTBC = namedButton("BUTBC", QStringLiteral("确定 [F9]"), this);
    BUTqx = namedButton("BUTqx", QStringLiteral("取消 [Esc]"), this);
    buttons->addStretch();
    buttons->addWidget(BUTBC);
    buttons->addWidget(BUTqx);
    m_enterOrder << BUTBC;
    connect(BUTBC, &QPushButton::clicked, this, [this] { save(); });
    connect(BUTqx, &QPushButton::clicked, this, &QDialog::reject);
    connect(eyhfs, &QComboBox::currentIndexChanged, this, [this] { applyPriceMode(); });
}

void UnitEditor::fill(const AgreementUnit& u)
{
    ebh->setText(u.number);
    // the number keys the unit: a change keeps it
    ebh->setReadOnly(true);
    choose(elx, u.typeName);
    emc->setText(u.name);
    edate1->setDate(u.begin);
    edate2->setDate(u.end);
    choose(ezt, u.state);
    exye->setText(u.credit);
    ezqts->setText(u.termDays);
    eyhfs->setCurrentIndex(u.priceMode != 0 ? 1 : 0);
    elxr->setText(u.contact);
    choose(exb, u.sex);
    ecsrq->setDate(u.birthday.isValid() ? u.birthday : QDate(1980, 8, 8));
    edh->setText(u.phone);
    esj->setText(u.mobile);
    email->setText(u.email);
    edz->setText(u.address);
    ebz->setPlainText(u.remark);
    choose(eyg, u.staff);
}

void UnitEditor::applyPriceMode() { showPriceMode(priceGroup, priceGrid, eyhfs->currentIndex()); }

void UnitEditor::readPriceGrid()
{
    for (int i = 0; i < m_prices.size(); ++i) {
        bool ok = false;
        const Money agreed = Money::parse(priceGrid->item(i, 2)->text(), &ok);
        if (!ok) throw DbError(kBadPrice);
        m_prices[i].agreedPrice = agreed;
        m_prices[i].ratio = priceGrid->item(i, 3)->text().trimmed();
        int64_t scaled = 0;
        if (!parseScaledDecimal(m_prices[i].ratio, 4, &scaled) || scaled < 0) throw DbError(kBadPrice);
    }
}

AgreementUnit UnitEditor::collect() const
{
    AgreementUnit u;
    u.number = ebh->text().trimmed();
    u.typeCode = elx->currentIndex() >= 0 ? elx->currentData().toString() : QString();
    u.typeName = elx->currentIndex() >= 0 ? elx->currentText() : QString();
    u.name = emc->text();
    u.begin = edate1->date();
    u.end = edate2->date();
    u.state = ezt->currentIndex() >= 0 ? ezt->currentText() : QString();
    u.credit = exye->text();
    u.termDays = ezqts->text();
    u.priceMode = eyhfs->currentIndex() == 1 ? 1 : 0;
    u.priceModeText = eyhfs->currentText();
    u.contact = elxr->text();
    u.sex = exb->currentText();
    u.birthday = ecsrq->date();
    u.phone = edh->text();
    u.mobile = esj->text();
    u.email = email->text();
    u.address = edz->text();
    u.remark = ebz->toPlainText();
    u.staff = eyg->currentIndex() >= 0 ? eyg->currentText() : QString();
    return u;
}

QWidget* UnitEditor::boxOfMessage(const QString& m) const
{
    if (m == unitMsg::NoNumber || m == unitMsg::DuplicateNumber) return ebh;
    if (m == unitMsg::NoType) return elx;
    if (m == unitMsg::NoName) return emc;
    if (m == unitMsg::NoContact) return elxr;
    return priceGrid;
}

bool UnitEditor::save()
{
    const AgreementUnit u = collect();
    QString message = missingField(u, m_prices);
    if (message.isEmpty()) {
        try {
            readPriceGrid();
        } catch (const DbError& e) {
            message = failureMessage(e, kReadFailed);
        }
    }
    if (!message.isEmpty()) {
        showInfo(message, kInfoCaption);
        boxOfMessage(message)->setFocus();
        return false;
    }
    message = saveUnit(m_session, u, m_prices, m_isNew);
    if (message == unitMsg::SaveFailed) {
        showError(message, kSystemCaption);
        return false;
    }
    if (!message.isEmpty()) {
        showInfo(message, kInfoCaption);
        boxOfMessage(message)->setFocus();
        return false;
    }
    m_saved = u.number;
    accept();
    return true;
}

bool UnitEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (isEnterPress(event) && watched != ebz) {
        const int i = m_enterOrder.indexOf(qobject_cast<QWidget*>(watched));
        if (i >= 0 && i + 1 < m_enterOrder.size()) {
            m_enterOrder[i + 1]->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void UnitEditor::keyPressEvent(QKeyEvent* event)
{
    if (!handleWindowKey(this, event, BUTBC)) QDialog::keyPressEvent(event);
}

// ---- Type dialog ---------------------------------------------------------------------------------

UnitTypeDialog::UnitTypeDialog(Session& session, const std::optional<UnitType>& type, QWidget* parent)
    : QDialog(parent), m_session(session), m_code(type ? type->code : QString())
{
    setObjectName(QStringLiteral("Tfdwlx"));
    setWindowTitle(QStringLiteral("单位类型"));
    auto* root = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    root->addLayout(form);
    emc = lineBox("emc", this);
    ebz = lineBox("ebz", this, true);
    check_mr = new QCheckBox(QStringLiteral("默认显示"), this);
    check_mr->setObjectName(QStringLiteral("check_mr"));
    form->addRow(QStringLiteral("单位类型"), emc);
    form->addRow(QStringLiteral("显示顺序"), ebz);
    form->addRow(QString(), check_mr);
    auto* buttons = new QHBoxLayout;
    root->addLayout(buttons);
    butqd = namedButton("butqd", QStringLiteral("确定 [F9]"), this);
    butqx = namedButton("butqx", QStringLiteral("取消 [Esc]"), this);
    buttons->addWidget(butqd);
    buttons->addWidget(butqx);
    if (type) {
        emc->setText(type->name);
        ebz->setText(type->order);
        check_mr->setChecked(type->isDefault);
    }
    connect(emc, &QLineEdit::returnPressed, ebz, [this] { ebz->setFocus(); });
    connect(ebz, &QLineEdit::returnPressed, butqd, [this] { butqd->setFocus(); });
    connect(butqd, &QPushButton::clicked, this, [this] { save(); });
    connect(butqx, &QPushButton::clicked, this, &QDialog::reject);
}

bool UnitTypeDialog::save()
{
    const QString message = saveUnitType(m_session, m_code, emc->text(), ebz->text(), check_mr->isChecked(), &m_saved);
    if (message == unitMsg::TypeNameEmpty || message == unitMsg::TypeOrderEmpty) {
        showInfo(message, kSystemCaption);
        (message == unitMsg::TypeNameEmpty ? emc : ebz)->setFocus();
        return false;
    }
    if (message == unitMsg::TypeExists) {
        showInfo(message);
        return false;
    }
    if (!message.isEmpty()) showError(message);
    // a failed write closes as the saved one does
    accept();
    return message.isEmpty();
}

void UnitTypeDialog::keyPressEvent(QKeyEvent* event)
{
    if (!handleWindowKey(this, event, butqd)) QDialog::keyPressEvent(event);
}

// ---- List ----------------------------------------------------------------------------------------

AgreementUnitsWindow::AgreementUnitsWindow(Session& session, const std::function<void(QWidget*)>& opener,
                                           QWidget* parent)
    : QDialog(parent), m_session(session), m_opener(opener)
{
    setObjectName(QStringLiteral("Tfxydw"));
    setWindowTitle(QStringLiteral("协议单位"));
    build();
    fillTypeFilter();
    m_period.apply(accounts::DatePreset::AllTime);
    pages->setCurrentIndex(1);
}

void AgreementUnitsWindow::build()
{
    auto* root = new QVBoxLayout(this);
    pages = new QTabWidget(this);
    pages->setObjectName(QStringLiteral("pages"));
    root->addWidget(pages);

    auto* unitsPage = new QWidget(pages);
    auto* ul = new QVBoxLayout(unitsPage);
    auto* tools = new QHBoxLayout;
    ul->addLayout(tools);
    BtnDc = namedButton("BtnDc", QStringLiteral("导出"), unitsPage);
    TransparentButton13 = namedButton("TransparentButton13", QStringLiteral("添加"), unitsPage);
    TransparentButton16 = namedButton("TransparentButton16", QStringLiteral("修改"), unitsPage);
    TransparentButton18 = namedButton("TransparentButton18", QStringLiteral("删除"), unitsPage);
    for (QPushButton* b : {BtnDc, TransparentButton13, TransparentButton16, TransparentButton18}) tools->addWidget(b);
    tools->addStretch();
    auto* find = new QHBoxLayout;
    ul->addLayout(find);
    m_period = addPeriodControls(this, find, QStringLiteral("协议时间："), QStringLiteral("至："), [this] { search(); });
    CbxZdlx = listBox("CbxZdlx", {}, unitsPage);
    eskr = lineBox("eskr", unitsPage);
    exyzt = listBox("exyzt", {QStringLiteral("所有单位"), QStringLiteral("正常"), QStringLiteral("失效")}, unitsPage);
    ekhbh = lineBox("ekhbh", unitsPage);
    ekhbh->setPlaceholderText(QStringLiteral("单位名称、联系人、电话..."));
    find->addWidget(new QLabel(QStringLiteral("单位类型："), unitsPage));
    find->addWidget(CbxZdlx);
    find->addWidget(new QLabel(QStringLiteral("营销员工："), unitsPage));
    find->addWidget(eskr);
    find->addWidget(new QLabel(QStringLiteral("当前状态："), unitsPage));
    find->addWidget(exyzt);
    find->addWidget(ekhbh);
    find->addWidget(m_period.find);
    m_unitRows = new RowsModel(kUnitColumns, this);
    unitGrid = addListGrid(unitsPage, QStringLiteral("cxGridDBTableView2"), m_unitRows, false);
    ul->addWidget(unitGrid, 3);
    unitFooter = new QLabel(QStringLiteral("共0条记录"), unitsPage);
    unitFooter->setObjectName(QStringLiteral("unitFooter"));
    ul->addWidget(unitFooter);
    priceGroup = new QGroupBox(QStringLiteral("协议房价"), unitsPage);
    auto* pl = new QVBoxLayout(priceGroup);
    m_priceRows = new RowsModel(kPriceColumns, this);
    priceGrid = addListGrid(priceGroup, QStringLiteral("cxGridDBTableView1"), m_priceRows, false);
    pl->addWidget(priceGrid);
    ul->addWidget(priceGroup, 2);
    pages->addTab(unitsPage, QStringLiteral("协议单位"));

    auto* typesPage = new QWidget(pages);
    auto* tl = new QVBoxLayout(typesPage);
    auto* typeTools = new QHBoxLayout;
    tl->addLayout(typeTools);
    TransparentButton5 = namedButton("TransparentButton5", QStringLiteral("添加"), typesPage);
    TransparentButton6 = namedButton("TransparentButton6", QStringLiteral("修改"), typesPage);
    TransparentButton7 = namedButton("TransparentButton7", QStringLiteral("删除"), typesPage);
    for (QPushButton* b : {TransparentButton5, TransparentButton6, TransparentButton7}) typeTools->addWidget(b);
    typeTools->addStretch();
    m_typeRows = new RowsModel(kTypeColumns, this);
    typeGrid = addListGrid(typesPage, QStringLiteral("cxGridDBTableView3"), m_typeRows, false);
    tl->addWidget(typeGrid);
    typeFooter = new QLabel(QStringLiteral("共0条记录"), typesPage);
    typeFooter->setObjectName(QStringLiteral("typeFooter"));
    tl->addWidget(typeFooter);
    pages->addTab(typesPage, QStringLiteral("单位类型"));

    connect(pages, &QTabWidget::currentChanged, this, [this](int page) {
        if (page == 1) loadTypes();
    });
    connect(BtnDc, &QPushButton::clicked, this, [this] { exportList(); });
    connect(TransparentButton13, &QPushButton::clicked, this, [this] { addUnit(); });
    connect(TransparentButton16, &QPushButton::clicked, this, [this] { changeUnit(); });
    connect(TransparentButton18, &QPushButton::clicked, this, [this] { deleteUnit(); });
    connect(unitGrid, &QTableView::doubleClicked, this, [this] { changeUnit(); });
    connect(unitGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& at) { showPrices(at.row()); });
    connect(TransparentButton5, &QPushButton::clicked, this, [this] { addType(); });
    connect(TransparentButton6, &QPushButton::clicked, this, [this] { changeType(); });
    connect(TransparentButton7, &QPushButton::clicked, this, [this] { deleteType(); });
    connect(typeGrid, &QTableView::doubleClicked, this, [this] { changeType(); });
}

void AgreementUnitsWindow::fillTypeFilter()
{
    CbxZdlx->clear();
    CbxZdlx->addItem(QStringLiteral("所有单位"));
    try {
        m_filterTypes = unitTypes(m_session.db);
    } catch (const DbError&) {
        m_filterTypes.clear();
    }
    for (const UnitType& t : m_filterTypes) CbxZdlx->addItem(t.name, t.code);
    CbxZdlx->setCurrentIndex(0);
}

void AgreementUnitsWindow::search()
{
    UnitSearch s;
    s.from = m_period.range().from();
    s.to = periodEnd(m_period);
    s.typeCode = CbxZdlx->currentIndex() > 0 ? CbxZdlx->currentData().toString() : QString();
    s.staff = eskr->text();
    s.state = exyzt->currentIndex() > 0 ? exyzt->currentText() : QString();
    s.text = ekhbh->text();
    try {
        m_units = searchUnits(m_session.db, s);
    } catch (const DbError&) {
        return;
    }
    showUnits();
}

void AgreementUnitsWindow::showUnits()
{
    setRecords(*m_unitRows, m_units, [](const AgreementUnit& u) {
        return QVariantList{u.number,  u.typeName, u.name,  u.begin, u.end,           u.state,
                            u.contact, u.phone,    u.mobile, u.credit, u.termDays,    u.staff,
                            u.priceModeText, u.sex, u.birthday, u.email, u.address, u.remark};
    });
    unitFooter->setText(QStringLiteral("共%1条记录").arg(m_units.size()));
    if (!m_units.isEmpty()) unitGrid->setCurrentIndex(m_unitRows->index(0, 0));
    else showPrices(-1);
}

void AgreementUnitsWindow::showPrices(int row)
{
    QList<UnitPrice> prices;
    if (row >= 0 && row < m_units.size()) {
        showPriceMode(priceGroup, priceGrid, m_units[row].priceMode);
        try {
            prices = unitPrices(m_session.db, m_units[row].number);
        } catch (const DbError&) {
        }
    }
    setRecords(*m_priceRows, prices, [](const UnitPrice& p) {
        return QVariantList{p.roomTypeName, p.listPrice.toString(), p.agreedPrice.toString(), p.ratio};
    });
}

int AgreementUnitsWindow::unitRow() const
{
    const int row = unitGrid->currentIndex().row();
    return row >= 0 && row < m_units.size() ? row : -1;
}

bool AgreementUnitsWindow::openEditor(QDialog* window)
{
    bool saved = false;
    connect(window, &QDialog::accepted, this, [&saved] { saved = true; });
    showModal(window, m_opener);
    return saved;
}

void AgreementUnitsWindow::moveToUnit(const QString& number)
{
    for (int i = 0; i < m_units.size(); ++i)
        if (m_units[i].number == number) unitGrid->setCurrentIndex(m_unitRows->index(i, 0));
}

void AgreementUnitsWindow::addUnit()
{
    if (!checkRight(m_session.account, GuardedAction::AddAgreementUnit)) return;
    auto* editor = new UnitEditor(m_session, std::nullopt, this);
    QString saved;
    connect(editor, &QDialog::accepted, this, [&saved, editor] { saved = editor->savedNumber(); });
    if (!openEditor(editor)) return;
    search();
    moveToUnit(saved);
}

void AgreementUnitsWindow::changeUnit()
{
    const int row = unitRow();
    if (row < 0) return;
    if (!checkRight(m_session.account, GuardedAction::ChangeAgreementUnit)) return;
    const QString number = m_units[row].number;
    if (!openEditor(new UnitEditor(m_session, m_units[row], this))) return;
    search();
    moveToUnit(number);
}

void AgreementUnitsWindow::deleteUnit()
{
    const int row = unitRow();
    if (row < 0) return;
    if (!checkRight(m_session.account, GuardedAction::DeleteAgreementUnit)) return;
    if (!askYesNo(unitMsg::DeleteQuestion)) return;
    const QString message = bills::deleteUnit(m_session, m_units[row].number);
    if (!message.isEmpty()) {
        showInfo(message, kInfoCaption);
        return;
    }
    search();
}

void AgreementUnitsWindow::loadTypes()
{
    try {
        m_types = unitTypes(m_session.db);
    } catch (const DbError&) {
        return;
    }
    setRecords(*m_typeRows, m_types, [](const UnitType& t) {
        return QVariantList{t.name, t.order, t.isDefault ? QStringLiteral("Y") : QStringLiteral("N")};
    });
    typeFooter->setText(QStringLiteral("共%1条记录").arg(m_types.size()));
}

void AgreementUnitsWindow::addType()
{
    auto* dialog = new UnitTypeDialog(m_session, std::nullopt, this);
    QString saved;
    connect(dialog, &QDialog::accepted, this, [&saved, dialog] { saved = dialog->savedCode(); });
    openEditor(dialog);
    loadTypes();
    for (int i = 0; i < m_types.size(); ++i)
        if (m_types[i].code == saved) typeGrid->setCurrentIndex(m_typeRows->index(i, 0));
}

void AgreementUnitsWindow::changeType()
{
    const int row = typeGrid->currentIndex().row();
    if (row < 0 || row >= m_types.size()) return;
    openEditor(new UnitTypeDialog(m_session, m_types[row], this));
    loadTypes();
    typeGrid->setCurrentIndex(m_typeRows->index(qMin(row, m_typeRows->rowCount() - 1), 0));
}

void AgreementUnitsWindow::deleteType()
{
    const int row = typeGrid->currentIndex().row();
    if (row < 0 || row >= m_types.size()) return;
    if (!askYesNo(unitMsg::TypeDeleteQuestion, kSystemCaption)) return;
    const QString message = deleteUnitType(m_session, m_types[row].code);
    if (!message.isEmpty()) {
        showInfo(message, kInfoCaption);
        return;
    }
    loadTypes();
}

QString AgreementUnitsWindow::exportList()
{
    if (m_units.isEmpty()) return {};
    return exportModelAs(this, *m_unitRows, m_chooser, QStringLiteral("协议单位信息.xls"));
}

void AgreementUnitsWindow::keyPressEvent(QKeyEvent* event)
{
    if (!handleWindowKey(this, event)) QDialog::keyPressEvent(event);
}

} // namespace lume::desk
