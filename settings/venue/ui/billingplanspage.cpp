// Room billing plans page and its dialogs.
#include "settings/venue/ui/billingplanspage.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "foundation/db/datacontrol.h"
#include "foundation/db/failuremessage.h"
#include "foundation/ui/dialogmessages.h"
#include "foundation/ui/modalwindow.h"
#include "foundation/ui/rowsmodel.h"
#include "foundation/ui/widgetparts.h"
#include "settings/domain/asktell.h"
#include "settings/domain/settingssession.h"
#include "settings/listpages/ui/listpage.h"
#include "settings/venue/ui/venuewidgets.h"

namespace lume::settings {

namespace {

// Builds the page that lists the hourly and whole-day billing plans and sets the midnight-room
// hours, with an editing dialog for each kind of plan. The page loads a plan by its key and hands
// it to a dialog; the dialog fills its widgets from it, then on saving reads them back with plan()
// and passes the result to the save function. The dialog's saved signal brings a key, with which
// the page reloads the matching list. Add, edit and delete serve both lists and choose by the open
// tab. Texts travel as typed; none is parsed here.
QLineEdit* timeEdit(const char* name, const QString& text, QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    // In a Qt mask 9 is a digit that must be there and 0 one that may be left out. The mask fixes
    // the shape, not the range, so 99:99:99 fits, and text() keeps the colons even when no digit
    // is typed.
    e->setInputMask(QStringLiteral("90:00:00;_"));
    e->setText(text);
    return e;
}

// The boxes of a plan's sentences carry the caption their refusals name.
void nameBoxes(QWidget* dialog)
{
    // Looks boxes up by object name, so it has to run after a dialog has created and named them
    // all. A box without a caption keeps its accessible name as it was.
    for (QLineEdit* e : dialog->findChildren<QLineEdit*>())
        if (const QString caption = planFieldCaption(e->objectName()); !caption.isEmpty()) e->setAccessibleName(caption);
}

} // namespace

// ---- Hourly plan dialog ---------------------------------------------------------------

HourlyPlanDialog::HourlyPlanDialog(const SettingsSession& session, EditMode mode, const HourlyPlan& plan, QWidget* parent)
    : EditorDialog(session, mode, parent), m_plan(plan)
{
    // The dialog keeps its own copy of the plan in m_plan, and plan() later starts from that copy.
    // Object names matter here, since nameBoxes finds the captions by them.
    setObjectName(QStringLiteral("Tfzdjf"));
    setWindowTitle(QStringLiteral("钟点计费"));
    auto* root = new QVBoxLayout(this);
    auto* basic = new QGroupBox(QStringLiteral("基本信息"), this);
    auto* bl = new QGridLayout(basic);
    nameEdit = new QLineEdit(plan.name, basic);
    nameEdit->setObjectName(QStringLiteral("emc"));
    capEdit = digitsEdit("efd", plan.cap, basic);
    bl->addWidget(new QLabel(QStringLiteral("方案名称"), basic), 0, 0);
    bl->addWidget(nameEdit, 0, 1);
    bl->addWidget(new QLabel(QStringLiteral("封顶费用"), basic), 1, 0);
    bl->addWidget(capEdit, 1, 1);
    // The hint tells the operator that a cap of 0 means no cap.
    bl->addWidget(new QLabel(QStringLiteral("提示：0元为不封顶"), basic), 1, 2);
    root->addWidget(basic);

    auto* rules = new QGroupBox(QStringLiteral("钟点计费规则"), this);
    auto* rl = new QGridLayout(rules);
    firstMinutesEdit = digitsEdit("efz1", plan.firstMinutes, rules);
    firstAmountEdit = digitsEdit("eje1", plan.firstAmount, rules);
    secondMinutesEdit = digitsEdit("efz2", plan.secondMinutes, rules);
    secondAmountEdit = digitsEdit("eje2", plan.secondAmount, rules);
    unitMinutesEdit = digitsEdit("edw", plan.unitMinutes, rules);
    unitAmountEdit = digitsEdit("ejg", plan.unitAmount, rules);
    basicUnitEdit = digitsEdit("ejbdw", plan.basicUnit, rules);
    // The rule reads as one sentence with boxes in its gaps; each pair is the words before a box
    // and the box itself.
    const QList<QPair<QString, QWidget*>> sentence = {
        {QStringLiteral("点单后"), firstMinutesEdit}, {QStringLiteral("分钟内按"), firstAmountEdit},
        {QStringLiteral("元收取,再过"), secondMinutesEdit}, {QStringLiteral("分钟内按"), secondAmountEdit},
        {QStringLiteral("元收取;之后每"), unitMinutesEdit}, {QStringLiteral("分钟收取"), unitAmountEdit},
        {QStringLiteral("元,基本计费单位为"), basicUnitEdit}};
    int col = 0, row = 0;
    // Four pairs fill the eight columns of a row. The seven pairs take columns 0 to 7 of row 0 and
    // 0 to 5 of row 1, which leaves the closing word for row 1, column 6.
    for (const auto& [label, w] : sentence) {
        rl->addWidget(new QLabel(label, rules), row, col++);
        rl->addWidget(w, row, col++);
        if (col >= 8) col = 0, ++row;
    }
    rl->addWidget(new QLabel(QStringLiteral("分钟"), rules), row, col);
    ++row;
    // The two radio buttons share one parent, so Qt lets just one of them be checked, and plan()
    // needs to read only this one.
    shortAsHour = new QRadioButton(QStringLiteral("不足60分钟的按60分钟计算"), rules);
    shortAsHour->setObjectName(QStringLiteral("rbzjf1"));
    shortByUnit = new QRadioButton(QStringLiteral("不足60分钟的按基本计费单位计费"), rules);
    shortByUnit->setObjectName(QStringLiteral("rbzjf2"));
    (plan.shortAsHour ? shortAsHour : shortByUnit)->setChecked(true);
    // The row is raised here once more, from 2 to 3, so grid row 2 stays empty between the
    // sentence and the choice. Both buttons then share row 3, four columns each.
    rl->addWidget(shortAsHour, ++row, 0, 1, 4);
    rl->addWidget(shortByUnit, row, 4, 1, 4);
    cyclicBox = new QCheckBox(QStringLiteral("消费时间超过"), rules);
    cyclicBox->setObjectName(QStringLiteral("check_xhjf"));
    cyclicBox->setChecked(plan.cyclic);
    cycleMinutesEdit = digitsEdit("exhfz", plan.cycleMinutes, rules);
    cycleCapEdit = digitsEdit("efdje", plan.cycleCap, rules);
    rl->addWidget(cyclicBox, ++row, 0);
    rl->addWidget(cycleMinutesEdit, row, 1);
    // Spans columns 2 to 5, so that the cap's box lands in column 6 and its unit in column 7,
    // within the same eight columns as the sentence above.
    rl->addWidget(new QLabel(QStringLiteral("分钟,按以上计费规则循环计费,单次循环封顶金额为"), rules), row, 2, 1, 4);
    rl->addWidget(cycleCapEdit, row, 6);
    rl->addWidget(new QLabel(QStringLiteral("元"), rules), row, 7);
    root->addWidget(rules);

    auto* conv = new QGroupBox(this);
    auto* cl = new QGridLayout(conv);
    toWholeDayBox = new QCheckBox(QStringLiteral("启用钟点转全天计费"), conv);
    toWholeDayBox->setObjectName(QStringLiteral("check_zdzqt"));
    toWholeDayBox->setChecked(plan.toWholeDay);
    // The hint below tells the operator that 0 minutes or 00:00:00 leaves that condition out, and
    // that both conditions may be used together.
    toWholeDayMinutesEdit = digitsEdit("ezdfz", plan.toWholeDayMinutes, conv);
    toWholeDayTimeEdit = timeEdit("ezdsj", plan.toWholeDayTime, conv);
    cl->addWidget(toWholeDayBox, 0, 0, 1, 3);
    cl->addWidget(new QLabel(QStringLiteral("1.钟点房超过"), conv), 1, 0);
    cl->addWidget(toWholeDayMinutesEdit, 1, 1);
    cl->addWidget(new QLabel(QStringLiteral("分钟自动变为全天房"), conv), 1, 2);
    cl->addWidget(new QLabel(QStringLiteral("2.钟点房超过当天"), conv), 2, 0);
    cl->addWidget(toWholeDayTimeEdit, 2, 1);
    cl->addWidget(new QLabel(QStringLiteral("自动变为全天房"), conv), 2, 2);
    cl->addWidget(new QLabel(QStringLiteral("提示：0分钟则视为不自动变为全天房,00:00:00也视为不自动转全天房,两个条件可是同时启用！"),
                             conv), 3, 0, 1, 3);
    root->addWidget(conv);
    addOkCancel(root, "Button1", QStringLiteral("保存[F9]"));
    // Connected after setChecked above, so filling the dialog from a stored plan does not move the
    // focus. The window test likewise leaves the focus alone when the box changes while the dialog
    // is not the active window.
    connect(cyclicBox, &QCheckBox::toggled, this, [this](bool on) {
        if (on && isActiveWindow()) cycleMinutesEdit->setFocus();
    });
    connect(toWholeDayBox, &QCheckBox::toggled, this, [this](bool on) {
        if (on && isActiveWindow()) toWholeDayMinutesEdit->setFocus();
    });
    // The boxes of the cycle rule are not in this list; they get a chain of their own below.
    watchKeys({nameEdit, capEdit, firstMinutesEdit, firstAmountEdit, secondMinutesEdit, secondAmountEdit, unitMinutesEdit,
               unitAmountEdit, basicUnitEdit, okButton});
    nameBoxes(this);
    (new EnterMovesOn(this))->chain({cycleMinutesEdit, cycleCapEdit});
}

// Starts from the plan the dialog was opened with, so that whatever has no widget, above all the
// key, survives; without it an edit could not tell which stored plan it changes. The rest is
// overwritten from the widgets, numbers still as text.
HourlyPlan HourlyPlanDialog::plan() const
{
    HourlyPlan p = m_plan;
    p.name = nameEdit->text();
    p.cap = capEdit->text();
    p.firstMinutes = firstMinutesEdit->text();
    p.firstAmount = firstAmountEdit->text();
    p.secondMinutes = secondMinutesEdit->text();
    p.secondAmount = secondAmountEdit->text();
    p.unitMinutes = unitMinutesEdit->text();
    p.unitAmount = unitAmountEdit->text();
    p.basicUnit = basicUnitEdit->text();
    p.shortAsHour = shortAsHour->isChecked();
    p.cyclic = cyclicBox->isChecked();
    p.cycleMinutes = cycleMinutesEdit->text();
    p.cycleCap = cycleCapEdit->text();
    p.toWholeDay = toWholeDayBox->isChecked();
    p.toWholeDayMinutes = toWholeDayMinutesEdit->text();
    p.toWholeDayTime = toWholeDayTimeEdit->text();
    return p;
}

// Collects the plan afresh at each attempt, so a save after a refusal takes the corrected texts.
// The mode decides between adding and changing.
void HourlyPlanDialog::save()
{
    endSave(this, saveHourlyPlan(m_session, m_mode, plan()));
}

// ---- Whole-day plan dialog -------------------------------------------------------------

WholeDayPlanDialog::WholeDayPlanDialog(const SettingsSession& session, EditMode mode, const WholeDayPlan& plan, QWidget* parent)
    : EditorDialog(session, mode, parent), m_plan(plan)
{
    // Works like the hourly dialog: widgets are filled from the given plan, while m_plan keeps the
    // copy that plan() builds on.
    setObjectName(QStringLiteral("Tfqtjf"));
    setWindowTitle(QStringLiteral("全天计费"));
    auto* root = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    nameEdit = new QLineEdit(plan.name, this);
    nameEdit->setObjectName(QStringLiteral("emc"));
    top->addWidget(new QLabel(QStringLiteral("计费方式"), this));
    top->addWidget(nameEdit);
    root->addLayout(top);
    auto* rules = new QGroupBox(QStringLiteral("计费规则"), this);
    auto* rl = new QGridLayout(rules);
    newDayEdit = timeEdit("esj1", plan.newDayAfter, rules);
    halfDayEdit = timeEdit("esj2", plan.halfDayAfter, rules);
    fullDayEdit = timeEdit("esj4", plan.fullDayAfter, rules);
    graceEdit = digitsEdit("efz5", plan.graceMinutes, rules);
    partDayBox = new QCheckBox(QStringLiteral("不足一天的部分按一天收费"), rules);
    partDayBox->setObjectName(QStringLiteral("check_day"));
    partDayBox->setChecked(plan.partDayAsDay);
    // Each line is the words before a box, the box, and the words after it, laid in columns 0 to
    // 2.
    const QList<std::tuple<QString, QWidget*, QString>> lines = {
        {QStringLiteral("进店时间在"), newDayEdit, QStringLiteral("点之后的，按新的一天计费")},
        {QStringLiteral("离店时间在"), halfDayEdit, QStringLiteral("点之后的，追加半天")},
        {QStringLiteral("离店时间在"), fullDayEdit, QStringLiteral("点之后的，追加一天费用")},
        {QStringLiteral("离店时间可以宽限"), graceEdit, QStringLiteral("分钟")}};
    int row = 0;
    for (const auto& [before, w, after] : lines) {
        rl->addWidget(new QLabel(before, rules), row, 0);
        rl->addWidget(w, row, 1);
        rl->addWidget(new QLabel(after, rules), row, 2);
        ++row;
    }
    // After the four lines row is 4, so the check box comes just below them, across all three
    // columns.
    rl->addWidget(partDayBox, row, 0, 1, 3);
    root->addWidget(rules);
    addOkCancel(root, "Button1", QStringLiteral("确定[F9]"));
    watchKeys({nameEdit, newDayEdit, halfDayEdit, fullDayEdit, graceEdit, partDayBox, okButton});
    nameBoxes(this);
    nameEdit->setFocus();
}

// As with the hourly plan, the copy of the original carries the key through and the widgets
// replace the rest.
WholeDayPlan WholeDayPlanDialog::plan() const
{
    WholeDayPlan p = m_plan;
    p.name = nameEdit->text();
    p.newDayAfter = newDayEdit->text();
    p.halfDayAfter = halfDayEdit->text();
    p.fullDayAfter = fullDayEdit->text();
    p.graceMinutes = graceEdit->text();
    p.partDayAsDay = partDayBox->isChecked();
    return p;
}

void WholeDayPlanDialog::save()
{
    endSave(this, saveWholeDayPlan(m_session, m_mode, plan()));
}

// ---- The page ------------------------------------------------------------------------------

BillingPlansPage::BillingPlansPage(SettingsSession& session, QWidget* parent) : QWidget(parent), m_session(session)
{
    // Order matters in this constructor: the models come before their grids, the grids before the
    // tabs that take them in, and the first reload after all of these, because it fills model,
    // grid and count together.
    setObjectName(QStringLiteral("Tfjffs"));
    setWindowTitle(QStringLiteral("计费方式"));
    auto* root = new QVBoxLayout(this);
    const PageButtons buttons = addPageButtons(this, root, {"Button1", "Button2", "Button3"});
    buttons.into(addButton, editButton, deleteButton);
    tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("PageControl1"));
    root->addWidget(tabs, 1);

