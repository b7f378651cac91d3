// Departments and staff pages with their dialogs.
#include "settings/staff/ui/staffpages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "foundation/base/clock.h"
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

// Keeps departments, staff types and staff members through one page class and three dialogs.
// StaffPage comes in two forms: with departments alone, or with three tabs; activeList() tells the
// add, edit and delete actions which list they work on. Editing builds a dialog first and then
// fills its fields, and the dialog's save() sends them to the matching save function. An accepted
// dialog makes the page read its lists again. The staff dialog can open the other two to add a
// missing type or department, after which it refills its own list.
QLineEdit* lineEdit(const char* name, QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    return e;
}

} // namespace

// The fields start out empty in both modes; when editing, StaffPage::editRow() sets their texts
// after construction.
DepartmentDialog::DepartmentDialog(const SettingsSession& session, EditMode mode, QWidget* parent)
    : EditorDialog(session, mode, parent)
{
    setObjectName(QStringLiteral("Tfzjbm"));
    setWindowTitle(mode == EditMode::Add ? QStringLiteral("增加部门") : QStringLiteral("修改部门"));
    auto* root = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("部门信息"), this);
    auto* g = new QGridLayout(group);
    codeEdit = lineEdit("ebm", group);
    nameEdit = lineEdit("emc", group);
    descriptionEdit = lineEdit("ememo", group);
    g->addWidget(new QLabel(QStringLiteral("部门编码"), group), 0, 0);
    g->addWidget(codeEdit, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("部门名称"), group), 1, 0);
    g->addWidget(nameEdit, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("部门说明"), group), 2, 0);
    g->addWidget(descriptionEdit, 2, 1);
    root->addWidget(group);
    addOkCancel(root, "butbc", QStringLiteral("确定 [F9]"), "butqx");
    // The code is what names the department to saveDepartment(), which gets no separate old code,
    // so it can be typed when adding but not when editing.
    codeEdit->setEnabled(mode == EditMode::Add);
    watchKeys({codeEdit, nameEdit, descriptionEdit, okButton});
}

void DepartmentDialog::save()
{
    endSave(this, saveDepartment(m_session, m_mode, codeEdit->text(), nameEdit->text(), descriptionEdit->text()));
}

// The type's key is kept in m_key because no field shows it. It is empty when adding; when
// editing, the page passes the key and then sets the name and remark itself.
StaffTypeDialog::StaffTypeDialog(const SettingsSession& session, EditMode mode, const QString& key, QWidget* parent)
    : EditorDialog(session, mode, parent), m_key(key)
{
    setObjectName(QStringLiteral("Tfyglb"));
    setWindowTitle(QStringLiteral("员工类型"));
    auto* root = new QVBoxLayout(this);
    auto* g = new QGridLayout;
    nameEdit = lineEdit("emc", this);
    remarkEdit = new QPlainTextEdit(this);
    remarkEdit->setObjectName(QStringLiteral("ememo"));
    g->addWidget(new QLabel(QStringLiteral("员工类别"), this), 0, 0);
    g->addWidget(nameEdit, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("备注信息"), this), 1, 0);
    g->addWidget(remarkEdit, 1, 1);
    root->addLayout(g);
    addOkCancel(root, "butbc", QStringLiteral("确定 [F9]"), "butqx");
    watchKeys({nameEdit, remarkEdit, okButton});
}

// Sends m_key with the texts, so an edited type can change its name and still be found.
void StaffTypeDialog::save()
{
    endSave(this, saveStaffType(m_session, m_mode, m_key, nameEdit->text(), remarkEdit->toPlainText()));
}

