// Member settings page and its dialogs.
#include "settings/members/ui/membersettingspage.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "foundation/db/datacontrol.h"
#include "foundation/db/failuremessage.h"
#include "foundation/ui/amountfield.h"
#include "foundation/ui/dialogmessages.h"
#include "foundation/ui/itempicker.h"
#include "foundation/ui/modalwindow.h"
#include "foundation/ui/rowsmodel.h"
#include "foundation/ui/widgetparts.h"
#include "hotel/catalogue/catalogueedits.h"
#include "settings/domain/asktell.h"
#include "settings/domain/settingssession.h"
#include "settings/listpages/ui/listpage.h"
#include "settings/plans/ui/discountplanspage.h"

namespace lume::settings {

namespace {

// First argument of AskOrTell. Calls with kAsk use the answer to decide whether a delete goes
// ahead; calls with kTell ignore the result.
const QString kAsk = QStringLiteral("a");
const QString kTell = QStringLiteral("b");

// The text goes in through the constructor, before a caller can connect a signal, so an initial
// value sets off no handler. The parent owns the field.
QLineEdit* namedEdit(const char* name, QWidget* parent, const QString& text = {})
{
    auto* e = new QLineEdit(text, parent);
    e->setObjectName(QLatin1String(name));
    return e;
}

// A field taking only the digits 0 to 9.
QLineEdit* digitsEdit(const char* name, QWidget* parent, const QString& text = {})
{
    QLineEdit* e = namedEdit(name, parent, text);
    limitToAmount(e, AmountSign::PlusOnly, 0);
    return e;
}

// The order of the entries matters: several callers store currentIndex() itself as a kind or
// state, so moving an entry changes what is saved. With entries the box starts at index 0; with an
// empty list it stays at -1 until something is added.
QComboBox* namedBox(const char* name, const QStringList& entries, QWidget* parent)
{
    auto* b = new QComboBox(parent);
    b->setObjectName(QLatin1String(name));
    b->addItems(entries);
    return b;
}

// Reaches every widget below the window that exists at the moment of the call, but not the window
// itself. It has to run after the controls are built; a control added later would bypass the
// filter and its keys would go unseen.
void watchAll(QWidget* window, QObject* filter)
{
    for (QWidget* w : window->findChildren<QWidget*>()) w->installEventFilter(filter);
}

// The read is passed as a function so that it runs inside the try: a DbError then ends as an
// emptied grid and a message instead of leaving the slot that asked for the rows. Old rows are not
// kept, so the grid never shows rows of a previous selection after a failure.
void fillRows(RowsModel* model, const std::function<ResultRows()>& read)
{
    try {
        model->setRows(read());
    } catch (const DbError& e) {
        model->clear();
        showFailure(e, kReadFailed);
    }
}

// The stretch comes first and pushes the buttons to the right. The layout has no parent yet, so
// the caller must add it to another layout, which takes it over.
QHBoxLayout* buttonRow(std::initializer_list<QPushButton*> buttons)
{
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    for (QPushButton* b : buttons) row->addWidget(b);
    return row;
}

} // namespace

// ---- Level dialog ------------------------------------------------------------------------

MemberLevelDialog::MemberLevelDialog(SettingsSession& session, EditMode mode, const MemberLevel& level,
                                     const QString& planName, const QString& schemeName, QWidget* parent)
    : RecordDialog(parent), m_session(session), m_mode(mode)
{
    // Builds the form, fills both choice boxes from the database and, for an edit, selects the
    // level's own entries. The plan and scheme come in as the names the level list shows; the code
    // fields `plan` and `scheme` of the level are not read here.
    setObjectName(QStringLiteral("Tfzjjb"));
    setWindowTitle(QStringLiteral("增加会员级别"));
    auto* root = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("级别信息"), this);
    auto* grid = new QGridLayout(group);
    codeEdit = namedEdit("ebh", group, level.code);
    nameEdit = namedEdit("emc", group, level.name);
    planBox = namedBox("comyhfa", {}, group);
    schemeBox = namedBox("comjffa", {}, group);
    addPlanButton = namedButton("Button1", QStringLiteral("+"), group);
    addSchemeButton = namedButton("Button2", QStringLiteral("+"), group);
    defaultBox = new QCheckBox(QStringLiteral("设为默认类型"), group);
    defaultBox->setObjectName(QStringLiteral("check_jf"));
    defaultBox->setChecked(level.isDefault);
    // Hidden, yet still in use: it carries the level's default flag through the dialog, and save()
    // reads it back. An edit thus hands on the flag it was opened with, and a new level starts
    // with it off.
    defaultBox->hide();
    grid->addWidget(new QLabel(QStringLiteral("级别编号"), group), 0, 0);
    grid->addWidget(codeEdit, 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("级别名称"), group), 1, 0);
    grid->addWidget(nameEdit, 1, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("优惠方案"), group), 2, 0);
    grid->addWidget(planBox, 2, 1);
    grid->addWidget(addPlanButton, 2, 2);
    grid->addWidget(new QLabel(QStringLiteral("会员积分"), group), 3, 0);
    grid->addWidget(schemeBox, 3, 1);
    grid->addWidget(addSchemeButton, 3, 2);
    grid->addWidget(defaultBox, 4, 1);
    root->addWidget(group);
    addOkCancel(root, "BUTBC", QStringLiteral("保存 [F9]"), "BUTQX");

    // Both fills end on entry 0, so they must run before the selection by name below; the other
    // way round the selection would be lost.
    fillPlans();
    fillSchemes();
    if (mode == EditMode::Edit) {
        // The code identifies the level being edited, so it must not change here. A disabled field
        // still returns its text, which save() needs.
        codeEdit->setEnabled(false);
        // findText gives -1 for a name that is not listed, and max turns that into entry 0. A
        // level without a plan comes in with an empty name: -1 becomes 0, the entry for taking no
        // part.
        planBox->setCurrentIndex(std::max(0, planBox->findText(planName)));
        schemeBox->setCurrentIndex(std::max(0, schemeBox->findText(schemeName)));
    }
    connect(addPlanButton, &QPushButton::clicked, this, &MemberLevelDialog::addPlan);
    connect(addSchemeButton, &QPushButton::clicked, this, &MemberLevelDialog::addScheme);
    watchKeys({codeEdit, nameEdit, planBox, schemeBox, okButton});
    (mode == EditMode::Add ? codeEdit : nameEdit)->setFocus();
}

// Keeps planBox and m_planCodes in step: the entry at index i has its code at index i. Entry 0 is
// the choice of no plan, with an empty code, so row 0 of the read lands at index 1; two plans give
// three entries. After a failed read only entry 0 is left. Any change to one list has to be made
// in the other, since save() looks the code up by index.
void MemberLevelDialog::fillPlans()
{
    planBox->clear();
    m_planCodes = {QString()};
    planBox->addItem(QStringLiteral("不参与优惠"));
    ResultRows r;
    try {
        r = discountPlanChoices(m_session.db);
    } catch (const DbError& e) {
        showFailure(e, kReadFailed);
    }
    for (int i = 0; i < r.size(); ++i) {
        planBox->addItem(r.text(i, QStringLiteral("dzfa_mc")).trimmed());
        m_planCodes << r.text(i, QStringLiteral("dzfa_bh")).trimmed();
    }
    planBox->setCurrentIndex(0);
}

// Works as fillPlans() does, for the points schemes: schemeBox and m_schemeCodes run in parallel,
// with entry 0 standing for no scheme and holding an empty code.
void MemberLevelDialog::fillSchemes()
{
    schemeBox->clear();
    m_schemeCodes = {QString()};
    schemeBox->addItem(QStringLiteral("不参与积分"));
    ResultRows r;
    try {
        r = pointsSchemeRows(m_session.db);
    } catch (const DbError& e) {
        showFailure(e, kReadFailed);
    }
    for (int i = 0; i < r.size(); ++i) {
        schemeBox->addItem(r.text(i, QStringLiteral("hyjf_mc")).trimmed());
        m_schemeCodes << r.text(i, QStringLiteral("hyjf_bh")).trimmed();
    }
    schemeBox->setCurrentIndex(0);
}

// Opens the plan dialog on top of this one, then reads the plans again so that a new one is listed
// before it is selected. The returned text is the code of the plan made, empty when none was.
void MemberLevelDialog::addPlan()
{
    auto* d = new PlanDialog(m_session, QString(), this);
    d->opener = opener;
    const QString made = showAdding(d, opener);
    fillPlans();
    // Only an index above 0 is a real plan. An empty code would be found at index 0, the entry for
    // no plan, and -1 means the reread list does not hold the new code; both leave the box as
    // fillPlans() set it.
    if (const int i = int(m_planCodes.indexOf(made.trimmed())); !made.isEmpty() && i > 0) planBox->setCurrentIndex(i);
}