    // The key jsfa_bh is not among the shown columns, yet the page asks this model for it whenever
    // it edits, deletes or selects a plan.
    m_hourly = new RowsModel({{QStringLiteral("jsfa_mc"), QStringLiteral("计费方式名称")},
                              {QStringLiteral("Jsfa_dw"), QStringLiteral("计价单位")},
                              {QStringLiteral("Jsfa_jg"), QStringLiteral("单位价格")},
                              {QStringLiteral("Jsfa_bzjf"), QStringLiteral("不足一个计费单位的，按一个计费单位")}},
                             this);
    m_wholeDay = new RowsModel({{QStringLiteral("qtjf_mc"), QStringLiteral("计费方式名称")},
                                {QStringLiteral("qtjf_bz"), QStringLiteral("计费方式")},
                                {QStringLiteral("qtjf_fz5"), QStringLiteral("离店宽限时间")},
                                {QStringLiteral("qtjf_dayhalf"), QStringLiteral("不足一天按一天计费")}},
                               this);
    // Grid and count are created with the page as parent and move to the new tab here. The lambda
    // captures by reference, which is fine as it is called only within this constructor.
    auto tab = [&](const QString& caption, const char* name, QTableView* grid, QLabel* count) {
        auto* page = new QWidget(tabs);
        page->setObjectName(QLatin1String(name));
        auto* l = new QVBoxLayout(page);
        grid->setParent(page);
        count->setParent(page);
        l->addWidget(grid, 1);
        l->addWidget(count);
        tabs->addTab(page, caption);
    };
    hourlyGrid = listGrid(this, m_hourly, "DBGrid1");
    wholeDayGrid = listGrid(this, m_wholeDay, "DBGrid2");
    hourlyCount = namedLabel("lblHourlyCount", this);
    wholeDayCount = namedLabel("lblWholeDayCount", this);
    // The hourly tab has to be added first: hourlyTab() knows it by index 0.
    tab(QStringLiteral("钟点计费"), "TabSheet1", hourlyGrid, hourlyCount);
    tab(QStringLiteral("全天计费"), "TabSheet2", wholeDayGrid, wholeDayCount);

