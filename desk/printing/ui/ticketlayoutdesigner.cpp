// The ticket-style designer's window.
#include "desk/printing/ui/ticketlayoutdesigner.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "foundation/base/messageservice.h"
#include "foundation/db/datacontrol.h"
#include "foundation/db/failuremessage.h"
#include "foundation/ui/widgetparts.h"

namespace lume::desk::printing {

namespace {

// The object name goes through QLatin1String, so it must stay plain Latin-1; the visible text
// arrives separately as a QString.
QCheckBox* checkBox(const char* name, const QString& text, QWidget* parent)
{
    auto* c = new QCheckBox(text, parent);
    c->setObjectName(QLatin1String(name));
    return c;
}

// The new edit belongs to parent, and its validator belongs to the edit, so neither needs deleting
// by hand.
QLineEdit* digitsEdit(const char* name, const QString& text, QWidget* parent)
{
    auto* e = new QLineEdit(text, parent);
    e->setObjectName(QLatin1String(name));
    // The pattern must match the whole text, so a sign, a decimal point or a space cannot be
    // typed. It also matches the empty text, which lets the user clear the field; validate()
    // catches a field left empty.
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
    e->setMaximumWidth(48);
    return e;
}

// The edit's integer; false when it is empty (set to the first message) or
// not an integer (the second).
bool integerOf(const QLineEdit* edit, int* value)
{
    // toInt() yields 0 when it fails, so *value is overwritten either way. "12" gives 12 and true,
    // while "99999999999" passes the digits validator but overflows int and gives 0 and false.
    bool ok = false;
    *value = edit->text().trimmed().toInt(&ok);
    return ok;
}

} // namespace

void TicketStyleList::showPopup()
{
    // Emitted before the base class opens the popup. The designer's slot runs directly inside this
    // emit, so the list is already refilled when its rows are drawn.
    emit aboutToDropDown();
    QComboBox::showPopup();
}

// Builds the controls, connects them and only then reads the database, because loading the first
// style relies on the list's connection being in place. The operator and site codes are kept in
// m_author and go along with every save, save-as and delete.
TicketLayoutDesigner::TicketLayoutDesigner(const QSqlDatabase& db, const QString& operatorCode,
                                           const QString& siteCode, QWidget* parent)
    : QDialog(parent), m_db(db), m_author{operatorCode, siteCode}
{
    setObjectName(QStringLiteral("TF_zdyfm"));
    setWindowTitle(QStringLiteral("自定义打印幅面设计"));

    m_list = new TicketStyleList(this);
    m_list->setObjectName(QStringLiteral("cb_dyfm"));
    m_list->setMinimumWidth(200);
    // 32 is only a starting value: loadStyle() replaces it, so it stays visible when there is no
    // style to load.
    m_lineWidth = digitsEdit("E_dyzfgs", QStringLiteral("32"), this);
    auto* styleRow = new QHBoxLayout;
    styleRow->addWidget(new QLabel(QStringLiteral("选择打印样式："), this));
    styleRow->addWidget(m_list);
    styleRow->addWidget(new QLabel(QStringLiteral("设置【打印样式】每行总长度为"), this));
    styleRow->addWidget(m_lineWidth);
    styleRow->addWidget(new QLabel(QStringLiteral("个字符"), this));
    styleRow->addStretch();

    auto* header = new QGroupBox(QStringLiteral("选择小票票头部分内容："), this);
    auto* headerLayout = new QHBoxLayout(header);
    m_kind = checkBox("CB_dydjlx", QStringLiteral("单据类型"), header);
    m_sequence = checkBox("CB_dysxh", QStringLiteral("顺序号"), header);
    m_table = checkBox("CB_dycth", QStringLiteral("桌台号"), header);
    m_guests = checkBox("CB_dyrs", QStringLiteral("人数"), header);
    m_time = checkBox("CB_dysj", QStringLiteral("打印时间"), header);
    m_operator = checkBox("CB_dyczy", QStringLiteral("操作员"), header);
    for (QCheckBox* c : {m_kind, m_sequence, m_table, m_guests, m_time, m_operator}) headerLayout->addWidget(c);

    auto* detail = new QGroupBox(QStringLiteral("选择小票明细部分内容及大小："), this);
    auto* grid = new QGridLayout(detail);
    // Adds one detail row. rowCount() grows with each row added, so the order of the calls below
    // is the order on screen. The box text ends in an opening bracket that the label after the
    // width closes, which is why the messages need the separate caption.
    const auto column = [&](const char* box, const QString& text, const char* edit, const QString& caption) {
        ColumnControls c{checkBox(box, text, detail), digitsEdit(edit, QStringLiteral("1"), detail), caption};
        const int row = grid->rowCount();
        grid->addWidget(c.box, row, 0);
        grid->addWidget(c.width, row, 1);
        grid->addWidget(new QLabel(QStringLiteral("个字符）"), detail), row, 2);
        // toggled fires only when the state changes, so this keeps the width in step with later
        // clicks but does not set its first state; loadStyle() does that itself.
        connect(c.box, &QCheckBox::toggled, c.width, &QLineEdit::setEnabled);
        return c;
    };
    m_name = column("CB_dyxmmc", QStringLiteral("项目名称（"), "E_dyxmmc", QStringLiteral("项目名称"));
    m_price = column("CB_dydj", QStringLiteral("单价（"), "E_dydj", QStringLiteral("单价"));
    m_netPrice = column("CB_dyzhdj", QStringLiteral("折后单价（"), "E_dyzhdj", QStringLiteral("折后单价"));
    m_quantity = column("CB_dyxfsl", QStringLiteral("数    量（"), "E_dyxfsl", QStringLiteral("消费数量"));
    m_unit = column("CB_dydw", QStringLiteral("单    位（"), "Et_dw", QStringLiteral("单位"));
    m_amount = column("CB_dyje", QStringLiteral("金额（"), "E_dyje", QStringLiteral("金额"));
    m_netAmount = column("CB_dyhhje", QStringLiteral("惠后金额（"), "E_dyhhje", QStringLiteral("惠后金额"));

    // The empty fourth column takes the spare width, keeping the box, the width and the label
    // together on the left.
    grid->setColumnStretch(3, 1);

    m_titles = checkBox("CB_dymxbt", QStringLiteral("是否打印小票明细标题栏"), this);
    m_notes = checkBox("CB_dykhyq", QStringLiteral("做法说明"), this);
    auto* other = new QHBoxLayout;
    other->addWidget(m_titles);
    other->addWidget(m_notes);
    other->addStretch();

    auto* save = namedButton("B_bc", QStringLiteral("保存"), this);
    auto* saveAs = namedButton("B_lcw", QStringLiteral("另存为"), this);
    auto* remove = namedButton("B_sc", QStringLiteral("删除"), this);
    auto* cancel = namedButton("B_cx", QStringLiteral("取消"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {save, saveAs, remove, cancel}) buttons->addWidget(b);

    m_namePanel = new QWidget(this);
    m_namePanel->setObjectName(QStringLiteral("P_fmmc"));
    auto* panel = new QHBoxLayout(m_namePanel);
    m_newName = new QLineEdit(m_namePanel);
    m_newName->setObjectName(QStringLiteral("E_fmmc"));
    auto* confirm = namedButton("b_fmmcqd", QStringLiteral("确定"), m_namePanel);
    auto* dismiss = namedButton("b_fmmcqx", QStringLiteral("取消"), m_namePanel);
    panel->addWidget(new QLabel(QStringLiteral("请输入新的打印样式名称:"), m_namePanel));
    panel->addWidget(m_newName);
    panel->addWidget(confirm);
    panel->addWidget(dismiss);
    m_namePanel->hide();

    auto* top = new QVBoxLayout(this);
    top->addLayout(styleRow);
    top->addWidget(header);
    top->addWidget(detail);
    top->addLayout(other);
    top->addWidget(m_namePanel);
    top->addLayout(buttons);
    // The height comes from the size hint and the width is raised to at least 560: a hint of 480
    // by 400 becomes 560 by 400.
    setFixedSize(sizeHint().expandedTo(QSize(560, 0)));

    // Enter moves on through the controls in their tab order.
    QList<QWidget*> chain{m_list, m_lineWidth, m_kind, m_sequence, m_table, m_guests, m_time, m_operator};
    for (const ColumnControls* c : {&m_name, &m_price, &m_netPrice, &m_quantity, &m_unit, &m_amount, &m_netAmount})
        chain << c->box << c->width;
    chain << m_titles << m_notes;
    // Each call links one neighbouring pair, so the loop starts at the second entry.
    for (int i = 1; i < chain.size(); ++i) setTabOrder(chain.at(i - 1), chain.at(i));
    (new EnterMovesOn(this))->chain(chain);

    // currentText() hands over its own copy of the name, so the selection can be found again after
    // fillList() has cleared the list.
    connect(m_list, &TicketStyleList::aboutToDropDown, this, [this] { fillList(m_list->currentText()); });
    // While m_filling is set, index changes come from rebuilding the list and must not overwrite
    // the controls. Picking the style that is already current changes no index, so unsaved edits
    // stay.
    connect(m_list, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling) loadStyle(m_list->currentText());
    });
    connect(save, &QPushButton::clicked, this, &TicketLayoutDesigner::save);
    connect(saveAs, &QPushButton::clicked, this, &TicketLayoutDesigner::showNamePanel);
    connect(confirm, &QPushButton::clicked, this, &TicketLayoutDesigner::saveAs);
    connect(dismiss, &QPushButton::clicked, m_namePanel, &QWidget::hide);
    connect(remove, &QPushButton::clicked, this, &TicketLayoutDesigner::deleteStyle);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // An empty name leaves the index at -1, so the move to 0 on the next line counts as a change
    // and reaches loadStyle().
    fillList(QString());
    if (m_list->count() > 0) m_list->setCurrentIndex(0);   // loads it
}