// The same round trip as addPlan(), with the scheme's key looked up in m_schemeCodes after the
// reread. The points scheme dialog saves its own row, so the new scheme exists even if this level
// is cancelled afterwards.
void MemberLevelDialog::addScheme()
{
    auto* d = new PointsSchemeDialog(m_session, EditMode::Add, QString(), this);
    d->opener = opener;
    const QString made = showAdding(d, opener);
    fillSchemes();
    if (const int i = int(m_schemeCodes.indexOf(made.trimmed())); !made.isEmpty() && i > 0) schemeBox->setCurrentIndex(i);
}

void MemberLevelDialog::save()
{
    MemberLevel l;
    l.code = codeEdit->text();
    l.name = nameEdit->text();
    // value() returns an empty string for an index outside the list, -1 included, so a box without
    // a selection is saved like entry 0: no plan, and below, no scheme.
    l.plan = m_planCodes.value(planBox->currentIndex());
    l.scheme = m_schemeCodes.value(schemeBox->currentIndex());
    l.isDefault = defaultBox->isChecked();
    // Override cursors stack up, so each set needs its restore. A return put between these two
    // calls would leave the wait cursor on for the whole program.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const EditOutcome out = saveMemberLevel(m_session, m_mode, l);
    QApplication::restoreOverrideCursor();
    endSave(this, out);
}

// ---- Left-out item dialog ---------------------------------------------------------------------

ExcludedItemDialog::ExcludedItemDialog(SettingsSession& session, const QList<ExcludedItem>& lines, QWidget* parent)
    : RecordDialog(parent), m_session(session), m_lines(lines)
{
    // Lets the user choose one category or one item to leave out of the points. The lines already
    // listed come in only to refuse a duplicate; the choice goes back to the points scheme dialog
    // through chosen().
    setObjectName(QStringLiteral("Tfbjfcp"));
    setWindowTitle(QStringLiteral("不参与积分项目"));
    auto* root = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("不参与积分项目"), this);
    auto* grid = new QGridLayout(group);
    kindBox = namedBox("elx", {excludedKindText(0), excludedKindText(1)}, group);
    categoryBox = namedBox("exm", {}, group);
    itemEdit = namedEdit("ecp", group);
    pickButton = namedButton("ImgBtn1", QStringLiteral("..."), group);
    grid->addWidget(new QLabel(QStringLiteral("不积分类型"), group), 0, 0);
    grid->addWidget(kindBox, 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("不积分项目"), group), 1, 0);
    grid->addWidget(categoryBox, 1, 1, 1, 2);
    grid->addWidget(itemEdit, 2, 1);
    grid->addWidget(pickButton, 2, 2);
    root->addWidget(group);
    addOkCancel(root, "butbc", QStringLiteral("确定 [F9]"), "butqx");

    // The categories are read once, when the dialog opens. If the read fails the box stays empty,
    // and save() then refuses the category kind because there is no text to take.
    try {
        const ResultRows r = readRows(session.db, QStringLiteral("select * from cpxl order by cpxl_bh"));
        for (int i = 0; i < r.size(); ++i) {
            categoryBox->addItem(r.text(i, QStringLiteral("cpxl_mc")).trimmed());
            // Parallel to categoryBox: row i of the read is index i in both. There is no entry for
            // "none" here, so nothing is shifted by one as it is in the level dialog.
            m_categoryCodes << r.text(i, QStringLiteral("cpxl_bh")).trimmed();
        }
    } catch (const DbError& e) {
        showFailure(e, kReadFailed);
    }
    // kindBox already stands at index 0 and sends no change signal for it, so the first state has
    // to be shown by hand.
    showKind();
    connect(kindBox, &QComboBox::currentIndexChanged, this, [this] { showKind(); });
    connect(pickButton, &QPushButton::clicked, this, &ExcludedItemDialog::pick);
    connect(itemEdit, &QLineEdit::editingFinished, this, &ExcludedItemDialog::lookUpName);
    watchAll(this, this);
    watchKeys({});
    kindBox->setFocus();
}

// Index 1 is the item kind; any other index shows the category box. Hiding a field does not empty
// it, so save() looks at the kind first and reads only the fields that belong to it.
void ExcludedItemDialog::showKind()
{
    const bool item = kindBox->currentIndex() == 1;
    categoryBox->setVisible(!item);
    itemEdit->setVisible(item);
    pickButton->setVisible(item);
}

// The picker leaves its choice in the session's `picked`, which is shared beyond this dialog, so
// code and name are copied out as soon as showModal() returns. The code is kept in m_itemCode
// because the field shows only the name.
void ExcludedItemDialog::pick()
{
    auto* picker = new ItemPicker([db = m_session.db](const QString& s) { return hotel::catalogue::pickerItems(db, s); },
                                  m_session.picked, this);
    showModal(picker, opener);
    m_itemCode = m_session.picked.PickedItemCode;
    itemEdit->setText(m_session.picked.PickedItemName);
}

// Settles the field on a catalogue item when editing ends. The text must equal cpzl_mc; a match
// sets code and name together, and no match empties both, so a name without an item cannot be
// saved. An empty field returns early and leaves m_itemCode alone, which is why save() tests the
// text as well as the code.
void ExcludedItemDialog::lookUpName()
{
    const QString typed = itemEdit->text().trimmed();
    if (typed.isEmpty()) return;
    try {
        const ResultRows r = readRows(m_session.db,
                                      QStringLiteral("select cpzl_tm,cpzl_bm,cpzl_mc from cpzl where cpzl_mc=:a1"), {typed});
        m_itemCode = r.isEmpty() ? QString() : r.text(0, QStringLiteral("cpzl_bm")).trimmed();
        itemEdit->setText(r.isEmpty() ? QString() : r.text(0, QStringLiteral("cpzl_mc")).trimmed());
    } catch (const DbError& e) {
        showFailure(e, kReadFailed);
    }
}

// Writes nothing to the database. It checks the choice, turns it into a line with an empty key, as
// unsaved lines have, and closes the dialog. Each refusal puts the focus on the field to correct
// and leaves the dialog open.
void ExcludedItemDialog::save()
{
    ExcludedItem l;
    l.kind = kindBox->currentIndex() == 1 ? 1 : 0;
    if (l.kind == 1) {
        if (itemEdit->text().trimmed().isEmpty() || m_itemCode.isEmpty()) {
            AskOrTell(kTell, QStringLiteral("不积分项目不能为空！"));
            itemEdit->setFocus();
            return;
        }
        l.code = m_itemCode;
        l.name = itemEdit->text().trimmed();
    } else {
        if (categoryBox->currentText().trimmed().isEmpty()) {
            AskOrTell(kTell, QStringLiteral("不积分项目不能为空！"));
            categoryBox->setFocus();
            return;
        }
        l.code = m_categoryCodes.value(categoryBox->currentIndex());
        l.name = categoryBox->currentText().trimmed();
    }
    // Compares with the lines held in memory by the points scheme dialog, so a line added a moment
    // ago and not yet saved counts as well.
    const QString refusal = excludedItemRefusal(m_lines, l);
    if (!refusal.isEmpty()) {
        AskOrTell(kTell, refusal);
        kindBox->setFocus();
        return;
    }
    // Must be set before accept(): the accepted signal is sent from within that call, and its
    // handler in PointsSchemeDialog::addLine() reads chosen() straight away.
    m_chosen = l;
    accept();
}