// Leaves the fields at their starting values in both modes. For an edit the caller has to call
// fill() before showing the dialog, or save() would send those starting values.
StaffDialog::StaffDialog(const SettingsSession& session, EditMode mode, QWidget* parent)
    : EditorDialog(session, mode, parent)
{
    setObjectName(QStringLiteral("Tfzjyg"));
    setWindowTitle(QStringLiteral("员工信息"));
    auto* root = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("员工资料"), this);
    auto* g = new QGridLayout(group);
    numberEdit = lineEdit("ebh", group);
    nameEdit = lineEdit("exm", group);
    typeList = codeList("elx", group);
    departmentList = codeList("ebm", group);
    addTypeButton = namedButton("btnAddType", QStringLiteral("+"), group);
    addDepartmentButton = namedButton("btnAddDepartment", QStringLiteral("+"), group);
    stateList = codeList("ezt", group);
    // The shown text and the code are the same word, so choosing 停用 makes member() return "停用" as
    // the state, the very value StaffMember describes. The sex list below is built the same way.
    fillCodeList(stateList, {{QStringLiteral("正常"), QStringLiteral("正常")}, {QStringLiteral("停用"), QStringLiteral("停用")}});
    positionEdit = lineEdit("ezw", group);
    sexList = codeList("exb", group);
    fillCodeList(sexList, {{QStringLiteral("男"), QStringLiteral("男")}, {QStringLiteral("女"), QStringLiteral("女")}});
    birthdayEdit = new QDateEdit(Clock::today(), group);
    birthdayEdit->setObjectName(QStringLiteral("esr"));
    birthdayEdit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    phoneEdit = lineEdit("edh", group);
    idEdit = lineEdit("esfz", group);
    addressEdit = lineEdit("edz", group);
    remarkEdit = lineEdit("esm", group);
    int row = 0;
    // Captures `row` by reference and moves it on, so the order of the calls is the order on
    // screen. The number goes to row 0, the name to row 1 and the type to row 2, with its "+"
    // button in column 2; lines without a button leave that column empty.
    auto line = [&](const QString& label, QWidget* w, QWidget* plus = nullptr) {
        g->addWidget(new QLabel(label, group), row, 0);
        g->addWidget(w, row, 1);
        if (plus) g->addWidget(plus, row, 2);
        ++row;
    };
    line(QStringLiteral("员工工号"), numberEdit);
    line(QStringLiteral("员工姓名"), nameEdit);
    line(QStringLiteral("员工类型"), typeList, addTypeButton);
    line(QStringLiteral("所属部门"), departmentList, addDepartmentButton);
    line(QStringLiteral("当前状态"), stateList);
    line(QStringLiteral("员工职务"), positionEdit);
    line(QStringLiteral("员工性别"), sexList);
    line(QStringLiteral("员工生日"), birthdayEdit);
    line(QStringLiteral("联系电话"), phoneEdit);
    line(QStringLiteral("身份证号"), idEdit);
    line(QStringLiteral("联系地址"), addressEdit);
    line(QStringLiteral("备注"), remarkEdit);
    root->addWidget(group);
    auto* scope = new QGroupBox(QStringLiteral("适用范围"), this);
    auto* sl = new QHBoxLayout(scope);
    allBox = new QCheckBox(QStringLiteral("所有模块"), scope);
    allBox->setObjectName(QStringLiteral("check_all"));
    // Hidden but still in use: fill() stores the member's flag in it and member() reads it back,
    // so an edit keeps a value the operator cannot see. For a new member it stays unticked.
    allBox->hide();
    diningBox = new QCheckBox(QStringLiteral("餐饮模块"), scope);
    diningBox->setObjectName(QStringLiteral("check_cy"));
    roomsBox = new QCheckBox(QStringLiteral("客房模块"), scope);
    roomsBox->setObjectName(QStringLiteral("check_kf"));
    recreationBox = new QCheckBox(QStringLiteral("康乐模块"), scope);
    recreationBox->setObjectName(QStringLiteral("check_xy"));
    // The three visible modules start ticked, in line with the defaults of StaffMember; fill()
    // replaces the ticks when a member is edited. The hidden box is left out of this loop and of
    // the layout.
    for (QCheckBox* b : {diningBox, roomsBox, recreationBox}) {
        b->setChecked(true);
        sl->addWidget(b);
    }
    root->addWidget(scope);
    addOkCancel(root, "butbc", QStringLiteral("确定 [F9]"), "butqx");
    // The number identifies the member to saveStaffMember(), which gets no separate old number, so
    // it is open for typing when adding only.
    numberEdit->setEnabled(mode == EditMode::Add);
    // Filled within the constructor so that fill(), called right after it, finds the entries for
    // the member's type and department.
    fillTypes();
    fillDepartments();
    connect(addTypeButton, &QPushButton::clicked, this, &StaffDialog::addType);
    connect(addDepartmentButton, &QPushButton::clicked, this, &StaffDialog::addDepartment);
    watchKeys({numberEdit, nameEdit, typeList, departmentList, stateList, positionEdit, sexList, birthdayEdit,
               phoneEdit, idEdit, addressEdit, remarkEdit, okButton});
}

