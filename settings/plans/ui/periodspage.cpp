// Meal-period and shift pages.
#include "settings/plans/ui/periodspage.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableView>
#include <QTimeEdit>
#include <QVBoxLayout>

#include "foundation/db/datacontrol.h"
#include "foundation/db/failuremessage.h"
#include "foundation/ui/dialogmessages.h"
#include "foundation/ui/modalwindow.h"
#include "foundation/ui/rowsmodel.h"
#include "foundation/ui/widgetparts.h"
#include "settings/catalogue/cataloguelists.h"
#include "settings/catalogue/ui/notice.h"
#include "settings/catalogue/catalogueedits.h"
#include "settings/domain/settingssession.h"
#include "settings/listpages/ui/listpage.h"

namespace lume::settings {

namespace cat = hotel::catalogue;
using cat::PeriodTable;

namespace {
bool meals(PeriodTable t) { return t == PeriodTable::MealPeriods; }
QString noun(PeriodTable t) { return meals(t) ? QStringLiteral("餐段") : QStringLiteral("班次"); }
} // namespace

PeriodDialog::PeriodDialog(SettingsSession& session, PeriodTable table, bool adding, QWidget* parent)
    : QDialog(parent), m_session(session), m_table(table), m_adding(adding)
{
    const bool recreation = table == PeriodTable::RecreationShifts;
    setObjectName(meals(table) ? QStringLiteral("Tfzjcd") : recreation ? QStringLiteral("Tfzjbcxy") : QStringLiteral("Tfzjbckf"));
    setWindowTitle(meals(table) ? QStringLiteral("增加餐段") : QStringLiteral("班次信息"));
    auto* root = new QVBoxLayout(this);
    auto* group = new QGroupBox(noun(table) + QStringLiteral("信息"), this);
    auto* grid = new QGridLayout(group);
    codeEdit = new QLineEdit(group);
    codeEdit->setObjectName(QStringLiteral("ebh"));
    nameEdit = new QLineEdit(group);
    nameEdit->setObjectName(QStringLiteral("emc"));
    beginEdit = new QTimeEdit(group);
    beginEdit->setObjectName(QStringLiteral("etime"));
    beginEdit->setDisplayFormat(QStringLiteral("HH:mm"));
    grid->addWidget(new QLabel(noun(table) + QStringLiteral("编号"), group), 0, 0);
    grid->addWidget(codeEdit, 0, 1);
    grid->addWidget(new QLabel(noun(table) + QStringLiteral("名称"), group), 1, 0);
    grid->addWidget(nameEdit, 1, 1);
    grid->addWidget(new QLabel(recreation ? QStringLiteral("服务时间") : QStringLiteral("起始时间"), group), 2, 0);
    grid->addWidget(beginEdit, 2, 1);
    if (recreation) {
        endEdit = new QTimeEdit(group);
        endEdit->setObjectName(QStringLiteral("etime1"));
        endEdit->setDisplayFormat(QStringLiteral("HH:mm"));
        grid->addWidget(new QLabel(QStringLiteral("到"), group), 2, 2);
        grid->addWidget(endEdit, 2, 3);
        rotateBox = new QCheckBox(QStringLiteral("此班次参与自动轮班"), group);
        rotateBox->setObjectName(QStringLiteral("check_lb"));
        grid->addWidget(rotateBox, 3, 1);
    }
    root->addWidget(group);
    auto* buttons = new QHBoxLayout;
    okButton = namedButton("butbc", QStringLiteral("确定[F9]"), this);
    cancelButton = namedButton("butqx", QStringLiteral("取消[Esc]"), this);
    buttons->addStretch(1);
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    root->addLayout(buttons);
    codeEdit->setEnabled(adding);
    auto* enter = new EnterMovesOn(this);
    enter->chain({codeEdit, nameEdit, beginEdit, okButton});
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
    connect(okButton, &QPushButton::clicked, this, &PeriodDialog::save);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

void PeriodDialog::save()
{
    cat::PeriodRecord p;
    p.code = codeEdit->text();
    p.name = nameEdit->text();
    p.begin = beginEdit->time().toString(QStringLiteral("HH:mm"));
    if (endEdit) p.end = endEdit->time().toString(QStringLiteral("HH:mm"));
    p.rotates = rotateBox && rotateBox->isChecked();
    const cat::EditResult r = cataloguechanges::savePeriod(m_session, m_table, m_adding, p);
    if (!r.ok()) {
        tell(r.message);
        if (auto* w = findChild<QWidget*>(r.field)) w->setFocus();
        return;
    }
    Q_EMIT saved(r.key);
    accept();
}

bool PeriodDialog::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::KeyPress
        && pressForKey(static_cast<QKeyEvent*>(e), {{Qt::Key_F9, okButton}, {Qt::Key_Escape, cancelButton}}))
        return true;
    return QDialog::eventFilter(watched, e);
}