    auto* midnight = new QWidget(tabs);
    midnight->setObjectName(QStringLiteral("TabSheet3"));
    auto* ml = new QGridLayout(midnight);
    MidnightWindow window;
    // A failed read is shown to the operator but does not stop the page from being built; the two
    // time boxes then show what a fresh MidnightWindow holds, and the plan lists are still loaded.
    try {
        window = midnightWindow(session.db);
    } catch (const DbError& e) {
        showFailure(e, kReadFailed);
    }
    midnightFrom = timeEdit("esd1", window.from, midnight);
    midnightTo = timeEdit("esd2", window.to, midnight);
    midnightSave = namedButton("Button4", QStringLiteral("保存"), midnight);
    ml->addWidget(new QLabel(QStringLiteral("午夜房时段"), midnight), 0, 0);
    ml->addWidget(midnightFrom, 0, 1);
    ml->addWidget(midnightTo, 0, 2);
    ml->addWidget(midnightSave, 0, 3);
    ml->addWidget(new QLabel(QStringLiteral("午夜房是指在以上时段入住并离店的客人按预先设置的午夜房价格收费！"), midnight), 1, 0, 1, 4);
    ml->setRowStretch(2, 1);
    tabs->addTab(midnight, QStringLiteral("午夜房"));

    connect(addButton, &QPushButton::clicked, this, &BillingPlansPage::addPlan);
    connect(editButton, &QPushButton::clicked, this, &BillingPlansPage::editPlan);
    connect(deleteButton, &QPushButton::clicked, this, &BillingPlansPage::deletePlan);
    // A double click edits the plan just as the button does; editPlan finds the row by the open
    // tab, not by the signal's index.
    connect(hourlyGrid, &QTableView::doubleClicked, this, &BillingPlansPage::editPlan);
    connect(wholeDayGrid, &QTableView::doubleClicked, this, &BillingPlansPage::editPlan);
    connect(midnightSave, &QPushButton::clicked, this, &BillingPlansPage::saveMidnight);
    watchPageKeys(this, buttons);
    reloadHourly();
    reloadWholeDay();
}