// Run by the constructor and again by addType(), since a type added from this dialog is not in the
// entries read earlier.
void StaffDialog::fillTypes()
{
    fillCodeList(typeList, choicesOr(m_db, QStringLiteral("select yglb_mc,yglb_bh from yglb order by yglb_bh")));
}

void StaffDialog::fillDepartments()
{
    fillCodeList(departmentList, choicesOr(m_db, QStringLiteral("select bm_mc,bm_bh from bm order by bm_bh")));
}

// Writes a loaded member into the widgets; member() is its counterpart, so a field added to one
// has to be added to the other or an edit would lose it. The number is set although its field is
// locked, because save() reads it from there.
void StaffDialog::fill(const StaffMember& m)
{
    numberEdit->setText(m.number);
    nameEdit->setText(m.name);
    chooseCode(typeList, m.type);
    chooseCode(departmentList, m.department);
    chooseCode(stateList, m.state);
    positionEdit->setText(m.position);
    chooseCode(sexList, m.sex);
    // A member without a valid birthday leaves the field at the date the constructor gave it.
    if (m.birthday.isValid()) birthdayEdit->setDate(m.birthday);
    phoneEdit->setText(m.phone);
    idEdit->setText(m.idNumber);
    addressEdit->setText(m.address);
    remarkEdit->setText(m.remark);
    allBox->setChecked(m.allDepartments);
    diningBox->setChecked(m.dining);
    roomsBox->setChecked(m.rooms);
    recreationBox->setChecked(m.recreation);
}

// Reads the present state of the widgets, including the locked number and the hidden box. Texts
// are taken as typed, with no trimming or checks.
StaffMember StaffDialog::member() const
{
    StaffMember m;
    m.number = numberEdit->text();
    m.name = nameEdit->text();
    m.type = chosenCode(typeList);
    m.department = chosenCode(departmentList);
    m.state = chosenCode(stateList);
    m.position = positionEdit->text();
    // Uses the shown text where the state uses chosenCode(); both give the stored word, as each
    // entry of these lists has the same text and code.
    m.sex = sexList->currentText();
    m.birthday = birthdayEdit->date();
    m.phone = phoneEdit->text();
    m.idNumber = idEdit->text();
    m.address = addressEdit->text();
    m.remark = remarkEdit->text();
    m.allDepartments = allBox->isChecked();
    m.dining = diningBox->isChecked();
    m.rooms = roomsBox->isChecked();
    m.recreation = recreationBox->isChecked();
    return m;
}

// Checks nothing itself: the collected values go to saveStaffMember(), and its outcome goes to
// endSave() together with the dialog.
void StaffDialog::save()
{
    endSave(this, saveStaffMember(m_session, m_mode, member()));
}

// Refilling comes before choosing, because the list must contain the new type before it can be
// selected. The type dialog is opened through the same `opener` as this one.
void StaffDialog::addType()
{
    const QString made = showAdding(new StaffTypeDialog(m_session, EditMode::Add, {}, this), opener);
    fillTypes();
    chooseMadeOrFirst(typeList, made);
}

// Works like addType(), but on the departments. The new department is stored by its own dialog, so
// it remains even if the staff dialog is then cancelled.
void StaffDialog::addDepartment()
{
    const QString made = showAdding(new DepartmentDialog(m_session, EditMode::Add, this), opener);
    fillDepartments();
    chooseMadeOrFirst(departmentList, made);
}

