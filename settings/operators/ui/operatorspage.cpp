// Operators page, rights-group editor and operator editor.
#include "settings/operators/ui/operatorspage.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "foundation/auth/rights.h"
#include "foundation/db/datacontrol.h"
#include "foundation/db/failuremessage.h"
#include "foundation/db/resultrows.h"
#include "foundation/ui/dialogmessages.h"
#include "foundation/ui/modalwindow.h"
#include "foundation/ui/ownpasswordwindow.h"
#include "foundation/ui/rowsmodel.h"
#include "foundation/ui/widgetparts.h"
#include "hotel/rights/rightsmap.h"
#include "settings/domain/asktell.h"
#include "settings/domain/settingssession.h"
#include "settings/listpages/ui/listpage.h"

namespace lume::settings {

namespace {

// Shows `text` in an information box whose one button is OK. The three classes below use it for
// refusals and notices; database failures go through showFailure instead.
void tell(const QString& text)
{
    messages().show({MsgIcon::Information, QStringLiteral("提示信息"), text, MsgOk, MsgOk});
}

// The editor's trees: tab, inner tab (settings only), tree name, title and
// the rights columns it holds, one node each.
struct TreeSpec {
    // The texts are UTF-8 literals: `tab`, `innerTab` and `title` are converted with fromUtf8,
    // while `tree` goes through QLatin1String and so must stay plain ASCII.
    const char* tab;
    // Null puts the tree straight on an outer tab; otherwise it becomes an inner tab of the shared
    // settings tab.
    const char* innerTab;
    // Becomes the tree widget's object name.
    const char* tree;
    const char* title;
    // Lower case, since columnNode() lowers the name it looks for and compares it with these as
    // they stand.
    QStringList columns;
};

// Keeps the order of the rights map and returns lower-case names. `prefix` must be lower case
// itself, because it is compared with the lowered column name.
QStringList columnsWithPrefix(const QString& prefix)
{
    QStringList cols;
    for (const RightsColumn& c : rightsMap())
        if (c.column.toLower().startsWith(prefix)) cols << c.column.toLower();
    return cols;
}

// The order here is the order of the tabs and of m_trees. Every column named must be in the rights
// map, because the editor's constructor uses the result of rightsColumn() without testing it for
// null. The settings columns are listed by name, as each has a tree of its own; the other
// programs, apart from the single POS column, gather theirs by prefix.
QList<TreeSpec> treeSpecs()
{
    return {
        {"系统设置", "基础设置", "lst1", "系统设置操作权限", {QStringLiteral("xtsz_jcsz")}},
        {"系统设置", "餐饮设置", "lst2", "系统设置操作权限", {QStringLiteral("xtsz_cysz")}},
        {"系统设置", "客房设置", "lst3", "系统设置操作权限", {QStringLiteral("xtsz_kfsz")}},
        {"系统设置", "康乐设置", "lst4", "系统设置操作权限", {QStringLiteral("xtsz_xysz")}},
        {"餐饮管理", nullptr, "lst5", "餐饮前台操作权限", columnsWithPrefix(QStringLiteral("cy_"))},
        {"康乐管理", nullptr, "lst10", "康乐前台操作权限", columnsWithPrefix(QStringLiteral("xy_"))},
        {"客房管理", nullptr, "lst6", "客房前台操作权限", columnsWithPrefix(QStringLiteral("kf_"))},
        {"库存管理", nullptr, "lst7", "仓库操作权限", columnsWithPrefix(QStringLiteral("kc_"))},
        {"人事管理", nullptr, "lst8", "人事管理权限", columnsWithPrefix(QStringLiteral("rs_"))},
        {"POS销售", nullptr, "lst9", "POS销售权限", {QStringLiteral("pos_qx")}},
    };
}

// Whether the stored ticks of `column` are shown: its program's digit of
// the module string is "2"; the catering columns from the fifth on are
// shown whatever that digit holds.
bool shownFor(const QString& column, const QString& modules)
{
    // Compared exactly, so these stay lower case like the keys of RightsGroup::strings.
    static const QStringList alwaysShown = {"cy_cphc", "cy_gqgl", "cy_fzgj", "cy_xtwh", "cy_yycx"};
    if (alwaysShown.contains(column)) return true;
    // Digits of the module string count from 1, as positions in a rights string do: a column with
    // module digit 3 is shown for "1121111" and not for "1211111".
    return rightGranted(modules, moduleDigitOf(column));
}

} // namespace

// ---- Rights-group editor ----------------------------------------------------

RightsGroupEditor::RightsGroupEditor(SettingsSession& session, const QString& code, QWidget* parent)
    : QDialog(parent), m_session(session), m_code(code)
{
    // The trees and buttons are built first and load() runs near the end, because it sets ticks in
    // the trees and may disable the OK button. An empty `code` makes this an editor for a new
    // group.
    setObjectName(QStringLiteral("Tfqx"));
    setWindowTitle(QStringLiteral("权限组设置 "));
    auto* root = new QVBoxLayout(this);
    auto* nameRow = new QHBoxLayout;
    nameEdit = new QLineEdit(this);
    nameEdit->setObjectName(QStringLiteral("emc"));
    nameRow->addWidget(new QLabel(QStringLiteral("权限组名称："), this));
    nameRow->addWidget(nameEdit, 1);
    root->addLayout(nameRow);

    auto* tabs = new QTabWidget(this);
    // Created at the first spec that has an inner tab, so the settings tab takes its place among
    // the outer tabs from that spec's position in the list.
    QTabWidget* settingsTabs = nullptr;
    for (const TreeSpec& spec : treeSpecs()) {
        auto* holder = new QWidget;
        auto* lay = new QVBoxLayout(holder);
        lay->addWidget(new QLabel(QString::fromUtf8(spec.title), holder));
        auto* tree = new QTreeWidget(holder);
        tree->setObjectName(QLatin1String(spec.tree));
        tree->setHeaderHidden(true);
        // One top-level node per column, with one child per position in the map's order. That
        // order is the link between a child and its digit: child 0 is position 1, and both load()
        // and strings() count on it.
        for (const QString& column : spec.columns) {
            const RightsColumn* c = rightsColumn(column);
            auto* node = new QTreeWidgetItem(tree, {c->caption});
            // The column name travels with the node; columnNode() and strings() find their column
            // by it, not by the caption shown.
            node->setData(0, Qt::UserRole, column);
            // With auto-tristate the column's box follows its children, and ticking it ticks or
            // clears all of them at once.
            node->setFlags(node->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate);
            for (const QString& caption : c->positions) {
                auto* child = new QTreeWidgetItem(node, {caption});
                child->setFlags(child->flags() | Qt::ItemIsUserCheckable);
                // An item shows a check box only once it has a check state, so the unticked state
                // has to be set explicitly.
                child->setCheckState(0, Qt::Unchecked);
            }
            node->setCheckState(0, Qt::Unchecked);
        }
        tree->expandAll();
        lay->addWidget(tree);
        // Collected so that columnNode() and strings() can walk every tree without knowing its
        // tab.
        m_trees << tree;
        if (spec.innerTab) {
            if (!settingsTabs) {
                settingsTabs = new QTabWidget;
                tabs->addTab(settingsTabs, QString::fromUtf8(spec.tab));
            }
            settingsTabs->addTab(holder, QString::fromUtf8(spec.innerTab));
        } else {
            tabs->addTab(holder, QString::fromUtf8(spec.tab));
        }
    }
    root->addWidget(tabs, 1);

    auto* buttons = new QHBoxLayout;
    okButton = namedButton("Button1", QStringLiteral("确定 [F9]"), this);
    cancelButton = namedButton("Button2", QStringLiteral("取消 [Esc]"), this);
    buttons->addStretch(1);
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    root->addLayout(buttons);
    connect(okButton, &QPushButton::clicked, this, &RightsGroupEditor::save);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    auto* enter = new EnterMovesOn(this);
    enter->chain({nameEdit, okButton});
    // every tab in view and a long stretch of each tree, within a 1366×768 screen
    resize(1000, 640);
    load();
    nameEdit->setFocus();
}

// Fills the form from the stored group. For a new group it returns at once, leaving every box
// unticked and m_loaded empty. The ticks come from the group's strings, filtered by shownFor(),
// and are set on the children; the column boxes follow by themselves.
void RightsGroupEditor::load()
{
    if (m_code.isEmpty()) return;
    RightsGroup g;
    try {
        if (!readGroup(m_session.db, m_code, &g)) return;
    } catch (const DbError& e) {
        // Saving ticks that were never loaded would strip the group.
        showFailure(e, kReadFailed);
        okButton->setEnabled(false);
        return;
    }
    // Kept exactly as read, including the stored row: save() hands it to saveGroup, which compares
    // it with the database to notice a change made by another station meanwhile.
    m_loaded = g;
    nameEdit->setText(g.name.trimmed());
    // The operator is told before he can save, because strings() will return these columns as the
    // boxes stand, and saving then rewrites what could not be read.
    if (!g.unreadable.isEmpty()) {
        QStringList captions;
        for (const QString& column : g.unreadable) {
            const RightsColumn* c = rightsColumn(column);
            // Shown as caption and column name, such as "caption(column)"; a column that the
            // rights map does not know appears under its bare name.
            captions << (c ? c->caption + u'(' + c->column + u')' : column);
        }
        tell(kUnreadableGroup + captions.join(QStringLiteral("、")));
    }
    // A column that shownFor() rejects keeps its boxes unticked. strings() makes no such
    // distinction and returns it as all "1", so a save writes what the form shows, not the ticks
    // that were held back.
    for (auto it = g.strings.begin(); it != g.strings.end(); ++it) {
        if (!shownFor(it.key(), g.modules)) continue;
        QTreeWidgetItem* node = columnNode(it.key());
        if (!node) continue;
        // Child i holds position i + 1: the stored digits "1211" tick the second child alone. The
        // loop runs over the children, so the map's positions decide how many digits are looked
        // at, not the length of the string.
        for (int i = 0; i < node->childCount(); ++i)
            node->child(i)->setCheckState(0, rightGranted(it.value(), i + 1) ? Qt::Checked : Qt::Unchecked);
    }
}

// Searches the top-level nodes of all trees; null when no tree holds the column, which both
// callers test. Only the argument is lowered, as the stored names are lower case already.
QTreeWidgetItem* RightsGroupEditor::columnNode(const QString& column) const
{
    for (QTreeWidget* t : m_trees)
        for (int i = 0; i < t->topLevelItemCount(); ++i)
            if (t->topLevelItem(i)->data(0, Qt::UserRole).toString() == column.toLower()) return t->topLevelItem(i);
    return nullptr;
}

// `position` counts from 1, as in the rights strings. An unknown column or a position outside 1 to
// the number of children is ignored. Only the box changes; nothing reaches the database before
// save().
void RightsGroupEditor::setGranted(const QString& column, int position, bool granted)
{
    QTreeWidgetItem* node = columnNode(column);
    if (node && position >= 1 && position <= node->childCount())
        node->child(position - 1)->setCheckState(0, granted ? Qt::Checked : Qt::Unchecked);
}

// Reads the boxes back into digits, "2" for ticked and "1" for the rest, in the order of the
// children: four positions with the first and third ticked give "2121". The box of the column
// itself is not read, as it merely sums up its children. Every column in the trees is returned,
// ticked or not.
RightsStrings RightsGroupEditor::strings() const
{
    RightsStrings out;
    for (QTreeWidget* t : m_trees)
        for (int i = 0; i < t->topLevelItemCount(); ++i) {
            QTreeWidgetItem* node = t->topLevelItem(i);
            QString digits;
            for (int k = 0; k < node->childCount(); ++k)
                digits += node->child(k)->checkState(0) == Qt::Checked ? u'2' : u'1';
            out.insert(node->data(0, Qt::UserRole).toString(), digits);
        }
    return out;
}

// The checks and the write are saveGroup's; this passes on the form and acts on the outcome. After
// a refusal the dialog stays open with its entries, so they can be corrected and saved again.
void RightsGroupEditor::save()
{
    // An empty m_code asks for a new group; otherwise m_loaded is the state the change is measured
    // against.
    const GroupSave r =
        saveGroup(m_session.db, {m_session.operatorCode(), m_session.siteCode()}, m_code, nameEdit->text(), strings(),
                  m_loaded);
    if (r.kind == GroupSave::Saved) {
        // Emitted before the dialog closes, with the code from the result, because the form has no
        // code of its own for a new group. The page reloads on this signal and selects that row.
        Q_EMIT saved(r.code);
        accept();
        return;
    }
    tell(r.message);
    // These three refusals concern the name; the others have no single field to return to.
    if (r.kind == GroupSave::EmptyName || r.kind == GroupSave::BadName || r.kind == GroupSave::DuplicateName)
        nameEdit->setFocus();
}

// The shortcuts are tried first; a key that is neither F9 nor Esc gets the usual dialog handling.
void RightsGroupEditor::keyPressEvent(QKeyEvent* e)
{
    if (pressForKey(e, {{Qt::Key_F9, okButton}, {Qt::Key_Escape, cancelButton}})) return;
    QDialog::keyPressEvent(e);
}

// ---- Operator editor --------------------------------------------------------

OperatorEditor::OperatorEditor(SettingsSession& session, const QString& code, QWidget* parent)
    : QDialog(parent), m_session(session), m_adding(code.isEmpty())
{
    setObjectName(QStringLiteral("Tfzjusers"));
    setWindowTitle(QStringLiteral("操作员信息"));
    auto* root = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    auto edit = [this](const char* name, const QString& text = {}) {
        auto* e = new QLineEdit(text, this);
        e->setObjectName(QLatin1String(name));
        return e;
    };
    codeEdit = edit("ebh");
    nameEdit = edit("exm");
    passwordEdit = edit("emm");
    confirmPasswordEdit = edit("emmm");
    passwordEdit->setEchoMode(QLineEdit::Password);
    confirmPasswordEdit->setEchoMode(QLineEdit::Password);
    groupBox = new QComboBox(this);
    groupBox->setObjectName(QStringLiteral("eqxz"));
    stateBox = new QComboBox(this);
    stateBox->setObjectName(QStringLiteral("ezt"));
    stateBox->addItems({QStringLiteral("可用"), QStringLiteral("停用")});
    // The two limits start with values for a new operator; loading an existing one overwrites
    // them.
    waiverLimitEdit = edit("eje", QStringLiteral("0.00"));
    freeDiscountLimitEdit = edit("Etdzbl", QStringLiteral("1"));
    // Limits typing to digits and dots, not to a valid number: "1.2.3" can be typed. The judgement
    // is left to saveOperator, whose BadCreditLimit and BadDiscount results lead back to these
    // fields.
    auto* number = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), this);
    waiverLimitEdit->setValidator(number);
    freeDiscountLimitEdit->setValidator(number);
    form->addRow(QStringLiteral("登录编号："), codeEdit);
    form->addRow(QStringLiteral("操作员姓名："), nameEdit);
    form->addRow(QStringLiteral("登录密码："), passwordEdit);
    form->addRow(QStringLiteral("确认密码："), confirmPasswordEdit);
    form->addRow(QStringLiteral("拥有权限："), groupBox);
    form->addRow(QStringLiteral("可用状态："), stateBox);
    form->addRow(QStringLiteral("免单限额："), waiverLimitEdit);
    form->addRow(QStringLiteral("任意打折上限："), freeDiscountLimitEdit);
    root->addLayout(form);
    auto* buttons = new QHBoxLayout;
    saveButton = namedButton("but_bc", QStringLiteral("保存 [F9]"), this);
    cancelButton = namedButton("Button2", QStringLiteral("取消 [Esc]"), this);
    buttons->addStretch(1);
    buttons->addWidget(saveButton);
    buttons->addWidget(cancelButton);
    root->addLayout(buttons);
    connect(saveButton, &QPushButton::clicked, this, &OperatorEditor::save);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    try {
        // The groups must be read before the operator, because his group is selected by its index
        // in m_groupCodes.
        const ResultRows groups = readRows(session.db, QStringLiteral("select * from czqx order by czqx_bh"));
        for (int i = 0; i < groups.size(); ++i) {
            // The box and m_groupCodes run in parallel: entry i of the box has its code at index
            // i. Adding, sorting or removing entries in one without the other would save an
            // operator under the wrong group.
            groupBox->addItem(groups.text(i, QStringLiteral("czqx_mc")).trimmed());
            m_groupCodes << groups.text(i, QStringLiteral("czqx_bh")).trimmed();
        }
        if (!m_adding) {
            const ResultRows op = readRows(session.db, QStringLiteral("select * from czy where czy_bh=:a1"), {code});
            if (!op.isEmpty()) {
                codeEdit->setText(op.text(0, QStringLiteral("czy_bh")).trimmed());
                nameEdit->setText(op.text(0, QStringLiteral("czy_mc")).trimmed());
                // A group code that is not in the list gives -1, which leaves the box without a
                // selection; save() then passes an empty group code.
                groupBox->setCurrentIndex(int(m_groupCodes.indexOf(op.text(0, QStringLiteral("czy_qx")).trimmed())));
                // Trimmed because the entry is found by its exact text.
                stateBox->setCurrentText(op.text(0, QStringLiteral("czy_ztm")).trimmed());
                waiverLimitEdit->setText(op.money(0, QStringLiteral("czy_qd")).toString());
                QString rate = op.text(0, QStringLiteral("czy_dz"));
                // Drops the zeros after the decimal point, and then the point if nothing follows
                // it: "0.850" becomes "0.85", "1.00" becomes "1". The test for a point protects
                // whole numbers, as "10" would otherwise shrink to "1", and it also ends the loop
                // at the point at the latest.
                if (rate.contains(u'.')) {
                    while (rate.endsWith(u'0')) rate.chop(1);
                    if (rate.endsWith(u'.')) rate.chop(1);
                }
                freeDiscountLimitEdit->setText(rate);
            }
        }
    } catch (const DbError& e) {
        showFailure(e, kReadFailed);
    }
    // The code never changes; a stored password is never shown or changed here.
    codeEdit->setEnabled(m_adding);
    passwordEdit->setEnabled(m_adding);
    confirmPasswordEdit->setEnabled(m_adding);

    auto* enter = new EnterMovesOn(this);
    enter->chain({codeEdit, nameEdit, passwordEdit, confirmPasswordEdit, groupBox, stateBox, waiverLimitEdit,
                  freeDiscountLimitEdit, saveButton});
    // The filter sits on every field and button, so F9 and Esc work wherever the focus is, before
    // the focused widget can use the key itself.
    for (QWidget* w :
         std::initializer_list<QWidget*>{codeEdit, nameEdit, passwordEdit, confirmPasswordEdit, groupBox, stateBox,
                                         waiverLimitEdit, freeDiscountLimitEdit, saveButton, cancelButton})
        w->installEventFilter(this);
    (m_adding ? codeEdit : nameEdit)->setFocus();
}

