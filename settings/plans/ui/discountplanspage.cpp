// Discount plans page, plan dialog and line dialog.
#include "settings/plans/ui/discountplanspage.h"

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
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

#include "foundation/db/datacontrol.h"
#include "foundation/db/failuremessage.h"
#include "foundation/ui/itempicker.h"
#include "foundation/ui/dialogmessages.h"
#include "foundation/ui/modalwindow.h"
#include "foundation/ui/rowsmodel.h"
#include "foundation/ui/widgetparts.h"
#include "hotel/catalogue/discountplans.h"
#include "hotel/numbering/numbers.h"
#include "settings/catalogue/cataloguelists.h"
#include "settings/catalogue/ui/notice.h"
#include "settings/catalogue/catalogueedits.h"
#include "settings/domain/asktell.h"
#include "settings/domain/settingssession.h"
#include "settings/listpages/ui/listpage.h"

namespace lume::settings {

namespace cat = hotel::catalogue;

namespace {

// Lets the user keep discount plans, each with an overall rate and three groups of special lines:
// by major category, by minor category and by single item. The page lists the plans and opens
// PlanDialog for one of them; that dialog holds all its lines in one list and shows them in three
// grids, one per kind. PlanLineDialog edits a single line through a reference and writes to it
// only after the check passes. Lines reach the database when PlanDialog saves the whole plan. The
// same `opener` is handed from page to dialog to line dialog, so nested windows are shown the same
// way.
const QStringList kTabCaptions = {QStringLiteral("对项目大类特殊打折"), QStringLiteral("对项目小类特殊打折"),
                                  QStringLiteral("对单个项目特殊打折")};

} // namespace

// ---- Line dialog -----------------------------------------------------------------

PlanLineDialog::PlanLineDialog(SettingsSession& session, int kind, bool adding, cat::PlanLine& line,
                               const QList<cat::PlanLine>& others, QWidget* parent)
    : QDialog(parent), m_session(session), m_kind(kind), m_adding(adding), m_line(line), m_others(others)
{
    // Object names in this dialog are more than labels: save() finds the field to focus by the
    // name the check returns, so renaming a widget breaks that link.
    setObjectName(QStringLiteral("Tftsdz"));
    setWindowTitle(QStringLiteral("优惠信息"));
    auto* root = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("优惠信息"), this);
    auto* grid = new QGridLayout(group);
    grid->addWidget(new QLabel(QStringLiteral("打折项目"), group), 0, 0);
    targetBox = new QComboBox(group);
    targetBox->setObjectName(QStringLiteral("exm"));
    itemEdit = typedField("ecp", group);
    itemButton = namedButton("BtnCp", QStringLiteral("..."), group);
    auto* targetRow = new QHBoxLayout;
    targetRow->addWidget(targetBox, 1);
    targetRow->addWidget(itemEdit, 1);
    targetRow->addWidget(itemButton);
    grid->addLayout(targetRow, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("折扣比例"), group), 1, 0);
    // The pattern only limits which characters fit: "1.2.3" matches it as well as "0.8". The text
    // goes to checkPlanLine on save.
    rateEdit = typedField("ebl", group, QStringLiteral("[0-9.]*"));
    grid->addWidget(rateEdit, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("注：0.8即为8折，1为不打折，0为免费！"), group), 2, 0, 1, 2);
    root->addWidget(group);
    auto* conditions = new QGroupBox(QStringLiteral("执行上面折扣要满足的条件"), this);
    auto* cgrid = new QGridLayout(conditions);
    spendBox = new QCheckBox(QStringLiteral("消费满"), conditions);
    spendBox->setObjectName(QStringLiteral("CheckBox1"));
    spendEdit = typedField("exfje", conditions, QStringLiteral("[0-9]*"));
    cgrid->addWidget(spendBox, 0, 0);
    cgrid->addWidget(spendEdit, 0, 1);
    cgrid->addWidget(new QLabel(QStringLiteral("元"), conditions), 0, 2);
    requiredBox = new QCheckBox(QStringLiteral("消费了某个项目"), conditions);
    requiredBox->setObjectName(QStringLiteral("CheckBox2"));
    requiredEdit = typedField("exfxm", conditions);
    requiredButton = namedButton("BtnXm", QStringLiteral("..."), conditions);
    cgrid->addWidget(requiredBox, 1, 0);
    cgrid->addWidget(requiredEdit, 1, 1);
    cgrid->addWidget(requiredButton, 1, 2);
    root->addWidget(conditions);
    // Kept hidden and only mirrors the kind passed in; save() takes the kind from m_kind, not from
    // this box.
    kindBox = new QComboBox(this);
    kindBox->setObjectName(QStringLiteral("elx"));
    kindBox->addItems(cat::planLineKinds());
    kindBox->setCurrentIndex(kind);
    kindBox->hide();
    auto* buttons = new QHBoxLayout;
    okButton = namedButton("BtnOK", QStringLiteral("确定 [F9]"), this);
    cancelButton = namedButton("BtnCancel", QStringLiteral("取消[Esc]"), this);
    buttons->addStretch(1);
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    root->addLayout(buttons);

    // A single item (kind 2) is chosen through the picker, a category from the combo box. Both
    // sets of widgets exist in either case, so the code below may touch them without null checks.
    if (kind == 2) {
        targetBox->hide();
    } else {
        itemEdit->hide();
        itemButton->hide();
        try {
            const ResultRows rows = kind == 0 ? majorCategories(session.db) : minorCategories(session.db);
            // The prefix selects the columns of the table just read: kind 0 takes cpdl_mc and
            // cpdl_bh, kind 1 takes cpxl_mc and cpxl_bh.
            const QString prefix = kind == 0 ? QStringLiteral("cpdl_") : QStringLiteral("cpxl_");
            for (int i = 0; i < rows.size(); ++i) {
                targetBox->addItem(rows.text(i, prefix + QStringLiteral("mc")).trimmed());
                // Grows in step with targetBox, so entry i of the box has its code at
                // m_targetCodes[i]. Adding, sorting or skipping in one without the other would
                // save the wrong category.
                m_targetCodes << rows.text(i, prefix + QStringLiteral("bh")).trimmed();
            }
        } catch (const DbError&) {
        }
    }
    if (adding) {
        rateEdit->setText(QStringLiteral("1"));
    } else {
        rateEdit->setText(hotel::catalogue::generalNumber(cat::rateText(line.rate)));
        spendBox->setChecked(line.spendCondition);
        spendEdit->setText(line.spendCondition ? line.spend.toString() : QString());
        requiredBox->setChecked(line.itemCondition);
        m_required = line.requiredItem;
        requiredEdit->setText(line.requiredItemName);
        if (kind == 2) {
            m_target = line.target;
            itemEdit->setText(line.targetName);
        } else {
            // A category no longer in the list gives indexOf -1, which leaves the box with nothing
            // selected instead of showing a different category.
            targetBox->setCurrentIndex(int(m_targetCodes.indexOf(line.target)));
        }
    }
    connect(itemButton, &QPushButton::clicked, this, &PlanLineDialog::pickTarget);
    connect(requiredButton, &QPushButton::clicked, this, &PlanLineDialog::pickRequired);
    // Connected after the fields are filled, so loading a ticked condition does not pull the focus
    // here. Unticking clears the amount, so no leftover value goes to the check.
    connect(spendBox, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            spendEdit->setFocus();
        else
            spendEdit->clear();
    });
    connect(requiredBox, &QCheckBox::toggled, this, [this](bool on) {
        if (on) {
            requiredEdit->setFocus();
        } else {
            requiredEdit->clear();
            // The code is held apart from the visible name and must be cleared with it.
            m_required.clear();
        }
    });
    connect(okButton, &QPushButton::clicked, this, &PlanLineDialog::save);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // Runs after all the widgets are made, because findChildren sees only those that exist now. A
    // field created later would miss the F9 and Esc handling in eventFilter.
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
    (kind == 2 ? static_cast<QWidget*>(itemEdit) : targetBox)->setFocus();
}