// Decides for add, edit and delete which kind of plan they act on, so moving the hourly tab from
// the first place would turn them to the wrong list.
bool BillingPlansPage::hourlyTab() const
{
    // The whole-day plans answer on the midnight tab too.
    return tabs->currentIndex() == 0;
}

namespace {

// Shared by both lists: select is the key whose row is wanted, looked for in field, and empty when
// no row is asked for. The read is handed on as a function, so it is showRows that deals with
// running it.
void loadInto(RowsModel* model, QTableView* grid, QLabel* count, const QString& field, const QString& select,
              const std::function<ResultRows()>& read)
{
    showRows(model, grid, read, field, select);
    // Counted from the model after showRows, so the figure agrees with what the grid shows.
    count->setText(QStringLiteral("记录数:%1").arg(model->rowCount()));
}

} // namespace

// Called with a key after a save, to come back to that plan, and without one at the start, after a
// delete or when a plan turns out to be gone.
void BillingPlansPage::reloadHourly(const QString& select)
{
    loadInto(m_hourly, hourlyGrid, hourlyCount, QStringLiteral("jsfa_bh"), select,
             [this] { return hourlyPlanRows(m_session.db); });
}

void BillingPlansPage::reloadWholeDay(const QString& select)
{
    loadInto(m_wholeDay, wholeDayGrid, wholeDayCount, QStringLiteral("qtjf_bh"), select,
             [this] { return wholeDayPlanRows(m_session.db); });
}