// Collects the fields as typed and leaves all checking to saveOperator. A refusal keeps the dialog
// open and puts the focus on the field it concerns.
void OperatorEditor::save()
{
    OperatorFields f;
    f.code = codeEdit->text();
    f.name = nameEdit->text();
    f.password = passwordEdit->text();
    f.confirm = confirmPasswordEdit->text();
    const int g = groupBox->currentIndex();
    // No selection (index -1) becomes an empty code, which keeps the lookup inside the list.
    f.groupCode = g >= 0 && g < m_groupCodes.size() ? m_groupCodes[g] : QString();
    f.state = stateBox->currentText();
    f.creditLimit = waiverLimitEdit->text();
    f.maxDiscount = freeDiscountLimitEdit->text();
    const OperatorSave r = saveOperator(m_session.db, {m_session.operatorCode(), m_session.siteCode()}, m_adding, f);
    if (r.kind == OperatorSave::Saved) {
        // The signal carries the code without surrounding blanks, as the page uses it to find the
        // row; the emit comes before accept(), while the dialog is still open.
        Q_EMIT saved(f.code.trimmed());
        accept();
        return;
    }
    tell(r.message);
    switch (r.kind) {
    case OperatorSave::EmptyCode:
    case OperatorSave::BadCode:
    case OperatorSave::DuplicateCode:
        codeEdit->setFocus();
        break;
    case OperatorSave::EmptyName:
    case OperatorSave::BadName:
        nameEdit->setFocus();
        break;
    case OperatorSave::NoGroup:
        groupBox->setFocus();
        break;
    case OperatorSave::BadCreditLimit:
        waiverLimitEdit->setFocus();
        // With the rejected figure selected, the next key typed replaces it.
        waiverLimitEdit->selectAll();
        break;
    case OperatorSave::BadDiscount:
        freeDiscountLimitEdit->setFocus();
        freeDiscountLimitEdit->selectAll();
        break;
    case OperatorSave::PasswordMismatch:
    case OperatorSave::BadPasswordCharacters:
        // Both entries are hidden behind password marks, so the operator cannot see which one is
        // off; he types both again.
        passwordEdit->clear();
        confirmPasswordEdit->clear();
        passwordEdit->setFocus();
        break;
    case OperatorSave::NoState:
        stateBox->setFocus();
        break;
    // Other refusals belong to no field; the message is all there is to show.
    default:
        break;
    }
}