// Runs the item picker for both item fields. The picker gets m_session.picked and the answer is
// read from there as soon as showModal returns, so an `opener` must not return before the window
// is closed. The result tells whether a code came back; the two callers here ignore it and take
// the name as it is.
bool PlanLineDialog::pick(QString* code, QString* name)
{
    auto* picker = new ItemPicker([db = m_session.db](const QString& s) { return cat::pickerItems(db, s); },
                                  m_session.picked, this);
    showModal(picker, opener);
    // The fields take the picker's answer, an empty one too.
    *code = m_session.picked.PickedItemCode;
    *name = m_session.picked.PickedItemName;
    return !code->isEmpty();
}

// Stores the code in m_target and shows the name, so the two change together. save() relies on
// that pair for kind 2.
void PlanLineDialog::pickTarget()
{
    QString name;
    pick(&m_target, &name);
    itemEdit->setText(name);
}

void PlanLineDialog::pickRequired()
{
    QString name;
    pick(&m_required, &name);
    requiredEdit->setText(name);
}

// Builds the new values on a copy and assigns m_line only once the check has passed. As m_line
// refers to the caller's object, a refused save or a cancel leaves the caller's line as it was.
void PlanLineDialog::save()
{
    cat::PlanLine line = m_line;
    line.kind = m_kind;
    if (m_kind == 2) {
        // An emptied field drops the code as well, so a code picked earlier does not outlive its
        // name.
        line.target = itemEdit->text().trimmed().isEmpty() ? QString() : m_target;
        line.targetName = itemEdit->text().trimmed();
    } else {
        // value() yields an empty string for index -1, so an unselected box gives a line without a
        // target code rather than an out-of-range access.
        line.target = m_targetCodes.value(targetBox->currentIndex());
        line.targetName = targetBox->currentText();
    }
    line.spendCondition = spendBox->isChecked();
    line.itemCondition = requiredBox->isChecked();
    line.requiredItem = requiredEdit->text().trimmed().isEmpty() ? QString() : m_required;
    line.requiredItemName = requiredEdit->text().trimmed();
    // The rate and the amount are passed as the typed text, since they have not been set on `line`
    // here. m_others lets the check compare this line with the rest of the plan.
    const cat::EditResult r = cat::checkPlanLine(line, rateEdit->text(), spendEdit->text(), m_others, m_adding);
    if (!r.ok()) {
        tell(r.message);
        if (auto* w = findChild<QWidget*>(r.field)) w->setFocus();
        return;
    }
    m_line = line;
    accept();
}