QString BillingPlansPage::current(QTableView* grid, RowsModel* model, const QString& field) const
{
    return currentText(grid, model, field);
}

// Opens an empty plan in the dialog for the current tab. The list is reloaded from the dialog's
// saved signal, whose key leads back to the plan just added.
void BillingPlansPage::addPlan()
{
    if (hourlyTab()) {
        auto* d = new HourlyPlanDialog(m_session, EditMode::Add, {}, this);
        connect(d, &HourlyPlanDialog::saved, this, [this](const QString& k) { reloadHourly(k); });
        showModal(d, opener);
        return;
    }
    auto* d = new WholeDayPlanDialog(m_session, EditMode::Add, {}, this);
    connect(d, &WholeDayPlanDialog::saved, this, [this](const QString& k) { reloadWholeDay(k); });
    showModal(d, opener);
}

// Loads the plan from the database by its key instead of taking it from the grid, which shows only
// some columns and may be out of date.
void BillingPlansPage::editPlan()
{
    try {
        if (hourlyTab()) {
            const QString key = current(hourlyGrid, m_hourly, QStringLiteral("jsfa_bh"));
            // An empty key means there is no plan to act on, as in an empty list, so the button
            // does nothing.
            if (key.isEmpty()) return;
            const HourlyPlan p = loadHourlyPlan(m_session.db, key);
            // An empty key in the loaded plan means that it is no longer stored, so the list is
            // refreshed and no dialog opens.
            if (p.key.isEmpty()) return reloadHourly();
            auto* d = new HourlyPlanDialog(m_session, EditMode::Edit, p, this);
            connect(d, &HourlyPlanDialog::saved, this, [this](const QString& k) { reloadHourly(k); });
            showModal(d, opener);
            return;
        }
        const QString key = current(wholeDayGrid, m_wholeDay, QStringLiteral("qtjf_bh"));
        if (key.isEmpty()) return;
        // Same path as for an hourly plan, including the refresh when the plan is gone. On the
        // midnight tab this acts on the row current in the whole-day grid.
        const WholeDayPlan p = loadWholeDayPlan(m_session.db, key);
        if (p.key.isEmpty()) return reloadWholeDay();
        auto* d = new WholeDayPlanDialog(m_session, EditMode::Edit, p, this);
        connect(d, &WholeDayPlanDialog::saved, this, [this](const QString& k) { reloadWholeDay(k); });
        showModal(d, opener);
    } catch (const DbError& e) {
        showFailure(e, kReadFailed);
    }
}