// Sees the events of the widgets registered in the constructor. A handled shortcut returns true
// and goes no further; other events continue to the widget. The cast to QKeyEvent holds because
// the event type is tested before it.
bool OperatorEditor::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::KeyPress
        && pressForKey(static_cast<QKeyEvent*>(e), {{Qt::Key_F9, saveButton}, {Qt::Key_Escape, cancelButton}}))
        return true;
    // Entering a text field selects its content, so typing replaces it. Combo boxes and buttons
    // fail the cast and are left alone, and the event still reaches the widget afterwards.
    if (e->type() == QEvent::FocusIn)
        if (auto* line = qobject_cast<QLineEdit*>(watched)) line->selectAll();
    return QDialog::eventFilter(watched, e);
}

// ---- Operators page ---------------------------------------------------------

OperatorsPage::OperatorsPage(SettingsSession& session, QWidget* parent) : QWidget(parent), m_session(session)
{
    setWindowTitle(QStringLiteral("操作权限设置"));
    auto* root = new QVBoxLayout(this);
    auto* groupButtons = new QHBoxLayout;
    addGroupButton = namedButton("Button1", QStringLiteral("添加权限组"), this);
    editGroupButton = namedButton("Button2", QStringLiteral("修改"), this);
    deleteGroupButton = namedButton("Button3", QStringLiteral("删除 "), this);
    for (QPushButton* b : {addGroupButton, editGroupButton, deleteGroupButton}) groupButtons->addWidget(b);
    groupButtons->addStretch(1);
    root->addLayout(groupButtons);
    // The grid shows only the name, but the model keeps the whole row of `select *`;
    // currentGroupCode() takes the code from there. Narrowing the query in reload() to the visible
    // columns would break it.
    m_groups = new RowsModel({{QStringLiteral("czqx_mc"), QStringLiteral("权限组名称")}}, this);
    groupGrid = listGrid(this, m_groups, "groupGrid");
    root->addWidget(groupGrid, 1);

    auto* operatorButtons = new QHBoxLayout;
    addOperatorButton = namedButton("Button4", QStringLiteral("添加操作员"), this);
    editOperatorButton = namedButton("Button5", QStringLiteral("修改"), this);
    deleteOperatorButton = namedButton("Button6", QStringLiteral("删除"), this);
    changePasswordButton = namedButton("Button7", QStringLiteral("修改密码"), this);
    for (QPushButton* b : {addOperatorButton, editOperatorButton, deleteOperatorButton, changePasswordButton})
        operatorButtons->addWidget(b);
    operatorButtons->addStretch(1);
    root->addLayout(operatorButtons);
    m_operators = new RowsModel({{QStringLiteral("czqx_mc"), QStringLiteral("所属权限组")},
                                 {QStringLiteral("czy_bh"), QStringLiteral("操作员编号")},
                                 {QStringLiteral("czy_mc"), QStringLiteral("操作员姓名 ")},
                                 {QStringLiteral("czy_ztm"), QStringLiteral("当前状态 ")},
                                 {QStringLiteral("czy_qd"), QStringLiteral("可签单金额"), ColumnFormat::AmountOrZero},
                                 {QStringLiteral("czy_dz"), QStringLiteral("可打折比例"), ColumnFormat::AmountOrZero}},
                                this);
    operatorGrid = listGrid(this, m_operators, "operatorGrid");
    root->addWidget(operatorGrid, 1);

    connect(addGroupButton, &QPushButton::clicked, this, &OperatorsPage::addGroup);
    connect(editGroupButton, &QPushButton::clicked, this, &OperatorsPage::editGroup);
    connect(deleteGroupButton, &QPushButton::clicked, this, &OperatorsPage::deleteGroup);
    connect(addOperatorButton, &QPushButton::clicked, this, &OperatorsPage::addOperator);
    connect(editOperatorButton, &QPushButton::clicked, this, &OperatorsPage::editOperator);
    connect(deleteOperatorButton, &QPushButton::clicked, this, &OperatorsPage::deleteOperator);
    connect(changePasswordButton, &QPushButton::clicked, this, &OperatorsPage::changeOwnPassword);
    // Double-clicking does the same as the edit button: the slot takes no index and works on the
    // grid's current row.
    connect(groupGrid, &QTableView::doubleClicked, this, &OperatorsPage::editGroup);
    connect(operatorGrid, &QTableView::doubleClicked, this, &OperatorsPage::editOperator);
    // The page filters its own events, which is how eventFilter() gets to see Esc.
    installEventFilter(this);
    // Last, because it fills both models and selects rows in both grids.
    reload();
}