// Sees the events of all controls in the dialog through watchAll(). Returning true keeps an event
// from its control, and the item field relies on that to stay a display of the picked name.
bool ExcludedItemDialog::eventFilter(QObject* watched, QEvent* e)
{
    // the item is chosen, never typed: a key in its field opens the picker
    if (watched == itemEdit && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            okButton->setFocus();
        } else if (k->key() != Qt::Key_Tab && k->key() != Qt::Key_Backtab) {
            pick();
        }
        // Consumed, so the line edit never inserts the character itself. Text that gets in by
        // another way, such as a paste with the mouse, is resolved by lookUpName().
        return true;
    }
    if (watched == itemEdit && e->type() == QEvent::MouseButtonDblClick) {
        pick();
        return true;
    }
    // Enter walks through the form: from the kind to whichever field that kind shows, and from the
    // category to the OK button. It has to be consumed, as a QDialog otherwise answers Enter by
    // pressing its default button.
    if (e->type() == QEvent::KeyPress && isEnterPress(e)) {
        if (watched == kindBox) {
            (kindBox->currentIndex() == 1 ? static_cast<QWidget*>(itemEdit) : categoryBox)->setFocus();
            return true;
        }
        if (watched == categoryBox) {
            okButton->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}

// ---- Points scheme dialog -----------------------------------------------------------------------

PointsSchemeDialog::PointsSchemeDialog(SettingsSession& session, EditMode mode, const QString& key, QWidget* parent)
    : RecordDialog(parent), m_session(session), m_mode(mode)
{
    // Edits one points scheme together with its left-out lines. The lines live in m_lines while
    // the dialog is open; adding and removing touch only that list, and save() hands over the
    // scheme, the list and the lines as first loaded.
    setObjectName(QStringLiteral("Tfzjhyjf"));
    setWindowTitle(QStringLiteral("积分方式"));
    auto* root = new QVBoxLayout(this);
    auto* form = new QGridLayout;
    nameEdit = namedEdit("emc", this);
    stateBox = namedBox("ezt", {QStringLiteral("可用"), QStringLiteral("停用")}, this);
    kindBox = namedBox("ejffs", pointsKindTexts(), this);
    keyLabel = namedLabel("lbh", this);
    keyLabel->hide();
    form->addWidget(new QLabel(QStringLiteral("方式名称"), this), 0, 0);
    form->addWidget(nameEdit, 0, 1);
    form->addWidget(new QLabel(QStringLiteral("启用状态"), this), 1, 0);
    form->addWidget(stateBox, 1, 1);
    form->addWidget(new QLabel(QStringLiteral("积分方式"), this), 2, 0);
    form->addWidget(kindBox, 2, 1);
    // Each sentence with its boxes sits in a widget of its own, so that showKind() can show or
    // hide it whole, labels included.
    amountRow = new QWidget(this);
    auto* a = new QHBoxLayout(amountRow);
    a->setContentsMargins(0, 0, 0, 0);
    // Starting values for a new scheme, the same as the defaults of PointsScheme: 100 spent gives
    // 1 point, or 6 points for each visit. An edit overwrites them with the stored values further
    // down.
    amountEdit = digitsEdit("eje", amountRow, QStringLiteral("100"));
    pointsEdit = digitsEdit("efz", amountRow, QStringLiteral("1"));
    // the boxes of the sentences carry the captions their refusals name
    amountEdit->setAccessibleName(QStringLiteral("消费金额"));
    pointsEdit->setAccessibleName(QStringLiteral("积分分值"));
    a->addWidget(new QLabel(QStringLiteral("每消费"), amountRow));
    a->addWidget(amountEdit);
    a->addWidget(new QLabel(QStringLiteral("元积"), amountRow));
    a->addWidget(pointsEdit);
    a->addWidget(new QLabel(QStringLiteral("分"), amountRow));
    visitRow = new QWidget(this);
    auto* v = new QHBoxLayout(visitRow);
    v->setContentsMargins(0, 0, 0, 0);
    visitPointsEdit = digitsEdit("efz1", visitRow, QStringLiteral("6"));
    visitPointsEdit->setAccessibleName(QStringLiteral("积分分值"));
    v->addWidget(new QLabel(QStringLiteral("每次消费积"), visitRow));
    v->addWidget(visitPointsEdit);
    v->addWidget(new QLabel(QStringLiteral("分"), visitRow));
    form->addWidget(amountRow, 3, 0, 1, 2);
    form->addWidget(visitRow, 4, 0, 1, 2);
    root->addLayout(form);

    auto* group = new QGroupBox(QStringLiteral("不参与积分菜品"), this);
    auto* g = new QVBoxLayout(group);
    m_lineModel = new RowsModel({{QStringLiteral("Bjfsp_jflx"), QStringLiteral("类型")},
                                 {QStringLiteral("cpname"), QStringLiteral("名称")}},
                                this);
    lineGrid = listGrid(group, m_lineModel, "lineGrid");
    addLineButton = namedButton("Button4", QStringLiteral("添加"), group);
    removeLineButton = namedButton("Button3", QStringLiteral("删除"), group);
    g->addWidget(lineGrid);
    g->addLayout(buttonRow({addLineButton, removeLineButton}));
    root->addWidget(group);
    addOkCancel(root, "butbc", QStringLiteral("确定 [F9]"), "butqx");

    if (mode == EditMode::Edit) {
        try {
            const PointsScheme s = loadPointsScheme(session.db, key);
            // The key is taken from the row that was read, not from the argument: it is empty when
            // the scheme is gone. When adding, nothing is read and m_key stays empty too.
            m_key = s.key;
            nameEdit->setText(s.name);
            stateBox->setCurrentIndex(s.usable ? 0 : 1);
            // The stored kind is used directly as the index, so pointsKindTexts() must list its
            // texts in the order 0, 1, 2.
            kindBox->setCurrentIndex(s.kind);
            amountEdit->setText(s.amount);
            pointsEdit->setText(s.points);
            visitPointsEdit->setText(s.visitPoints);
            // as loaded first: a change between the two reads is then refused at the save
            m_loaded = excludedLinesAsLoaded(session.db, m_key);
            m_lines = excludedItems(session.db, m_key);
        } catch (const DbError& e) {
            showFailure(e, kReadFailed);
        }
    }
    keyLabel->setText(m_key);
    // The kind may have been set from the stored scheme above, before the signal was connected, so
    // the matching row has to be shown here once.
    showKind();
    showLines();
    connect(kindBox, &QComboBox::currentIndexChanged, this, [this] { showKind(); });
    connect(addLineButton, &QPushButton::clicked, this, &PointsSchemeDialog::addLine);
    connect(removeLineButton, &QPushButton::clicked, this, &PointsSchemeDialog::removeLine);
    auto* enter = new EnterMovesOn(this);
    // Enter moves on in two separate chains because the step after kindBox depends on the kind;
    // eventFilter() makes that step. The visit kind has a single field and needs no chain.
    enter->chain({nameEdit, stateBox, kindBox});
    enter->chain({amountEdit, pointsEdit});
    watchAll(this, this);   // Enter on the kind goes to the field it asks for
    watchKeys({});
    nameEdit->setFocus();
}

// Kinds 0 and 2 both count by an amount and share the amount row; only kind 1 uses the visit row.
// The hidden boxes keep their text and save() passes on all three values, so switching the kind
// back and forth loses nothing.
void PointsSchemeDialog::showKind()
{
    const bool visits = kindBox->currentIndex() == 1;
    amountRow->setVisible(!visits);
    visitRow->setVisible(visits);
}

// Rebuilds the grid so that grid row i is m_lines[i], which removeLine() relies on; call it after
// every change to m_lines. The last line ends up selected, which after an add is the new one.
void PointsSchemeDialog::showLines()
{
    setRecords(*m_lineModel, m_lines,
               [](const ExcludedItem& l) { return QVariantList{excludedKindText(l.kind), l.name}; });
    if (!m_lines.isEmpty()) lineGrid->selectRow(m_lines.size() - 1);
}

// Appends the chosen line only when the dialog was accepted. Passing m_lines in lets that dialog
// refuse a category or item that is already listed.
void PointsSchemeDialog::addLine()
{
    auto* d = new ExcludedItemDialog(m_session, m_lines, this);
    d->opener = opener;
    connect(d, &QDialog::accepted, this, [this, d] {
        m_lines << d->chosen();
        showLines();
    });
    showModal(d, opener);
}

// Takes the line out of the list in memory. The stored line goes only at save(), which writes
// exactly the lines that are left; cancelling the dialog keeps it.
void PointsSchemeDialog::removeLine()
{
    const QModelIndex i = lineGrid->currentIndex();
    if (!i.isValid() || i.row() >= m_lines.size()) return;
    m_lines.removeAt(i.row());
    showLines();
}

// Hands the texts over as typed, with m_lines as the full new set of lines. m_loaded goes along so
// that an edit is refused if the stored lines changed since the dialog read them; for a new scheme
// it is still empty.
void PointsSchemeDialog::save()
{
    PointsScheme s;
    s.key = m_key;
    s.name = nameEdit->text();
    s.usable = stateBox->currentIndex() == 0;
    s.kind = kindBox->currentIndex();
    s.amount = amountEdit->text();
    s.points = pointsEdit->text();
    s.visitPoints = visitPointsEdit->text();
    const EditOutcome out = savePointsScheme(m_session, m_mode, s, m_lines, m_loaded);
    // A new scheme has an empty key until the save returns one, so the key is taken over here, and
    // only after a save that went through.
    if (out.ok()) m_key = out.key;
    endSave(this, out);
}

// The link between the two Enter chains: from the kind, Enter goes to the visit points for index 1
// and to the amount for 0 and 2, so the focus never lands in a hidden row.
bool PointsSchemeDialog::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == kindBox && e->type() == QEvent::KeyPress && isEnterPress(e)) {
        (kindBox->currentIndex() == 1 ? visitPointsEdit : amountEdit)->setFocus();
        return true;
    }
    return QDialog::eventFilter(watched, e);
}