bool PlanLineDialog::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        // The shortcuts come first because Esc can carry a text of its own and would otherwise
        // open the picker when an item field has the focus.
        if (pressForKey(static_cast<QKeyEvent*>(e), {{Qt::Key_F9, okButton}, {Qt::Key_Escape, cancelButton}}))
            return true;
        // Any key but Enter in an item field opens the picker.
        auto* k = static_cast<QKeyEvent*>(e);
        // Keys without text, such as the arrows or Shift, pass on to the field. For the others the
        // event is swallowed, so the typed character does not end up in a field whose text must
        // match a picked code.
        if ((watched == itemEdit || watched == requiredEdit) && !isEnterPress(e) && !k->text().isEmpty()) {
            if (watched == itemEdit)
                pickTarget();
            else
                pickRequired();
            return true;
        }
    }
    if (e->type() == QEvent::MouseButtonDblClick) {
        if (watched == itemEdit) pickTarget();
        if (watched == requiredEdit) pickRequired();
    }
    return QDialog::eventFilter(watched, e);
}

// ---- Plan dialog -----------------------------------------------------------------

PlanDialog::PlanDialog(SettingsSession& session, const QString& key, QWidget* parent)
    : RecordDialog(parent), m_session(session), m_adding(key.isEmpty()), m_key(key)
{
    // m_adding was fixed from the key passed in. That matters because a new plan gets a key
    // further down, after which an empty m_key can no longer tell a new plan from an old one.
    setObjectName(QStringLiteral("Tfzjyh"));
    setWindowTitle(QStringLiteral("优惠方案信息"));
    auto* root = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("基本优惠信息"), this);
    auto* grid = new QGridLayout(group);
    nameEdit = typedField("emc", group);
    rateEdit = typedField("edzbl", group, QStringLiteral("[0-9.]*"));
    stateBox = new QComboBox(group);
    stateBox->setObjectName(QStringLiteral("ezt"));
    stateBox->addItems({QStringLiteral("启用"), QStringLiteral("停用")});
    periodBox = new QComboBox(group);
    periodBox->setObjectName(QStringLiteral("ecd"));
    periodBox->addItem(QStringLiteral("所有餐段"));
    // Stands for the first entry, all meal periods, and keeps m_periodCodes in step with
    // periodBox: the first period read from the database is at index 1 in both.
    m_periodCodes << QStringLiteral("***");
    try {
        const ResultRows rows = mealPeriods(session.db);
        for (int i = 0; i < rows.size(); ++i) {
            periodBox->addItem(rows.text(i, QStringLiteral("Cdxx_mc")).trimmed());
            m_periodCodes << rows.text(i, QStringLiteral("Cdxx_bh")).trimmed();
        }
    } catch (const DbError&) {
    }
    // Hidden, yet still in use: it is set from the loaded plan, and save() turns its index back
    // into a period code.
    periodBox->hide();
    keyLabel = new QLabel(group);
    keyLabel->setObjectName(QStringLiteral("lbh"));
    keyLabel->hide();
    grid->addWidget(new QLabel(QStringLiteral("方案名称"), group), 0, 0);
    grid->addWidget(nameEdit, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("整单打折比例"), group), 0, 2);
    grid->addWidget(rateEdit, 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("启用状态"), group), 0, 4);
    grid->addWidget(stateBox, 0, 5);
    root->addWidget(group);
    tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("PageControl1"));
    // The loop value is at once the line kind, the tab index and the index in m_grids. addLine,
    // editLine and removeLine take the kind from the current tab, so the tabs cannot be reordered
    // on their own. The names differ in their base: kind 0 has BtnAdd0 but cxGrid1.
    for (int kind = 0; kind < 3; ++kind) {
        auto* page = new QWidget(tabs);
        auto* layout = new QVBoxLayout(page);
        auto* buttons = new QHBoxLayout;
        auto* add = new QPushButton(QStringLiteral("添加"), page);
        add->setObjectName(QStringLiteral("BtnAdd%1").arg(kind));
        auto* edit = new QPushButton(QStringLiteral("修改"), page);
        edit->setObjectName(QStringLiteral("BtnEdit%1").arg(kind));
        auto* del = new QPushButton(QStringLiteral("删除"), page);
        del->setObjectName(QStringLiteral("BtnDel%1").arg(kind));
        for (QPushButton* b : {add, edit, del}) {
            // Push buttons in a QDialog are auto-default, so Enter in a text field could otherwise
            // press one of these.
            b->setAutoDefault(false);
            buttons->addWidget(b);
        }
        buttons->addStretch(1);
        layout->addLayout(buttons);
        auto* g = new QTableWidget(0, 4, page);
        g->setObjectName(QStringLiteral("cxGrid%1").arg(kind + 1));
        g->setHorizontalHeaderLabels({QStringLiteral("打折项目"), QStringLiteral("打折比例"), QStringLiteral("消费满多少元打折"),
                                      QStringLiteral("消费了某个项目打折")});
        g->setSelectionBehavior(QAbstractItemView::SelectRows);
        g->setSelectionMode(QAbstractItemView::SingleSelection);
        g->setEditTriggers(QAbstractItemView::NoEditTriggers);
        g->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
        layout->addWidget(g, 1);
        m_grids << g;
        tabs->addTab(page, kTabCaptions[kind]);
        connect(add, &QPushButton::clicked, this, &PlanDialog::addLine);
        connect(edit, &QPushButton::clicked, this, &PlanDialog::editLine);
        connect(del, &QPushButton::clicked, this, &PlanDialog::removeLine);
        connect(g, &QTableWidget::cellDoubleClicked, this, &PlanDialog::editLine);
    }
    root->addWidget(tabs, 1);
    addOkCancel(root, "BtnOK", QStringLiteral("确定 [F9]"), "BtnCancel", QStringLiteral("取消 [Esc]]"));
    resize(680, 460);

    if (m_adding) {
        // The key is drawn before anything is saved, so the record, the hidden label and
        // acceptSaved all use the same one.
        m_key = NewId(session.db);
        rateEdit->setText(QStringLiteral("1"));
    } else {
        try {
            const ResultRows rows = discountPlans(session.db);
            for (int i = 0; i < rows.size(); ++i)
                if (rows.text(i, QStringLiteral("Dzfa_bh")) == key) {
                    nameEdit->setText(rows.text(i, QStringLiteral("Dzfa_mc")).trimmed());
                    rateEdit->setText(cat::generalNumber(rows.text(i, QStringLiteral("Dzfa_dzbl"))));
                    // Anything but Y counts as disabled. Index 0 means enabled, and save() reads
                    // it the same way.
                    stateBox->setCurrentIndex(rows.text(i, QStringLiteral("Dzfa_zt")).trimmed() == u"Y" ? 0 : 1);
                    periodBox->setCurrentIndex(
                        std::max(0, periodBox->findText(rows.text(i, QStringLiteral("Cdxx_mc")).trimmed())));
                }
            // m_loaded keeps the rows as they were read and is passed unchanged to
            // saveDiscountPlan beside the edited m_lines. Edits must go to m_lines only. For a new
            // plan both start empty.
            m_loaded = cat::planLinesAsLoaded(session.db, key);
            m_lines = cat::planLines(session.db, m_loaded);
        } catch (const DbError& e) {
            showFailure(e, kReadFailed);
        }
    }
    keyLabel->setText(m_key);
    showLines();
    // Must stay after the loop: adding the first tab already emits currentChanged, and showLines
    // would then index three grids while only one exists.
    connect(tabs, &QTabWidget::currentChanged, this, [this] { showLines(); });
    watchKeys({nameEdit, rateEdit, stateBox});
    nameEdit->setFocus();
}