// Built afresh for each change from the session. It names who is acting and carries no rights;
// those are read again inside the change's transaction.
Editor OperatorsPage::editor() const { return {m_session.operatorCode(), m_session.siteCode()}; }

// Reads both lists again and then restores the selection by code, since row numbers may have
// shifted. Callers pass the code of the saved row for one grid and the current code of the other,
// so the untouched grid keeps its place. If a read fails, the selection step is skipped.
void OperatorsPage::reload(const QString& groupToSelect, const QString& operatorToSelect)
{
    try {
        m_groups->setRows(readRows(m_session.db, QStringLiteral("select * from czqx order by czqx_bh")));
        // The join supplies the group name shown beside each operator. An operator whose czy_qx
        // matches no group does not appear in the grid.
        m_operators->setRows(
            readRows(m_session.db, QStringLiteral("select * from czy,czqx where czy_qx=czqx_bh  order by czy_bh")));
    } catch (const DbError& e) {
        showFailure(e, kReadFailed);
        return;
    }
    // Case matters here, so codes that differ only in case count as different rows.
    selectKeyRow(groupGrid, m_groups, QStringLiteral("czqx_bh"), groupToSelect, Qt::CaseSensitive);
    selectKeyRow(operatorGrid, m_operators, QStringLiteral("czy_bh"), operatorToSelect, Qt::CaseSensitive);
}