// ---- The pages -------------------------------------------------------------------------

StaffPage::StaffPage(SettingsSession& session, bool departmentsOnly, QWidget* parent)
    : QWidget(parent), m_session(session), m_departmentsOnly(departmentsOnly)
{
    // These strings equal kDepartmentsPage and kStaffPage in staff.h, the names of the pages whose
    // rights guard the changes; keep them in step.
    setObjectName(departmentsOnly ? QStringLiteral("Tfbmsz") : QStringLiteral("Tfyggl"));
    setWindowTitle(departmentsOnly ? QStringLiteral("部门设置") : QStringLiteral("员工管理"));
    auto* root = new QVBoxLayout(this);
    const PageButtons buttons = addPageButtons(this, root, {"Button1", "Button2", "Button3"},
                                               departmentsOnly ? QStringLiteral("增加 [F5]") : QStringLiteral("添加 [F5]"));
    buttons.into(addButton, editButton, deleteButton);
    // Made in both forms of the page. The staff and type models, their grids and the tabs are made
    // in the else branch alone, so other methods must test m_departmentsOnly before using them.
    m_departments = new RowsModel({{QStringLiteral("bm_bh"), QStringLiteral("部门编码")},
                                   {QStringLiteral("bm_mc"), QStringLiteral("部门名称")},
                                   {QStringLiteral("bm_sm"), QStringLiteral("部门说明")}},
                                  this);
    departmentGrid = listGrid(this, m_departments, "DBGrid3");
    if (departmentsOnly) {
        root->addWidget(departmentGrid, 1);
    } else {
        m_staff = new RowsModel({{QStringLiteral("Yglb_mc"), QStringLiteral("员工类别")},
                                 {QStringLiteral("ygxx_bh"), QStringLiteral("员工工号")},
                                 {QStringLiteral("Ygxx_xm"), QStringLiteral("员工姓名")},
                                 {QStringLiteral("ygxx_tel"), QStringLiteral("联系电话")},
                                 {QStringLiteral("ygxx_sr"), QStringLiteral("员工生日")},
                                 {QStringLiteral("ygxx_xb"), QStringLiteral("员工性别")},
                                 {QStringLiteral("ygxx_sfz"), QStringLiteral("身份证号")},
                                 {QStringLiteral("bm_mc"), QStringLiteral("所属部门")},
                                 {QStringLiteral("ygxx_zt"), QStringLiteral("当前状态")},
                                 {QStringLiteral("ygxx_zw"), QStringLiteral("员工职务")},
                                 {QStringLiteral("ygxx_dz"), QStringLiteral("联系地址")},
                                 {QStringLiteral("ygxx_all"), QStringLiteral("适用于所有")},
                                 {QStringLiteral("ygxx_cy"), QStringLiteral("适用于餐饮")},
                                 {QStringLiteral("ygxx_kf"), QStringLiteral("适用于客户")},
                                 {QStringLiteral("ygxx_xy"), QStringLiteral("适用于洗浴")},
                                 {QStringLiteral("ygxx_bz"), QStringLiteral("备注")}},
                                this);
        // The key yglb_bh has no column here, yet reload(), editRow() and deleteRow() ask the
        // current row for it, so staffTypeRows() has to deliver it beside the shown fields.
        m_types = new RowsModel({{QStringLiteral("yglb_mc"), QStringLiteral("员工类别")},
                                 {QStringLiteral("yglb_bz"), QStringLiteral("备注信息")}},
                                this);
        staffGrid = listGrid(this, m_staff, "DBGrid1");
        typeGrid = listGrid(this, m_types, "DBGrid2");
        tabs = new QTabWidget(this);
        tabs->setObjectName(QStringLiteral("PageControl1"));
        // The order of the tabs is fixed by activeList(), which reads index 0 as staff, 1 as types
        // and the rest as departments. Moving a tab without changing it would send edits and
        // deletes to the wrong list.
        tabs->addTab(staffGrid, QStringLiteral("员工信息"));
        tabs->addTab(typeGrid, QStringLiteral("员工类型"));
        tabs->addTab(departmentGrid, QStringLiteral("行政部门"));
        root->addWidget(tabs, 1);
        // Connected after the tabs are added, since adding the first tab already changes the
        // current index and would start a read. The constructor thus reads the lists once, at its
        // end, and each later tab change reads all three again.
        connect(tabs, &QTabWidget::currentChanged, this, [this] { reload(); });
        connect(staffGrid, &QTableView::doubleClicked, this, &StaffPage::editRow);
        connect(typeGrid, &QTableView::doubleClicked, this, &StaffPage::editRow);
    }
    // editRow() takes the list from activeList() and the row from the grid's current one, so a
    // double click and the edit button lead to the same code.
    connect(departmentGrid, &QTableView::doubleClicked, this, &StaffPage::editRow);
    connect(addButton, &QPushButton::clicked, this, &StaffPage::addRow);
    connect(editButton, &QPushButton::clicked, this, &StaffPage::editRow);
    connect(deleteButton, &QPushButton::clicked, this, &StaffPage::deleteRow);
    watchPageKeys(this, buttons);
    reload();
}