// ---- Bonus scheme dialog ------------------------------------------------------------------------------

BonusSchemeDialog::BonusSchemeDialog(SettingsSession& session, EditMode mode, const BonusScheme& scheme,
                                     QWidget* parent)
    : RecordDialog(parent), m_session(session), m_mode(mode), m_key(scheme.key)
{
    // Edits one top-up scheme. The caller passes the whole scheme: for an add it is a default one,
    // with an empty key and both amounts at 1. The key is not shown; it stays in m_key for save().
    setObjectName(QStringLiteral("Tfzdfa"));
    setWindowTitle(QStringLiteral("自定义折兑方案"));
    auto* root = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("折兑信息"), this);
    auto* grid = new QGridLayout(group);
    nameEdit = namedEdit("emc", group, scheme.name);
    paidEdit = digitsEdit("eje", group, scheme.paid);
    creditedEdit = digitsEdit("ezd", group, scheme.credited);
    grid->addWidget(new QLabel(QStringLiteral("方案名称"), group), 0, 0);
    grid->addWidget(nameEdit, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("充值金额"), group), 1, 0);
    grid->addWidget(paidEdit, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("折兑金额"), group), 2, 0);
    grid->addWidget(creditedEdit, 2, 1);
    root->addWidget(group);
    addOkCancel(root, "BUTBC", QStringLiteral("确定 [F9]"), "BUTQX");
    // an amount left empty is 0
    for (QLineEdit* e : {paidEdit, creditedEdit})
        connect(e, &QLineEdit::editingFinished, e, [e] {
            // A cleared field shows "0" as soon as it is left. That is no usable amount:
            // saveBonusScheme() takes only numbers above zero, so the user sees the value that
            // gets refused.
            if (e->text().trimmed().isEmpty()) e->setText(QStringLiteral("0"));
        });
    watchKeys({nameEdit, paidEdit, creditedEdit, okButton});
    nameEdit->setFocus();
}

// The values are given in the order of BonusScheme's fields: key, name, paid, credited. All four
// are strings, so the compiler would not notice two of them swapped.
void BonusSchemeDialog::save()
{
    const EditOutcome out =
        saveBonusScheme(m_session, m_mode, BonusScheme{m_key, nameEdit->text(), paidEdit->text(), creditedEdit->text()});
    endSave(this, out);
}

// ---- Count-card line dialog ------------------------------------------------------------------------------

CountCardLineDialog::CountCardLineDialog(const CountCardItem& item, QWidget* parent) : RecordDialog(parent), m_item(item)
{
    // Sets the limits of one count-card line. It works on its own copy of the line and has no
    // database access; CountCardDialog fetches the result through item() once the dialog is
    // accepted.
    setObjectName(QStringLiteral("Tfjcjs"));
    setWindowTitle(QStringLiteral("添加项目"));
    auto* root = new QVBoxLayout(this);
    auto* head = new QGridLayout;
    codeLabel = namedLabel("lbm", this);
    nameLabel = namedLabel("lmc", this);
    codeLabel->setText(item.itemCode);
    nameLabel->setText(item.itemName);
    for (QLabel* l : {codeLabel, nameLabel}) l->setStyleSheet(QStringLiteral("color: blue;"));
    head->addWidget(new QLabel(QStringLiteral("菜品编码"), this), 0, 0);
    head->addWidget(codeLabel, 0, 1);
    head->addWidget(new QLabel(QStringLiteral("菜品名称"), this), 1, 0);
    head->addWidget(nameLabel, 1, 1);
    root->addLayout(head);
    auto* kinds = new QHBoxLayout;
    // Radio buttons exclude each other only among siblings. This pair hangs on the dialog and the
    // limited/unlimited pair on limitGroup, which keeps the two choices independent; with one
    // common parent, picking a kind would clear the limit.
    countedBox = new QRadioButton(QStringLiteral("计次项目"), this);
    countedBox->setObjectName(QStringLiteral("check_jc"));
    timedBox = new QRadioButton(QStringLiteral("计时项目"), this);
    timedBox->setObjectName(QStringLiteral("check_js"));
    kinds->addWidget(countedBox);
    kinds->addWidget(timedBox);
    root->addLayout(kinds);
    limitGroup = new QGroupBox(this);
    limitGroup->setObjectName(QStringLiteral("GroupBox1"));
    auto* g = new QGridLayout(limitGroup);
    limitedBox = new QRadioButton(limitGroup);
    limitedBox->setObjectName(QStringLiteral("check_ck1"));
    quantityEdit = digitsEdit("ezsl", limitGroup, item.quantity);
    unlimitedBox = new QRadioButton(limitGroup);
    unlimitedBox->setObjectName(QStringLiteral("check_ck2"));
    daysEdit = digitsEdit("ets", limitGroup, item.days);
    perSwipeBox = new QCheckBox(QStringLiteral("单次刷卡最多扣"), limitGroup);
    perSwipeBox->setObjectName(QStringLiteral("Check_dc"));
    perSwipeEdit = digitsEdit("edc", limitGroup, item.perSwipe);
    unitLabel = namedLabel("Label1", limitGroup);
    g->addWidget(limitedBox, 0, 0);
    g->addWidget(quantityEdit, 0, 1);
    g->addWidget(unlimitedBox, 1, 0);
    g->addWidget(daysEdit, 1, 1);
    g->addWidget(perSwipeBox, 2, 0);
    g->addWidget(perSwipeEdit, 2, 1);
    g->addWidget(unitLabel, 2, 2);
    root->addWidget(limitGroup);
    addOkCancel(root, "Button1", QStringLiteral("确定 [F9]"));

    (item.timed ? timedBox : countedBox)->setChecked(true);
    (item.limited ? limitedBox : unlimitedBox)->setChecked(true);
    perSwipeBox->setChecked(item.perSwipeLimit);
    showKind();
    // Called with false, so it only enables or disables the fields and leaves the line's stored
    // numbers alone. The clicked signals connected below come from the user and not from
    // setChecked(), so the opening state must be set up by hand.
    showLimits(false);
    connect(countedBox, &QRadioButton::clicked, this, [this] { showKind(); });
    connect(timedBox, &QRadioButton::clicked, this, [this] { showKind(); });
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{limitedBox, unlimitedBox, perSwipeBox})
        connect(b, &QAbstractButton::clicked, this, [this] { showLimits(true); });
    watchKeys({});
}

// Changes captions only. The numbers stay as they are but mean something else: a quantity of 10 is
// ten swipes for a counted item and ten minutes for a timed one.
void CountCardLineDialog::showKind()
{
    const bool timed = timedBox->isChecked();
    limitGroup->setTitle(timed ? QStringLiteral("计时项目刷卡限制") : QStringLiteral("计次项目刷卡限制"));
    limitedBox->setText(timed ? QStringLiteral("限时刷卡    单次充值可刷卡总分钟")
                              : QStringLiteral("限次刷卡    单次充值可刷卡总次数"));
    unlimitedBox->setText(timed ? QStringLiteral("不限时刷卡  单次充值刷卡有效天数")
                                : QStringLiteral("不限次刷卡  单次充值刷卡有效天数"));
    unitLabel->setText(timed ? QStringLiteral("分钟") : QStringLiteral("次"));
}

// Either a quantity or a number of days applies, never both. `chosen` tells a user's click from
// the set-up in the constructor. Example: a line limited to 10 is switched to unlimited; the
// quantity becomes "0" and is disabled, and the days field is enabled and gets the focus.
void CountCardLineDialog::showLimits(bool chosen)
{
    const bool limited = limitedBox->isChecked();
    quantityEdit->setEnabled(limited);
    daysEdit->setEnabled(!limited);
    perSwipeEdit->setEnabled(perSwipeBox->isChecked());
    if (!chosen) return;
    // sender() works here because the lambdas are connected with this dialog as their context and
    // call in directly. From a plain call it would be null, which is why the test comes after the
    // return for `chosen`.
    if (sender() == perSwipeBox) {
        if (perSwipeBox->isChecked())
            perSwipeEdit->setFocus();
        else
            perSwipeEdit->setText(QStringLiteral("0"));
        return;
    }
    // the limit left out stores 0
    (limited ? daysEdit : quantityEdit)->setText(QStringLiteral("0"));
    (limited ? quantityEdit : daysEdit)->setFocus();
}