// Empty when no row is current, which the callers take as nothing to do. Trimmed so that padding
// in the column does not spoil the comparison with kSystemGroupCode.
QString OperatorsPage::currentGroupCode() const
{
    const QModelIndex i = groupGrid->currentIndex();
    return i.isValid() ? m_groups->rows().text(i.row(), QStringLiteral("czqx_bh")).trimmed() : QString();
}

QString OperatorsPage::currentGroupName() const
{
    const QModelIndex i = groupGrid->currentIndex();
    return i.isValid() ? m_groups->rows().text(i.row(), QStringLiteral("czqx_mc")).trimmed() : QString();
}

// Same rules as currentGroupCode(): empty without a current row, and trimmed for the comparison
// with kSystemOperatorCode.
QString OperatorsPage::currentOperatorCode() const
{
    const QModelIndex i = operatorGrid->currentIndex();
    return i.isValid() ? m_operators->rows().text(i.row(), QStringLiteral("czy_bh")).trimmed() : QString();
}

void OperatorsPage::addGroup()
{
    auto* w = new RightsGroupEditor(m_session, {}, this);
    // The code of the new group arrives with the signal; the selected operator is read at that
    // moment, so the lower grid keeps its row through the reload.
    connect(w, &RightsGroupEditor::saved, this, [this](const QString& code) { reload(code, currentOperatorCode()); });
    showModal(w, opener);
}