// Maps grid rows to positions in m_lines, in list order. With lines of kinds 0, 2, 0, 1 the result
// for kind 0 is {0, 2}, so row 1 of the first grid is m_lines[2].
QList<int> PlanDialog::linesOfKind(int kind) const
{
    QList<int> out;
    for (int i = 0; i < m_lines.size(); ++i)
        if (m_lines[i].kind == kind) out << i;
    return out;
}

// Redraws all three grids from m_lines. Row r of a grid is entry r of linesOfKind, and the editing
// methods depend on that, so the grids must not be sorted or filtered separately. It has to run
// after each change to m_lines.
void PlanDialog::showLines()
{
    for (int kind = 0; kind < 3; ++kind) {
        QTableWidget* g = m_grids[kind];
        const QList<int> idx = linesOfKind(kind);
        g->setRowCount(int(idx.size()));
        for (int r = 0; r < idx.size(); ++r) {
            const cat::PlanLine& l = m_lines[idx[r]];
            const QStringList cells = {l.targetName, cat::generalNumber(cat::rateText(l.rate)),
                                       l.spendCondition ? l.spend.toString() : QStringLiteral("0.00"), l.requiredItemName};
            for (int c = 0; c < cells.size(); ++c) g->setItem(r, c, new QTableWidgetItem(cells[c]));
        }
    }
}