PeriodsPage::PeriodsPage(SettingsSession& session, PeriodTable table, QWidget* parent)
    : QWidget(parent), m_session(session), m_table(table)
{
    const bool recreation = table == PeriodTable::RecreationShifts;
    setWindowTitle(meals(table) ? QStringLiteral("餐段设置") : QStringLiteral("班次设置"));
    auto* root = new QVBoxLayout(this);
    auto* buttons = new QHBoxLayout;
    addButton = namedButton("Button2", QStringLiteral("添加 [F5]"), this);
    editButton = namedButton("Button3", QStringLiteral("修改 [F4]"), this);
    deleteButton = namedButton("Button4", QStringLiteral("删除 [Del]"), this);
    for (QPushButton* b : {addButton, editButton, deleteButton}) buttons->addWidget(b);
    buttons->addStretch(1);
    if (recreation) {
        rotationBox = new QCheckBox(QStringLiteral("员工按以下设置好的班次自动轮班"), this);
        rotationBox->setObjectName(QStringLiteral("CheckBox1"));
        daysEdit = new QLineEdit(QStringLiteral("1"), this);
        daysEdit->setObjectName(QStringLiteral("ets"));
        daysEdit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), daysEdit));
        buttons->addWidget(rotationBox);
        buttons->addWidget(daysEdit);
        buttons->addWidget(new QLabel(QStringLiteral("天轮班一次"), this));
        try {
            const ResultRows p = rotationOptions(session.db);
            if (!p.isEmpty()) {
                rotationBox->setChecked(p.text(0, QStringLiteral("param_zdlb")).trimmed() == u"Y");
                daysEdit->setText(p.text(0, QStringLiteral("param_lbts")).trimmed());
            }
        } catch (const DbError&) {
        }
        connect(rotationBox, &QCheckBox::clicked, this, &PeriodsPage::saveRotation);
        connect(daysEdit, &QLineEdit::editingFinished, this, &PeriodsPage::saveRotation);
    }
    root->addLayout(buttons);
    QList<ColumnSpec> cols = {{QStringLiteral("cdxx_bh"), noun(table) + QStringLiteral("编号")},
                              {QStringLiteral("cdxx_mc"), noun(table) + QStringLiteral("名称")},
                              {QStringLiteral("cdxx_begin"), recreation ? QStringLiteral("本班开始时间")
                                                                        : noun(table) + QStringLiteral("开始时间")}};
    if (recreation) cols << ColumnSpec{QStringLiteral("cdxx_end"), QStringLiteral("本班结束时间")};
    m_model = new RowsModel(cols, this);
    grid = listGrid(this, m_model, "cxGrid1");
    root->addWidget(grid, 1);
    connect(addButton, &QPushButton::clicked, this, &PeriodsPage::add);
    connect(editButton, &QPushButton::clicked, this, &PeriodsPage::edit);
    connect(deleteButton, &QPushButton::clicked, this, &PeriodsPage::remove);
    connect(grid, &QTableView::doubleClicked, this, &PeriodsPage::edit);
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
    reload();
}

void PeriodsPage::reload(const QString& codeToSelect)
{
    try {
        m_model->setRows(periodRows(m_session.db, cat::periodTableName(m_table)));
    } catch (const DbError& e) {
        m_model->clear();
        showFailure(e, kReadFailed);
    }
    int row = m_model->rowCount() > 0 ? 0 : -1;
    for (int i = 0; i < m_model->rowCount() && !codeToSelect.isEmpty(); ++i)
        if (m_model->rows().text(i, QStringLiteral("cdxx_bh")).trimmed() == codeToSelect) row = i;
    if (row >= 0) grid->selectRow(row);
}

void PeriodsPage::add()
{
    auto* d = new PeriodDialog(m_session, m_table, true, this);
    connect(d, &PeriodDialog::saved, this, [this](const QString& code) { reload(code); });
    showModal(d, opener);
}

void PeriodsPage::edit()
{
    const QModelIndex i = grid->currentIndex();
    if (!i.isValid()) return;
    const ResultRows& rows = m_model->rows();
    auto* d = new PeriodDialog(m_session, m_table, false, this);
    d->codeEdit->setText(rows.text(i.row(), QStringLiteral("cdxx_bh")).trimmed());
    d->nameEdit->setText(rows.text(i.row(), QStringLiteral("cdxx_mc")).trimmed());
    d->beginEdit->setTime(QTime::fromString(rows.text(i.row(), QStringLiteral("cdxx_begin")).trimmed().left(5), QStringLiteral("HH:mm")));
    if (d->endEdit) {
        d->endEdit->setTime(QTime::fromString(rows.text(i.row(), QStringLiteral("cdxx_end")).trimmed().left(5), QStringLiteral("HH:mm")));
        d->rotateBox->setChecked(rows.text(i.row(), QStringLiteral("cdxx_lb")).trimmed() == u"Y");
    }
    connect(d, &PeriodDialog::saved, this, [this](const QString& code) { reload(code); });
    showModal(d, opener);
}

void PeriodsPage::remove()
{
    const QModelIndex i = grid->currentIndex();
    if (!i.isValid()) return;
    if (!AskOrTell(QStringLiteral("a"), QStringLiteral("删除后将不能恢复，确定删除吗？"))) return;
    const QString code = m_model->rows().text(i.row(), QStringLiteral("cdxx_bh")).trimmed();
    const QString name = m_model->rows().text(i.row(), QStringLiteral("cdxx_mc")).trimmed();
    const cat::EditResult r = cataloguechanges::deletePeriod(m_session, m_table, code, name);
    if (!r.ok()) tell(r.message);
    reload();
}

void PeriodsPage::saveRotation()
{
    if (daysEdit->text().trimmed().isEmpty()) daysEdit->setText(QStringLiteral("1"));
    const cat::EditResult r = cataloguechanges::saveRotation(m_session, rotationBox->isChecked(), daysEdit->text());
    if (!r.ok()) tell(r.message);
}

bool PeriodsPage::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::KeyPress
        && pressForKey(static_cast<QKeyEvent*>(e),
                       {{Qt::Key_F5, addButton}, {Qt::Key_F4, editButton}, {Qt::Key_Delete, deleteButton}}))
        return true;
    return QWidget::eventFilter(watched, e);
}

} // namespace lume::settings