// The key is taken before the question is asked, so the answer applies to the plan that was
// current at the click.
void BillingPlansPage::deletePlan()
{
    if (hourlyTab()) {
        const QString key = current(hourlyGrid, m_hourly, QStringLiteral("jsfa_bh"));
        if (key.isEmpty()) return;
        if (!AskOrTell(QStringLiteral("a"), QStringLiteral("确定要删除此计费方式吗？"))) return;
        const EditOutcome r = deleteHourlyPlan(m_session, key, current(hourlyGrid, m_hourly, QStringLiteral("jsfa_mc")));
        // The list is read again after a refusal too, since the refusal may come from a change
        // made elsewhere that the grid does not show yet.
        if (!r.ok()) AskOrTell(QStringLiteral("b"), r.message);
        reloadHourly();
        return;
    }
    const QString key = current(wholeDayGrid, m_wholeDay, QStringLiteral("qtjf_bh"));
    if (key.isEmpty()) return;
    if (!AskOrTell(QStringLiteral("a"), QStringLiteral("删除后将不能恢复，确定删除吗？"))) return;
    // The key decides what is deleted; the name is passed along as the grid shows it.
    const EditOutcome r = deleteWholeDayPlan(m_session, key, current(wholeDayGrid, m_wholeDay, QStringLiteral("qtjf_mc")));
    if (!r.ok()) AskOrTell(QStringLiteral("b"), r.message);
    reloadWholeDay();
}

// The midnight hours are a single setting, not a list, so they have their own button and no
// dialog. After a refusal the boxes keep what was typed, ready to be corrected, and the success
// message is not reached.
void BillingPlansPage::saveMidnight()
{
    const EditOutcome r = saveMidnightWindow(m_session, {midnightFrom->text(), midnightTo->text()});
    if (!r.ok()) {
        tellRefusal(this, r);
        return;
    }
    AskOrTell(QStringLiteral("b"), QStringLiteral("保存成功！"));
}

} // namespace lume::settings