void OperatorsPage::editGroup()
{
    const QString code = currentGroupCode();
    if (code.isEmpty()) return;
    // Turned away before the editor opens; saveGroup has a refusal of its own for the system
    // group.
    if (code == kSystemGroupCode) {
        tell(QStringLiteral("系统级权限组不能修改！"));
        return;
    }
    auto* w = new RightsGroupEditor(m_session, code, this);
    connect(w, &RightsGroupEditor::saved, this, [this](const QString& c) { reload(c, currentOperatorCode()); });
    showModal(w, opener);
}

// Runs from the cheap refusals to the real one: no row, the system group, a group with members,
// then the question and the deletion. The deletion can still refuse, for instance when an operator
// joined the group while the question was open.
void OperatorsPage::deleteGroup()
{
    const QString code = currentGroupCode();
    if (code.isEmpty()) return;
    if (code == kSystemGroupCode) {
        tell(QStringLiteral("系统级权限组不能删除！"));
        return;
    }
    // The count is asked again inside the deletion; this only spares the question.
    try {
        const ResultRows n = readRows(m_session.db, QStringLiteral("select count(*) as n from czy where czy_qx=:a1"), {code});
        const int members = n.isEmpty() ? 0 : n.text(0, QStringLiteral("n")).toInt();
        if (members > 0) {
            tell(QStringLiteral("目前有%1个操作员属于此权限组，不能删除！").arg(members));
            return;
        }
    } catch (const DbError& e) {
        showFailure(e, kReadFailed);
        return;
    }
    if (messages().show({MsgIcon::Information, QStringLiteral("提示信息"), QStringLiteral("删除后将不能恢复，真的要删除？"),
                         MsgYes | MsgNo, MsgYes})
        == MsgYes) {
        // The namespace is needed: inside this class the plain name means the slot itself, not the
        // function that deletes the group.
        const GroupDelete r = settings::deleteGroup(m_session.db, editor(), code, currentGroupName());
        if (r.kind != GroupDelete::Deleted) {
            tell(r.message);
            return;
        }
    }
    // Reached after a deletion and also when the question is answered with No. No group code is
    // passed, as the one that was current may be gone.
    reload({}, currentOperatorCode());
}