// Starts from the copy passed in, so the key, item code and item name, which the form cannot
// change, survive. The number for one swipe is returned even when its box is off; whoever shows or
// stores the line must use 0 then, as showLines() does.
CountCardItem CountCardLineDialog::item() const
{
    CountCardItem l = m_item;
    l.timed = timedBox->isChecked();
    l.limited = limitedBox->isChecked();
    l.quantity = quantityEdit->text().trimmed();
    l.days = daysEdit->text().trimmed();
    l.perSwipeLimit = perSwipeBox->isChecked();
    l.perSwipe = perSwipeEdit->text().trimmed();
    return l;
}

void CountCardLineDialog::save()
{
    // the line is the count card's own until the card is saved
    accept();
}

// ---- Count-card dialog ---------------------------------------------------------------------------------------

namespace {

// Shared by the card dialog and the settings page. CountCardDialog::showLines() fills its rows by
// position, so its seven values must stay in the order of these columns.
QList<ColumnSpec> cardItemColumns()
{
    return {{QStringLiteral("jsjcmx_cpbh"), QStringLiteral("编号")},
            {QStringLiteral("jsjcmx_cpmc"), QStringLiteral("名称")},
            {QStringLiteral("Jsjcmx_jsjc"), QStringLiteral("计时\\计次")},
            {QStringLiteral("Jsjcmx_xsxc"), QStringLiteral("限时\\限次")},
            {QStringLiteral("Jsjcmx_zsl"), QStringLiteral("可刷数量")},
            {QStringLiteral("Jsjcmx_ts"), QStringLiteral("有效天数")},
            {QStringLiteral("Jsjcmx_dcsl"), QStringLiteral("单次刷卡可扣数量")}};
}

} // namespace

// Shows the catalogue on the left and the card's lines on the right. m_lines holds the lines while
// the dialog is open: adding, editing and removing change only that list, and the database is
// written in save() alone. For an edit the stored lines are loaded before the first display.
CountCardDialog::CountCardDialog(SettingsSession& session, EditMode mode, const CountCard& card, QWidget* parent)
    : RecordDialog(parent), m_session(session), m_mode(mode)
{
    setObjectName(QStringLiteral("Tfzjjc"));
    setWindowTitle(QStringLiteral("计次计时设置"));
    auto* root = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    codeEdit = namedEdit("ebh", this, card.code);
    nameEdit = namedEdit("emc", this, card.name);
    minimumEdit = digitsEdit("eje", this, card.minimum);
    stateBox = namedBox("ezt", {QStringLiteral("可用"), QStringLiteral("停用")}, this);
    // Only state 1 selects the second entry; every other value shows as usable. The index is also
    // what save() writes back as the state.
    stateBox->setCurrentIndex(card.state == 1 ? 1 : 0);
    // The buttons sit in the top row and are made here instead of by addOkCancel(), so this dialog
    // has to connect them itself further down. okButton must be set before watchKeys() receives
    // it.
    okButton = namedButton("Button3", QStringLiteral(" 保存 [F9]"), this);
    cancelButton = namedButton("Button4", QStringLiteral("取消[Esc]"), this);
    top->addWidget(new QLabel(QStringLiteral("次卡编码："), this));
    top->addWidget(codeEdit);
    top->addWidget(new QLabel(QStringLiteral("次卡名称："), this));
    top->addWidget(nameEdit);
    top->addWidget(new QLabel(QStringLiteral("最低充值："), this));
    top->addWidget(minimumEdit);
    top->addWidget(new QLabel(QStringLiteral("启用状态："), this));
    top->addWidget(stateBox);
    top->addWidget(okButton);
    top->addWidget(cancelButton);
    root->addLayout(top);

    auto* body = new QHBoxLayout;
    auto* left = new QGroupBox(QStringLiteral("商品项目"), this);
    auto* l = new QVBoxLayout(left);
    auto* filterRow = new QHBoxLayout;
    filterEdit = namedEdit("Edit1", left);
    filterRow->addWidget(new QLabel(QStringLiteral("编码/名称"), left));
    filterRow->addWidget(filterEdit);
    l->addLayout(filterRow);
    m_itemModel = new RowsModel({{QStringLiteral("Cpzl_bm"), QStringLiteral("菜品编码")},
                                 {QStringLiteral("Cpzl_mc"), QStringLiteral("菜品名称")},
                                 {QStringLiteral("Cpzl_dwjg"), QStringLiteral("标准价"), ColumnFormat::Amount}},
                                this);
    itemGrid = listGrid(left, m_itemModel, "itemGrid");
    l->addWidget(itemGrid);
    body->addWidget(left, 1);
    auto* middle = new QVBoxLayout;
    addButton = namedButton("Button1", QStringLiteral(">"), this);
    removeButton = namedButton("Button2", QStringLiteral("<"), this);
    middle->addStretch(1);
    middle->addWidget(addButton);
    middle->addWidget(removeButton);
    middle->addStretch(1);
    body->addLayout(middle);
    auto* right = new QGroupBox(QStringLiteral("商品项目"), this);
    auto* r = new QVBoxLayout(right);
    m_lineModel = new RowsModel(cardItemColumns(), this);
    lineGrid = listGrid(right, m_lineModel, "lineGrid");
    editLineAction = new QAction(QStringLiteral("修改项目"), lineGrid);
    editLineAction->setObjectName(QStringLiteral("N1"));
    lineGrid->addAction(editLineAction);
    // With this policy the grid shows its own actions as the context menu, so adding
    // editLineAction to the grid is all the menu needs.
    lineGrid->setContextMenuPolicy(Qt::ActionsContextMenu);
    r->addWidget(lineGrid);
    body->addWidget(right, 1);
    root->addLayout(body, 1);

    if (mode == EditMode::Edit) {
        codeEdit->setEnabled(false);
        try {
            // as loaded first: a change between the two reads is then refused at the save
            m_loaded = countCardLinesAsLoaded(session.db, card.code.trimmed());
            m_lines = countCardItems(session.db, card.code.trimmed());
        } catch (const DbError& e) {
            showFailure(e, kReadFailed);
        }
    }
    filterItems();
    showLines();
    connect(filterEdit, &QLineEdit::textChanged, this, &CountCardDialog::filterItems);
    connect(addButton, &QPushButton::clicked, this, &CountCardDialog::addLine);
    connect(itemGrid, &QTableView::doubleClicked, this, &CountCardDialog::addLine);
    connect(removeButton, &QPushButton::clicked, this, &CountCardDialog::removeLine);
    connect(editLineAction, &QAction::triggered, this, &CountCardDialog::editLine);
    connect(lineGrid, &QTableView::doubleClicked, this, &CountCardDialog::editLine);
    connect(okButton, &QPushButton::clicked, this, &CountCardDialog::save);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    watchKeys({codeEdit, nameEdit, minimumEdit, stateBox, okButton});
    (mode == EditMode::Add ? codeEdit : nameEdit)->setFocus();
}

// Runs once when the dialog opens and again on every change of the filter text, one query each
// time. The first row is selected so that the add button has something to act on; with no rows
// there is no current item, and addLine() does nothing.
void CountCardDialog::filterItems()
{
    // the item picker's own read: one search of the catalogue for the suite
    fillRows(m_itemModel, [&] { return hotel::catalogue::pickerItems(m_session.db, filterEdit->text()).all(); });
    if (m_itemModel->rowCount() > 0) itemGrid->selectRow(0);
}

// Rebuilds the grid so that row i is m_lines[i]. A `select` outside the list selects nothing, so
// callers may pass -1 for an empty list. A line without a limit for one swipe shows "0", whatever
// number it still carries.
void CountCardDialog::showLines(int select)
{
    setRecords(*m_lineModel, m_lines, [](const CountCardItem& l) {
        return QVariantList{l.itemCode,
                            l.itemName,
                            l.timed ? QStringLiteral("JS") : QStringLiteral("JC"),
                            l.limited ? QStringLiteral("Y") : QStringLiteral("N"),
                            l.quantity,
                            l.days,
                            l.perSwipeLimit ? l.perSwipe : QStringLiteral("0")};
    });
    if (select >= 0 && select < m_lines.size()) lineGrid->selectRow(select);
}