StaffPage::List StaffPage::activeList() const
{
    // Has to come before the switch, because this form of the page creates no tabs.
    if (m_departmentsOnly) return List::Departments;
    switch (tabs->currentIndex()) {
    case 0: return List::Staff;
    case 1: return List::Types;
    default: return List::Departments;
    }
}

namespace {

// Does nothing when the model is null. `select` is the key of the row to return to, looked up in
// `field`; the caller works it out before the call, while the old rows are still in the model.
void loadRows(RowsModel* model, QTableView* grid, const QString& field, const QString& select,
              const std::function<ResultRows()>& read)
{
    if (model) showRows(model, grid, read, field, select);
}

} // namespace

// Reads the lists again and keeps the operator's place. Each key is taken from the current row as
// an argument, so it is known before showRows() replaces the rows: with department 1001 current,
// "1001" is passed as the row to select.
void StaffPage::reload()
{
    loadRows(m_departments, departmentGrid, QStringLiteral("bm_bh"), current(departmentGrid, m_departments, "bm_bh"),
             [this] { return departmentRows(m_session.db); });
    // The departments-only form has no types or staff to show, so their queries are not run.
    if (m_departmentsOnly) return;
    loadRows(m_types, typeGrid, QStringLiteral("yglb_bh"), current(typeGrid, m_types, "yglb_bh"),
             [this] { return staffTypeRows(m_session.db); });
    loadRows(m_staff, staffGrid, QStringLiteral("ygxx_bh"), current(staffGrid, m_staff, "ygxx_bh"),
             [this] { return staffRows(m_session.db); });
}

// Returns the text of `field` in the grid's current row. Callers take an empty result to mean
// there is no row to edit or delete, and stop.
QString StaffPage::current(QTableView* grid, RowsModel* model, const QString& field) const
{
    return currentText(grid, model, field);
}

void StaffPage::addRow()
{
    QDialog* d = nullptr;
    switch (activeList()) {
    case List::Staff: {
        auto* s = new StaffDialog(m_session, EditMode::Add, this);
        // The staff dialog is the one of the three that opens further dialogs, so it alone needs
        // the function for showing them.
        s->opener = opener;
        d = s;
        break;
    }
    case List::Types: d = new StaffTypeDialog(m_session, EditMode::Add, {}, this); break;
    case List::Departments: d = new DepartmentDialog(m_session, EditMode::Add, this); break;
    }
    // Connected before the dialog is shown, so the accepted signal is caught even if showModal()
    // returns only after the dialog has closed. Cancelling causes no reload.
    connect(d, &QDialog::accepted, this, &StaffPage::reload);
    showModal(d, opener);
}