void PlanDialog::addLine()
{
    const int kind = tabs->currentIndex();
    cat::PlanLine line;
    line.kind = kind;
    bool accepted = false;
    // The dialog writes to the locals `line` and `accepted` by reference, so showModal has to
    // block until it closes. m_lines is passed whole, as the new line is not yet in it.
    auto* d = new PlanLineDialog(m_session, kind, true, line, m_lines, this);
    d->opener = opener;
    connect(d, &QDialog::accepted, this, [&accepted] { accepted = true; });
    showModal(d, opener);
    if (!accepted) return;
    m_lines << line;
    showLines();
    // The line was appended to m_lines, so it is the last of its kind and sits in the last row of
    // its grid.
    m_grids[kind]->selectRow(m_grids[kind]->rowCount() - 1);
}

void PlanDialog::editLine()
{
    const int kind = tabs->currentIndex();
    const QList<int> idx = linesOfKind(kind);
    const int row = m_grids[kind]->currentRow();
    // currentRow is -1 when no row is current, and then there is nothing to edit.
    if (row < 0 || row >= idx.size()) return;
    cat::PlanLine line = m_lines[idx[row]];
    QList<cat::PlanLine> others = m_lines;
    // The line is left out of the list it is checked against; otherwise it would be compared with
    // its own old values.
    others.removeAt(idx[row]);
    bool accepted = false;
    auto* d = new PlanLineDialog(m_session, kind, false, line, others, this);
    d->opener = opener;
    connect(d, &QDialog::accepted, this, [&accepted] { accepted = true; });
    showModal(d, opener);
    if (!accepted) return;
    m_lines[idx[row]] = line;
    showLines();
    m_grids[kind]->selectRow(row);
}