// Shows the failure and always returns false. Both callers then return early, leaving the controls
// as they were.
bool TicketLayoutDesigner::readFailed(const std::exception& e)
{
    showError(failureMessage(e, kReadFailed));
    return false;
}

// Refills the list and selects keep again without loading it, so edits in progress survive a
// drop-down. If keep is no longer among the names, indexOf() gives -1 and nothing is selected.
void TicketLayoutDesigner::fillList(const QString& keep)
{
    QStringList names;
    try {
        // Read before the list is cleared, so a failed read leaves the old entries usable.
        names = ticketStyleNames(m_db);
    } catch (const DbError& e) {
        readFailed(e);
        return;
    }
    // Clearing the list and adding to it both move the index, since an empty combo box selects its
    // first new item by itself. The flag must cover all of these steps, or a style would be loaded
    // over the user's edits.
    m_filling = true;
    m_list->clear();
    m_list->addItems(names);
    m_list->setCurrentIndex(keep.isEmpty() ? -1 : int(names.indexOf(keep)));
    m_filling = false;
}

void TicketLayoutDesigner::loadStyle(const QString& name)
{
    std::optional<TicketStyleValues> v;
    try {
        v = loadTicketStyleValues(m_db, name);
    } catch (const DbError& e) {
        readFailed(e);
        return;
    }
    // No values for this name: the controls keep what they showed.
    if (!v) return;
    m_lineWidth->setText(QString::number(v->HZFS));
    m_kind->setChecked(v->DJLX);
    m_sequence->setChecked(v->XH);
    m_table->setChecked(v->ZTH);
    m_guests->setChecked(v->RS);
    m_time->setChecked(v->SJ);
    m_operator->setChecked(v->CZY);
    m_titles->setChecked(v->MXBT);
    m_notes->setChecked(v->KHYQ);
    const auto show = [](ColumnControls& c, const TicketColumn& column) {
        c.box->setChecked(column.shown);
        // A hidden column shows a blank width instead of its stored number; values() turns it back
        // into 0.
        c.width->setText(column.shown ? QString::number(column.width) : QString());
        // Set explicitly because toggled stays silent when the box already had this state. On the
        // first load a hidden column's box is already unchecked, and its width would otherwise
        // remain enabled.
        c.width->setEnabled(column.shown);
    };
    show(m_name, v->XMMC);
    show(m_price, v->DJ);
    show(m_netPrice, v->ZHDJ);
    show(m_quantity, v->XFSL);
    show(m_unit, v->DW);
    show(m_amount, v->JE);
    show(m_netAmount, v->HHJE);
}