// Runs the line dialog on `item` and tells whether it was confirmed. `item` is overwritten only on
// accept; after a cancel it is unchanged and the result is false. The function counts on
// showModal() returning only once the dialog has closed.
bool CountCardDialog::runLineDialog(CountCardItem& item)
{
    auto* d = new CountCardLineDialog(item, this);
    bool stored = false;
    const QMetaObject::Connection c = connect(d, &QDialog::accepted, this, [&stored, &item, d] {
        item = d->item();
        stored = true;
    });
    showModal(d, opener);
    // The handler holds references to `stored`, a local, and to the caller's item. Cutting the
    // connection here makes sure it cannot run after both are gone.
    disconnect(c);
    return stored;
}

// Makes a line from the current catalogue row, with an empty key and the defaults of
// CountCardItem: counted and limited. It joins m_lines only after the line dialog is confirmed.
void CountCardDialog::addLine()
{
    const QModelIndex i = itemGrid->currentIndex();
    if (!i.isValid()) return;
    CountCardItem item;
    item.itemCode = m_itemModel->rows().text(i.row(), QStringLiteral("Cpzl_bm")).trimmed();
    item.itemName = m_itemModel->rows().text(i.row(), QStringLiteral("Cpzl_mc")).trimmed();
    if (!runLineDialog(item)) return;
    m_lines << item;
    showLines(m_lines.size() - 1);
}

// Edits a copy and writes it back on confirmation, so a cancel leaves the line as it was. The copy
// carries the line's key along.
void CountCardDialog::editLine()
{
    const QModelIndex i = lineGrid->currentIndex();
    if (!i.isValid() || i.row() >= m_lines.size()) return;
    CountCardItem item = m_lines.at(i.row());
    if (!runLineDialog(item)) return;
    m_lines[i.row()] = item;
    showLines(i.row());
}

void CountCardDialog::removeLine()
{
    const QModelIndex i = lineGrid->currentIndex();
    if (!i.isValid() || i.row() >= m_lines.size()) return;
    m_lines.removeAt(i.row());
    // Selects the line that moved up into the gap, or the new last one. Of three lines, removing
    // row 0 selects min(0, 1) = 0 and removing row 2 selects min(2, 1) = 1; removing an only line
    // gives min(0, -1) = -1, which selects nothing. The cast gives std::min two arguments of one
    // type.
    showLines(std::min(i.row(), int(m_lines.size()) - 1));
}

// The card's values follow the order of CountCard's fields: code, name, minimum, state. m_loaded
// lets the save refuse an edit when the stored lines changed after the dialog read them.
void CountCardDialog::save()
{
    const CountCard card{codeEdit->text(), nameEdit->text(), minimumEdit->text(), stateBox->currentIndex()};
    const EditOutcome out = saveCountCard(m_session, m_mode, card, m_lines, m_loaded);
    endSave(this, out);
}

// ---- The page ---------------------------------------------------------------------------------------------------

MemberSettingsPage::MemberSettingsPage(SettingsSession& session, QWidget* parent) : QWidget(parent), m_session(session)
{
    // Builds the four tabs, then connects the tab signal, and only then installs the key filter.
    // Only the first tab is read here; the others are read by reloadTab() when they are opened.
    setObjectName(QStringLiteral("TFhysz"));
    setWindowTitle(QStringLiteral("会员设置"));
    auto* root = new QVBoxLayout(this);
    tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("PageControl1"));
    root->addWidget(tabs);

    // A tab's index is simply the order of these calls. reloadTab() and eventFilter() compare that
    // index with Levels, CountCards, Bonus and Points, so the tabs must be added in that order.
    auto tabWith = [this](const QString& caption) {
        auto* w = new QWidget(tabs);
        tabs->addTab(w, caption);
        return new QVBoxLayout(w);
    };
    auto button = [this](const char* name, const QString& text, void (MemberSettingsPage::*slot)()) {
        QPushButton* b = namedButton(name, text, this);
        connect(b, &QPushButton::clicked, this, slot);
        // eventFilter() finds the buttons for its shortcut keys under these names. Renaming a
        // button here without changing it there would leave its key without effect.
        buttons.insert(QLatin1String(name), b);
        return b;
    };

    // levels
    QVBoxLayout* levels = tabWith(QStringLiteral("会员级别设置"));
    levelModel = new RowsModel({{QStringLiteral("hyjb_bh"), QStringLiteral("类型编号")},
                                {QStringLiteral("hyjb_mc"), QStringLiteral("类型名称")},
                                {QStringLiteral("hyjf_mc"), QStringLiteral("积分方案")},
                                {QStringLiteral("dzfa_mc"), QStringLiteral("优惠方案")}},
                               this);
    levelGrid = listGrid(this, levelModel, "levelGrid");
    levels->addLayout(buttonRow({button("Button1", QStringLiteral("增加 [F5]"), &MemberSettingsPage::addLevel),
                                 button("Button2", QStringLiteral("修改 [F4]"), &MemberSettingsPage::editLevel),
                                 button("Button3", QStringLiteral("删除 [Del]"), &MemberSettingsPage::deleteLevel)}));
    levels->addWidget(levelGrid, 1);
    connect(levelGrid, &QTableView::doubleClicked, this, &MemberSettingsPage::editLevel);

    // count cards
    QVBoxLayout* cards = tabWith(QStringLiteral("计次计时设置"));
    cardModel = new RowsModel({{QStringLiteral("jsjc_mc"), QStringLiteral("次卡名称")},
                               {QStringLiteral("Jsjc_kkje"), QStringLiteral("单次最低充值金额")},
                               {QStringLiteral("Jsjc_zt"), QStringLiteral("启用状态")}},
                              this);
    cardGrid = listGrid(this, cardModel, "cardGrid");
    cardItemModel = new RowsModel(cardItemColumns(), this);
    cardItemGrid = listGrid(this, cardItemModel, "cardItemGrid");
    cards->addLayout(buttonRow({button("Button10", QStringLiteral("增加 [F5]"), &MemberSettingsPage::addCountCard),
                                button("Button9", QStringLiteral("修改 [F4]"), &MemberSettingsPage::editCountCard),
                                button("Button7", QStringLiteral("删除 [Del]"), &MemberSettingsPage::deleteCountCard)}));
    cards->addWidget(cardGrid, 1);
    cards->addWidget(cardItemGrid, 1);
    connect(cardGrid, &QTableView::doubleClicked, this, &MemberSettingsPage::editCountCard);
    connect(cardGrid, &QTableView::clicked, this, &MemberSettingsPage::showCardItems);
    // clicked alone misses moves with the arrow keys; this signal covers them. It belongs to the
    // selection model the grid has now, and giving the grid another model would replace that and
    // silently drop the connection.
    connect(cardGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &MemberSettingsPage::showCardItems);

    // top-up bonus
    QVBoxLayout* bonus = tabWith(QStringLiteral("储值折兑设置"));
    fixedRatioBox = new QCheckBox(QStringLiteral("1.按固定比例折兑"), this);
    fixedRatioBox->setObjectName(QStringLiteral("check_gd"));
    // Not limited to digits, because a ratio may have decimals, such as 1.2. The check for a
    // number above zero is made by the save.
    ratioEdit = namedEdit("EBL", this, QStringLiteral("1"));
    auto* ratioRow = new QHBoxLayout;
    ratioRow->addWidget(fixedRatioBox);
    ratioRow->addWidget(new QLabel(QStringLiteral("折兑比例为"), this));
    ratioRow->addWidget(ratioEdit);
    auto* note = new QLabel(QStringLiteral("注：例如折兑比例为1.2，即充100元当做120元。"), this);
    note->setStyleSheet(QStringLiteral("color: red;"));
    ratioRow->addWidget(note);
    ratioRow->addStretch(1);
    bonus->addLayout(ratioRow);
    schemesBox = new QCheckBox(QStringLiteral("2.自定义折兑方案"), this);
    schemesBox->setObjectName(QStringLiteral("check_zdy"));
    bonus->addWidget(schemesBox);
    bonusModel = new RowsModel({{QStringLiteral("zdff_mc"), QStringLiteral("方案名称")},
                                {QStringLiteral("zdff_czje"), QStringLiteral("实际充值金额")},
                                {QStringLiteral("zdff_zdjj"), QStringLiteral("折兑后金额")}},
                               this);
    bonusGrid = listGrid(this, bonusModel, "bonusGrid");
    bonus->addLayout(buttonRow({button("Button4", QStringLiteral("增加 [F5]"), &MemberSettingsPage::addBonusScheme),
                                button("Button5", QStringLiteral("修改 [F4]"), &MemberSettingsPage::editBonusScheme),
                                button("Button6", QStringLiteral("删除 [Del]"), &MemberSettingsPage::deleteBonusScheme)}));
    bonus->addWidget(bonusGrid, 1);
    editableBox = new QCheckBox(QStringLiteral("充值时允许手动修改折兑后金额"), this);
    editableBox->setObjectName(QStringLiteral("check_xg"));
    auto* saveRow = buttonRow({button("Button8", QStringLiteral("保存 [F9]"), &MemberSettingsPage::saveBonusSettings)});
    // Position 0 lies before the stretch that buttonRow() puts first, so the check box stands at
    // the left edge and the save button at the right.
    saveRow->insertWidget(0, editableBox);
    bonus->addLayout(saveRow);
    connect(bonusGrid, &QTableView::doubleClicked, this, &MemberSettingsPage::editBonusScheme);

    // points
    QVBoxLayout* points = tabWith(QStringLiteral("会员积分设置"));
    auto* schemeGroup = new QGroupBox(QStringLiteral("积分方式"), this);
    auto* sg = new QVBoxLayout(schemeGroup);
    schemeModel = new RowsModel({{QStringLiteral("Hyjf_mc"), QStringLiteral("积分方式")},
                                 {QStringLiteral("Hyjf_jffsmc"), QStringLiteral("积分方式")},
                                 {QStringLiteral("Hyjf_zt"), QStringLiteral("当前状态")}},
                                this);
    schemeGrid = listGrid(schemeGroup, schemeModel, "schemeGrid");
    sg->addWidget(schemeGrid);
    auto* excludedGroup = new QGroupBox(QStringLiteral("不参与积分的菜品"), this);
    auto* eg = new QVBoxLayout(excludedGroup);
    excludedModel = new RowsModel({{QStringLiteral("Bjfsp_jflx"), QStringLiteral("类型")},
                                   {QStringLiteral("cpname"), QStringLiteral("名称")}},
                                  this);
    excludedGrid = listGrid(excludedGroup, excludedModel, "excludedGrid");
    excludedCount = namedLabel("excludedCount", excludedGroup);
    excludedCount->setText(QStringLiteral("不积分菜品数量:0"));
    eg->addWidget(excludedGrid);
    eg->addWidget(excludedCount);
    points->addLayout(buttonRow({button("Button11", QStringLiteral("添加 [F5]"), &MemberSettingsPage::addScheme),
                                 button("Button12", QStringLiteral("修改 [F4]"), &MemberSettingsPage::editScheme),
                                 button("Button13", QStringLiteral("删除 [Del]"), &MemberSettingsPage::deleteScheme)}));
    auto* pointsBody = new QHBoxLayout;
    pointsBody->addWidget(schemeGroup, 1);
    pointsBody->addWidget(excludedGroup, 1);
    points->addLayout(pointsBody, 1);
    connect(schemeGrid, &QTableView::doubleClicked, this, &MemberSettingsPage::editScheme);
    connect(schemeGrid, &QTableView::clicked, this, &MemberSettingsPage::showExcluded);

    // Connected only now because adding the first tab already sends currentChanged; reloadTab()
    // would then run on models that do not exist yet. The first tab therefore needs the
    // reloadLevels() call at the end.
    connect(tabs, &QTabWidget::currentChanged, this, &MemberSettingsPage::reloadTab);
    // the page sees its keys before its controls do
    watchAll(this, this);
    // watchAll() covers the controls below the page but not the page itself, so keys that arrive
    // while the page has the focus need this second call.
    installEventFilter(this);
    reloadLevels();
}