void PlanDialog::removeLine()
{
    const int kind = tabs->currentIndex();
    const QList<int> idx = linesOfKind(kind);
    const int row = m_grids[kind]->currentRow();
    if (row < 0 || row >= idx.size()) return;
    if (!AskOrTell(QStringLiteral("a"), QStringLiteral("删除后将不能恢复，确定删除吗？"))) return;
    // The grid row must be translated through idx: row 1 of a grid may be m_lines[2], and removing
    // by row number would hit a line of another kind.
    m_lines.removeAt(idx[row]);
    showLines();
}

// Collects the fields into one record and hands it over with the rows as loaded. On a refusal the
// dialog stays open with its input, shows the message and focuses the widget whose object name the
// result gives.
void PlanDialog::save()
{
    cat::PlanRecord plan;
    plan.key = m_key;
    plan.name = nameEdit->text();
    plan.rateText = rateEdit->text();
    plan.enabled = stateBox->currentIndex() == 0;
    plan.mealPeriod = m_periodCodes.value(periodBox->currentIndex());
    plan.lines = m_lines;
    const cat::EditResult r = cataloguechanges::saveDiscountPlan(m_session, m_adding, plan, m_loaded);
    if (!r.ok()) {
        tell(r.message);
        if (auto* w = findChild<QWidget*>(r.field)) w->setFocus();
        return;
    }
    acceptSaved(m_key);
}

// ---- Page ------------------------------------------------------------------------

DiscountPlansPage::DiscountPlansPage(SettingsSession& session, QWidget* parent)
    : RecordPage(session,
                 {.caption = QStringLiteral("优惠方案设置"),
                  .columns = {{QStringLiteral("Dzfa_mc"), QStringLiteral("优惠方案")},
                              {QStringLiteral("Dzfa_dzbl"), QStringLiteral("折扣比例"), ColumnFormat::Quantity},
                              {QStringLiteral("Dzfa_zt"), QStringLiteral("启用状态")},
                              {QStringLiteral("Cdxx_mc"), QStringLiteral("适用餐段")}},
                  .keyField = QStringLiteral("Dzfa_bh"),
                  .nameField = QStringLiteral("Dzfa_mc"),
                  .gridName = "cxGrid1"},
                 parent)
{
    // Called from this constructor because virtual calls now reach the overrides below, which they
    // would not do inside the RecordPage constructor.
    ready();
}

ResultRows DiscountPlansPage::readRows()
{
    return discountPlans(m_session.db);
}

RecordDialog* DiscountPlansPage::dialogFor(const QString& key)
{
    // An empty key makes PlanDialog start a new plan.
    auto* d = new PlanDialog(m_session, key, this);
    d->opener = opener;
    return d;
}

QString DiscountPlansPage::deleteRow(const QString& key, const QString& name)
{
    return cataloguechanges::deleteDiscountPlan(m_session, key, name).message;
}

} // namespace lume::settings