// Stops at the first bad field, shows its message and puts the focus there. save() and saveAs()
// call it before values(), which does not check the numbers again.
bool TicketLayoutDesigner::validate()
{
    const auto refuse = [](QLineEdit* edit, const QString& text) {
        ShowMessageKind(QString(), text);
        edit->setFocus();
        return false;
    };
    int value = 0;
    if (m_lineWidth->text().trimmed().isEmpty()) return refuse(m_lineWidth, QStringLiteral("请设置打印样式每行总长度！"));
    if (!integerOf(m_lineWidth, &value))
        return refuse(m_lineWidth, QStringLiteral("样式每行打印字符个数必须为整数数值,请重新设置"));
    for (const ColumnControls* c : {&m_name, &m_price, &m_netPrice, &m_quantity, &m_amount, &m_netAmount, &m_unit}) {
        // A hidden column is skipped, so its blank width does not block saving.
        if (!c->box->isChecked()) continue;
        if (c->width->text().trimmed().isEmpty())
            return refuse(c->width, QStringLiteral("请设置【%1】长度！").arg(c->caption));
        // With typing limited to digits, this mainly catches numbers too large for int.
        if (!integerOf(c->width, &value))
            return refuse(c->width, QStringLiteral("【%1】长度设置必须为整数！").arg(c->caption));
    }
    return true;
}