// Reads a tab afresh each time it is opened, so changes saved at another station show up then. On
// the bonus tab a failed read of the parameters is reported, and the scheme list is still read
// after it.
void MemberSettingsPage::reloadTab(int tab)
{
    switch (tab) {
    case Levels: reloadLevels(); break;
    case CountCards: reloadCards(); break;
    case Bonus: {
        try {
            const BonusSettings b = loadBonusSettings(m_session.db);
            // entering the tab only ticks, never clears
            if (b.fixedRatio) fixedRatioBox->setChecked(true);
            if (b.schemes) schemesBox->setChecked(true);
            if (b.editable) editableBox->setChecked(true);
            ratioEdit->setText(b.ratio);
        } catch (const DbError& e) {
            showFailure(e, kReadFailed);
        }
        reloadBonus();
        break;
    }
    case Points: reloadSchemes(); break;
    default: break;
    }
}

// `select` is the key to look for in hyjb_bh. The saved handlers pass the key of the row just
// written; tab changes and deletes pass none. The other three reload methods use it the same way
// with their own key columns.
void MemberSettingsPage::reloadLevels(const QString& select)
{
    showRows(levelModel, levelGrid, [&] { return memberLevelRows(m_session.db); }, QStringLiteral("hyjb_bh"), select);
}

void MemberSettingsPage::reloadCards(const QString& select)
{
    showRows(cardModel, cardGrid, [&] { return countCardRows(m_session.db); }, QStringLiteral("jsjc_bh"), select);
    // The lower grid depends on the current card, so it is refreshed whenever the card list is.
    // This also empties it when the last card is gone, a case in which no row is left to select.
    showCardItems();
}

void MemberSettingsPage::reloadBonus(const QString& select)
{
    showRows(bonusModel, bonusGrid, [&] { return bonusSchemeRows(m_session.db); }, QStringLiteral("zdff_bh"), select);
}

void MemberSettingsPage::reloadSchemes(const QString& select)
{
    showRows(schemeModel, schemeGrid, [&] { return pointsSchemeRows(m_session.db); }, QStringLiteral("hyjf_bh"), select);
    // The scheme grid refreshes the left-out items only on a click, so after new rows are loaded
    // the call has to be made here.
    showExcluded();
}

// Reads a field of the grid's current row. The callers take an empty text as "no row" and stop, so
// it should be asked for key columns first.
QString MemberSettingsPage::current(QTableView* grid, RowsModel* model, const char* field) const
{
    return currentText(grid, model, QString::fromLatin1(field));
}

// Speaks only when an action was refused; a delete that went through is silent and shows by the
// row leaving the list.
void MemberSettingsPage::tell(const EditOutcome& out)
{
    if (!out.ok()) AskOrTell(kTell, out.message);
}

// Without a current card the grid is emptied and no query is run, so items of a deleted card do
// not stay on screen.
void MemberSettingsPage::showCardItems()
{
    const QString card = current(cardGrid, cardModel, "jsjc_bh");
    if (card.isEmpty()) {
        cardItemModel->clear();
        return;
    }
    fillRows(cardItemModel, [&] { return countCardItemRows(m_session.db, card); });
}

void MemberSettingsPage::showExcluded()
{
    const QString scheme = current(schemeGrid, schemeModel, "hyjf_bh");
    try {
        if (scheme.isEmpty())
            excludedModel->clear();
        else
            excludedModel->setRows(excludedItemRows(m_session.db, scheme));
    } catch (const DbError&) {
        // the grid keeps what it showed
    }
    // Stands after the try so that the number fits the grid in every case. If a read fails while
    // three rows are shown, they stay and the count stays 3. It counts lines, so a left-out
    // category is one, however many items it has.
    excludedCount->setText(QStringLiteral("不积分菜品数量:%1").arg(excludedModel->rowCount()));
}

// levels

void MemberSettingsPage::addLevel()
{
    auto* d = new MemberLevelDialog(m_session, EditMode::Add, {}, {}, {}, this);
    d->opener = opener;
    // Connected before showModal(), which returns only after the dialog is done. The list is read
    // again with the saved key, so the new level can be selected.
    connect(d, &MemberLevelDialog::saved, this, [this](const QString& k) { reloadLevels(k); });
    showModal(d, opener);
}

void MemberSettingsPage::editLevel()
{
    const QModelIndex i = levelGrid->currentIndex();
    if (!i.isValid()) return;
    // A reference into the model, good only until its rows are replaced, which the saved handler
    // does through reloadLevels(). Everything needed is therefore copied out before the dialog is
    // shown.
    const ResultRows& r = levelModel->rows();
    MemberLevel l;
    l.code = r.text(i.row(), QStringLiteral("hyjb_bh")).trimmed();
    l.name = r.text(i.row(), QStringLiteral("hyjb_mc")).trimmed();
    l.isDefault = r.text(i.row(), QStringLiteral("hyjb_mr")).trimmed() == u"Y";
    auto* d = new MemberLevelDialog(m_session, EditMode::Edit, l, r.text(i.row(), QStringLiteral("dzfa_mc")).trimmed(),
                                    r.text(i.row(), QStringLiteral("hyjf_mc")).trimmed(), this);
    d->opener = opener;
    connect(d, &MemberLevelDialog::saved, this, [this](const QString& k) { reloadLevels(k); });
    showModal(d, opener);
}