// Preselects a group by code. An unknown or empty code changes nothing, so the box stays on its
// first group, which it took when it was filled. It must run after the constructor, which fills
// m_groupCodes.
void OperatorEditor::chooseGroup(const QString& groupCode)
{
    const int i = int(m_groupCodes.indexOf(groupCode.trimmed()));
    if (i >= 0) groupBox->setCurrentIndex(i);
}

void OperatorsPage::addOperator()
{
    auto* w = new OperatorEditor(m_session, {}, this);
    // the new operator joins the group selected on the page
    w->chooseGroup(currentGroupCode());
    // The group is read from the page again, so its selection survives even if the operator was
    // saved into another group.
    connect(w, &OperatorEditor::saved, this, [this](const QString& code) { reload(currentGroupCode(), code); });
    showModal(w, opener);
}

void OperatorsPage::editOperator()
{
    const QString code = currentOperatorCode();
    if (code.isEmpty()) return;
    // The system operator is refused here, before the editor opens, as the system group is in
    // editGroup().
    if (code == kSystemOperatorCode) {
        tell(QStringLiteral("系统级操作员不能修改！"));
        return;
    }
    auto* w = new OperatorEditor(m_session, code, this);
    connect(w, &OperatorEditor::saved, this, [this](const QString& c) { reload(currentGroupCode(), c); });
    showModal(w, opener);
}