// Collects the controls into one record, the reverse of loadStyle(). It ignores integerOf()'s
// result, so validate() must have passed first. A hidden column is given width 0, whatever its
// edit holds.
TicketStyleValues TicketLayoutDesigner::values() const
{
    const auto column = [](const ColumnControls& c) {
        TicketColumn out{c.box->isChecked(), 0};
        if (out.shown) integerOf(c.width, &out.width);
        return out;
    };
    TicketStyleValues v;
    integerOf(m_lineWidth, &v.HZFS);
    v.DJLX = m_kind->isChecked();
    v.XH = m_sequence->isChecked();
    v.ZTH = m_table->isChecked();
    v.RS = m_guests->isChecked();
    v.SJ = m_time->isChecked();
    v.CZY = m_operator->isChecked();
    v.MXBT = m_titles->isChecked();
    v.KHYQ = m_notes->isChecked();
    v.XMMC = column(m_name);
    v.DJ = column(m_price);
    v.ZHDJ = column(m_netPrice);
    v.XFSL = column(m_quantity);
    v.DW = column(m_unit);
    v.JE = column(m_amount);
    v.HHJE = column(m_netAmount);
    return v;
}

void TicketLayoutDesigner::showNamePanel()
{
    m_namePanel->show();
    m_newName->setFocus();
}

// Writes back to the selected style. With nothing selected there is no style to overwrite, so the
// name panel opens and the write is left to saveAs().
void TicketLayoutDesigner::save()
{
    const QString name = m_list->currentText().trimmed();
    if (m_list->currentIndex() < 0 || name.isEmpty()) {
        showNamePanel();
        return;
    }
    if (!validate()) return;
    const TicketStyleWrite w = saveTicketStyle(m_db, m_author, name, values());
    switch (w.result) {
    case TicketStyleWrite::Done: showInfo(ticketMsg::Saved); break;
    // A built-in style is not overwritten; the edits stay in the controls and can be saved under a
    // new name.
    case TicketStyleWrite::BuiltIn: showNamePanel(); break;
    case TicketStyleWrite::Missing: showWarning(ticketMsg::gone(name)); break;
    default: showError(w.error); break;
    }
}

// Stores the current controls under the typed name, trimmed so that " A " becomes "A". The list is
// not refilled here: the new name shows up at the next drop-down, and the earlier selection stays
// current.
void TicketLayoutDesigner::saveAs()
{
    const QString name = m_newName->text().trimmed();
    if (name.isEmpty()) {
        ShowMessageKind(QString(), ticketMsg::NameEmpty);
        m_newName->setFocus();
        return;
    }
    if (!validate()) return;
    // The selected style's name goes along with the new one; it is empty when nothing is selected.
    const TicketStyleWrite w = saveTicketStyleAs(m_db, m_author, m_list->currentText(), name, values());
    switch (w.result) {
    case TicketStyleWrite::Done:
        ShowMessageKind(QString(), ticketMsg::Saved);
        m_namePanel->hide();
        break;
    // The panel stays open with the typed name, so the user can alter it and confirm again.
    case TicketStyleWrite::Exists:
        ShowMessageKind(QString(), ticketMsg::exists(name));
        m_newName->setFocus();
        break;
    default: showError(w.error); break;
    }
}

void TicketLayoutDesigner::deleteStyle()
{
    const QString name = m_list->currentText().trimmed();
    if (m_list->currentIndex() < 0 || name.isEmpty()) {
        ShowMessageKind(QString(), ticketMsg::NoStyleToDelete);
        return;
    }
    // Nothing is deleted unless this question returns true.
    if (!ShowMessageKind(QStringLiteral("a"), ticketMsg::askDelete(name))) return;
    const TicketStyleWrite w = deleteTicketStyle(m_db, m_author, name);
    // Tested before ok() so that a built-in style gets its own message and not the general error
    // text.
    if (w.result == TicketStyleWrite::BuiltIn) {
        ShowMessageKind(QString(), ticketMsg::BuiltInNoDelete);
        return;
    }
    if (!w.ok()) {
        showError(w.error);
        return;
    }
    ShowMessageKind(QString(), ticketMsg::Deleted);
    // The neighbour before, or after when the first was deleted; the deleted
    // name leaves the list so it cannot be chosen again.
    const int at = m_list->currentIndex();
    // Removing the current item moves the index by itself, which would load a style before the
    // right neighbour is chosen. Deleting index 2 selects 1; deleting index 0 of three selects the
    // new 0; deleting the last one left gives -1.
    m_filling = true;
    m_list->removeItem(at);
    m_list->setCurrentIndex(at > 0 ? at - 1 : (m_list->count() > 0 ? 0 : -1));
    m_filling = false;
    // The flag suppressed the signal, so the neighbour is loaded here, once. With an empty list
    // the controls keep the deleted style's values.
    if (m_list->currentIndex() >= 0) loadStyle(m_list->currentText());
}

} // namespace lume::desk::printing