// The list is read again even after a refusal, so a level that another station has changed or
// removed is shown as it now stands.
void MemberSettingsPage::deleteLevel()
{
    const QString code = current(levelGrid, levelModel, "hyjb_bh");
    if (code.isEmpty()) return;
    if (!AskOrTell(kAsk, QStringLiteral("删除后将不能恢复，真的要删除？"))) return;
    const EditOutcome out = deleteMemberLevel(m_session, code, current(levelGrid, levelModel, "hyjb_mc"));
    tell(out);
    reloadLevels();
}

// count cards

void MemberSettingsPage::addCountCard()
{
    auto* d = new CountCardDialog(m_session, EditMode::Add, {}, this);
    d->opener = opener;
    connect(d, &CountCardDialog::saved, this, [this](const QString& k) { reloadCards(k); });
    showModal(d, opener);
}

void MemberSettingsPage::editCountCard()
{
    const QModelIndex i = cardGrid->currentIndex();
    if (!i.isValid()) return;
    const ResultRows& r = cardModel->rows();
    // The values follow CountCard's field order: code, name, minimum, state. Only the text "1"
    // gives state 1; an empty or other text counts as usable. The dialog reads the card's lines
    // itself.
    const CountCard card{r.text(i.row(), QStringLiteral("jsjc_bh")).trimmed(),
                         r.text(i.row(), QStringLiteral("jsjc_mc")).trimmed(),
                         r.text(i.row(), QStringLiteral("Jsjc_kkje")).trimmed(),
                         r.text(i.row(), QStringLiteral("Jsjc_ztbj")).trimmed() == u"1" ? 1 : 0};
    auto* d = new CountCardDialog(m_session, EditMode::Edit, card, this);
    d->opener = opener;
    connect(d, &CountCardDialog::saved, this, [this](const QString& k) { reloadCards(k); });
    showModal(d, opener);
}

void MemberSettingsPage::deleteCountCard()
{
    const QString code = current(cardGrid, cardModel, "jsjc_bh");
    if (code.isEmpty()) return;
    if (!AskOrTell(kAsk, QStringLiteral("删除后将不能恢复，确定删除吗？"))) return;
    // The qualifier is needed: inside this class the bare name finds the member function
    // deleteCountCard() first, which takes no arguments. The same holds for deleteBonusScheme and
    // saveBonusSettings below.
    const EditOutcome out = settings::deleteCountCard(m_session, code, current(cardGrid, cardModel, "jsjc_mc"));
    tell(out);
    reloadCards();
}

// bonus

void MemberSettingsPage::addBonusScheme()
{
    auto* d = new BonusSchemeDialog(m_session, EditMode::Add, {}, this);
    connect(d, &BonusSchemeDialog::saved, this, [this](const QString& k) { reloadBonus(k); });
    showModal(d, opener);
}

void MemberSettingsPage::editBonusScheme()
{
    const QModelIndex i = bonusGrid->currentIndex();
    if (!i.isValid()) return;
    const ResultRows& r = bonusModel->rows();
    // The order is that of BonusScheme's fields: key, name, paid, credited. All are strings, so a
    // swapped pair would compile and exchange the two amounts.
    const BonusScheme s{r.text(i.row(), QStringLiteral("zdff_bh")).trimmed(),
                        r.text(i.row(), QStringLiteral("zdff_mc")).trimmed(),
                        r.text(i.row(), QStringLiteral("zdff_czje")).trimmed(),
                        r.text(i.row(), QStringLiteral("zdff_zdjj")).trimmed()};
    auto* d = new BonusSchemeDialog(m_session, EditMode::Edit, s, this);
    connect(d, &BonusSchemeDialog::saved, this, [this](const QString& k) { reloadBonus(k); });
    showModal(d, opener);
}

void MemberSettingsPage::deleteBonusScheme()
{
    const QString key = current(bonusGrid, bonusModel, "zdff_bh");
    if (key.isEmpty()) return;
    if (!AskOrTell(kAsk, QStringLiteral("确定要删除此项吗？"))) return;
    tell(settings::deleteBonusScheme(m_session, key));
    reloadBonus();
}

// Saves the two modes, the ratio and the permission to change the amount by hand; the schemes in
// the grid are saved by their own dialog. Both modes may be ticked at once, and the stored mode is
// then the scheme one. After a refusal the page keeps what was entered.
void MemberSettingsPage::saveBonusSettings()
{
    // An empty ratio would be stored as "1" anyway; putting it into the field shows the user what
    // is saved. A ratio of 1 credits just the amount paid, while 1.2 turns 100 into 120.
    if (ratioEdit->text().trimmed().isEmpty()) ratioEdit->setText(QStringLiteral("1"));
    const BonusSettings b{fixedRatioBox->isChecked(), schemesBox->isChecked(), ratioEdit->text(),
                          editableBox->isChecked()};
    const EditOutcome out = settings::saveBonusSettings(m_session, b);
    if (!out.ok()) {
        tellRefusal(this, out);
        return;
    }
    AskOrTell(kTell, QStringLiteral("保存成功！"));
}

// points

void MemberSettingsPage::addScheme()
{
    auto* d = new PointsSchemeDialog(m_session, EditMode::Add, {}, this);
    d->opener = opener;
    connect(d, &PointsSchemeDialog::saved, this, [this](const QString& k) { reloadSchemes(k); });
    showModal(d, opener);
}

// Passes only the key: the dialog reads the scheme and its lines from the database itself, so it
// starts from the stored values and not from the rows in this grid.
void MemberSettingsPage::editScheme()
{
    const QString key = current(schemeGrid, schemeModel, "hyjf_bh");
    if (key.isEmpty()) return;
    auto* d = new PointsSchemeDialog(m_session, EditMode::Edit, key, this);
    d->opener = opener;
    connect(d, &PointsSchemeDialog::saved, this, [this](const QString& k) { reloadSchemes(k); });
    showModal(d, opener);
}

void MemberSettingsPage::deleteScheme()
{
    const QString key = current(schemeGrid, schemeModel, "hyjf_bh");
    if (key.isEmpty()) return;
    if (!AskOrTell(kAsk, QStringLiteral("删除后将不能恢复，确定删除吗？"))) return;
    const EditOutcome out = deletePointsScheme(m_session, key, current(schemeGrid, schemeModel, "Hyjf_mc"));
    tell(out);
    reloadSchemes();
}

// Handles the shortcut keys for whichever control of the page has the focus. The same key works on
// the visible tab only: F5 presses Button1 on the levels and Button11 on the points. F9 is handled
// on the bonus tab alone, the one tab with a save button of its own.
bool MemberSettingsPage::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        auto button = [this](const char* name) { return buttons.value(QLatin1String(name)); };
        const auto* k = static_cast<QKeyEvent*>(e);
        // Del in a field deletes a character, not a row
        if (k->key() == Qt::Key_Delete && qobject_cast<QLineEdit*>(watched)) return QWidget::eventFilter(watched, e);
        bool handled = false;
        switch (tabs->currentIndex()) {
        case Levels:
            handled = pressForKey(k, {{Qt::Key_F5, button("Button1")}, {Qt::Key_F4, button("Button2")},
                                      {Qt::Key_Delete, button("Button3")}});
            break;
        case CountCards:
            handled = pressForKey(k, {{Qt::Key_F5, button("Button10")}, {Qt::Key_F4, button("Button9")},
                                      {Qt::Key_Delete, button("Button7")}});
            break;
        case Bonus:
            handled = pressForKey(k, {{Qt::Key_F5, button("Button4")}, {Qt::Key_F4, button("Button5")},
                                      {Qt::Key_Delete, button("Button6")}, {Qt::Key_F9, button("Button8")}});
            break;
        case Points:
            handled = pressForKey(k, {{Qt::Key_F5, button("Button11")}, {Qt::Key_F4, button("Button12")},
                                      {Qt::Key_Delete, button("Button13")}});
            break;
        default: break;
        }
        // A key that pressed a button is consumed here, so the focused control does not act on it
        // as well. Other keys go on to their control.
        if (handled) return true;
    }
    return QWidget::eventFilter(watched, e);
}

} // namespace lume::settings