// Apart from the system operator nothing is checked beforehand; other refusals come back from the
// deletion with their message, and the lists are then left as they are.
void OperatorsPage::deleteOperator()
{
    const QString code = currentOperatorCode();
    if (code.isEmpty()) return;
    if (code == kSystemOperatorCode) {
        tell(QStringLiteral("系统级操作员不能删除！"));
        return;
    }
    if (messages().show({MsgIcon::Information, QStringLiteral("提示信息"), QStringLiteral("删除后将不能恢复，真的要删除？"),
                         MsgYes | MsgNo, MsgYes})
        == MsgYes) {
        // Qualified for the same reason as in deleteGroup(): the slot hides the function of the
        // same name.
        const OperatorDelete r = settings::deleteOperator(m_session.db, editor(), code);
        if (r.kind != OperatorDelete::Deleted) {
            tell(r.message);
            return;
        }
    }
    reload(currentGroupCode());
}

// Works on the account of the logged-in operator, whichever row is selected in the grid. The style
// is a local copy, so the flag set on it holds for this window alone.
void OperatorsPage::changeOwnPassword()
{
    PasswordWindowStyle style = OwnPasswordWindow::style();
    style.checksStoredDigest = true;
    showModal(new OperatorPasswordWindow(m_session.db, m_session.account, style, this), opener);
}

// Esc closes the page. A key press that the focused child does not accept is passed up to its
// parents, and so arrives here with the page as `watched`.
bool OperatorsPage::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == this && e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) {
        close();
        return true;
    }
    return QWidget::eventFilter(watched, e);
}

} // namespace lume::settings