// A staff member is read from the database again, while types and departments are filled from the
// row on screen, whose fields cover all that their dialogs edit.
void StaffPage::editRow()
{
    QDialog* d = nullptr;
    switch (activeList()) {
    case List::Staff: {
        const QString number = current(staffGrid, m_staff, QStringLiteral("ygxx_bh"));
        if (number.isEmpty()) return;
        StaffMember m;
        try {
            m = loadStaffMember(m_session.db, number);
        } catch (const DbError& e) {
            // Leaves before a dialog is created, so a failed read shows its message and has
            // nothing to clean up.
            return showFailure(e, kReadFailed);
        }
        auto* s = new StaffDialog(m_session, EditMode::Edit, this);
        s->opener = opener;
        // Must follow the constructor, which loads the type and department entries that fill()
        // chooses from.
        s->fill(m);
        d = s;
        break;
    }
    case List::Types: {
        const QString key = current(typeGrid, m_types, QStringLiteral("yglb_bh"));
        if (key.isEmpty()) return;
        // The key goes in through the constructor because the dialog has no field for it;
        // saveStaffType() later finds the type by it.
        auto* t = new StaffTypeDialog(m_session, EditMode::Edit, key, this);
        t->nameEdit->setText(current(typeGrid, m_types, QStringLiteral("yglb_mc")));
        t->remarkEdit->setPlainText(current(typeGrid, m_types, QStringLiteral("yglb_bz")));
        d = t;
        break;
    }
    case List::Departments: {
        const QString code = current(departmentGrid, m_departments, QStringLiteral("bm_bh"));
        if (code.isEmpty()) return;
        auto* b = new DepartmentDialog(m_session, EditMode::Edit, this);
        // The field is disabled in edit mode, which stops typing but not setText().
        // DepartmentDialog::save() reads the code from it, so it must be set.
        b->codeEdit->setText(code);
        b->nameEdit->setText(current(departmentGrid, m_departments, QStringLiteral("bm_mc")));
        b->descriptionEdit->setText(current(departmentGrid, m_departments, QStringLiteral("bm_sm")));
        d = b;
        break;
    }
    }
    connect(d, &QDialog::accepted, this, &StaffPage::reload);
    showModal(d, opener);
}

// Each case finds the key, asks the operator and then deletes. With no row, or when the question
// is declined, the method returns at once and the lists are not read again.
void StaffPage::deleteRow()
{
    const QString question = QStringLiteral("删除后将不能恢复，确定删除吗？");
    EditOutcome r;
    switch (activeList()) {
    case List::Staff: {
        const QString number = current(staffGrid, m_staff, QStringLiteral("ygxx_bh"));
        // The emptiness test stands first, so the operator is not asked about deleting when no row
        // is current.
        if (number.isEmpty() || !AskOrTell(QStringLiteral("a"), question)) return;
        r = deleteStaffMember(m_session, number, current(staffGrid, m_staff, QStringLiteral("ygxx_xm")));
        break;
    }
    case List::Types: {
        const QString key = current(typeGrid, m_types, QStringLiteral("yglb_bh"));
        if (key.isEmpty()) return;
        if (!AskOrTell(QStringLiteral("a"), question)) return;
        r = deleteStaffType(m_session, key, current(typeGrid, m_types, QStringLiteral("yglb_mc")));
        break;
    }
    case List::Departments: {
        const QString code = current(departmentGrid, m_departments, QStringLiteral("bm_bh"));
        if (code.isEmpty()) return;
        // On the tabbed page the default department, code 1001, is refused before the question is
        // asked. The departments-only page does not take this branch and goes on to the question
        // and deleteDepartment().
        if (!m_departmentsOnly && code == kDefaultDepartment) {
            AskOrTell(QStringLiteral("b"), QStringLiteral("系统默认部门，不能删除！"));
            return;
        }
        if (!AskOrTell(QStringLiteral("a"), question)) return;
        r = deleteDepartment(m_session, code, current(departmentGrid, m_departments, QStringLiteral("bm_mc")));
        break;
    }
    }
    // Every path that reaches this point has set `r` from a delete call. A refusal, such as a type
    // that staff members still have, is shown with its own message, and the lists are read again
    // in either case.
    if (!r.ok()) AskOrTell(QStringLiteral("b"), r.message);
    reload();
}

} // namespace lume::settings
