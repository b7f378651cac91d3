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
// Serves three similar tables, meal periods and two kinds of shifts, with one page and one dialog
// that vary their captions and fields by PeriodTable. The page reads the rows of its table, and
// dialogFor copies the current row into the dialog's widgets, which the dialog itself does not
// load. Saving and deleting pass the table on to cataloguechanges. Recreation shifts add an end
// time and a rotation tick, and their page also has automatic rotation settings that are stored as
// soon as they are changed, without a save button.
bool meals(PeriodTable t) { return t == PeriodTable::MealPeriods; }
QString noun(PeriodTable t) { return meals(t) ? QStringLiteral("餐段") : QStringLiteral("班次"); }
} // namespace

PeriodDialog::PeriodDialog(SettingsSession& session, PeriodTable table, bool adding, QWidget* parent)
    : RecordDialog(parent), m_session(session), m_table(table), m_adding(adding)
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
    // Only recreation shifts get these two widgets. They are created together, and the other
    // tables leave both pointers null, which save() and PeriodsPage::dialogFor test for.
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
    addOkCancel(root, "butbc", QStringLiteral("确定[F9]"), "butqx");
    // The code is the key of the row, so it can be typed for a new entry only. A disabled field
    // still returns its text, and save() reads the code from it in both cases.
    codeEdit->setEnabled(adding);
    watchKeys({codeEdit, nameEdit, beginEdit, okButton});
}

void PeriodDialog::save()
{
    cat::PeriodRecord p;
    p.code = codeEdit->text();
    p.name = nameEdit->text();
    // Times are passed on as text with leading zeros, so five past nine becomes "09:05".
    p.begin = beginEdit->time().toString(QStringLiteral("HH:mm"));
    if (endEdit) p.end = endEdit->time().toString(QStringLiteral("HH:mm"));
    // The pointer is tested first, as the box is missing for the other tables; they report false.
    p.rotates = rotateBox && rotateBox->isChecked();
    const cat::EditResult r = cataloguechanges::savePeriod(m_session, m_table, m_adding, p);
    if (!r.ok()) {
        tell(r.message);
        if (auto* w = findChild<QWidget*>(r.field)) w->setFocus();
        return;
    }
    // The key comes from the result of the save, not from the text in codeEdit.
    acceptSaved(r.key);
}

namespace {

// A free function taking the table as an argument, because it runs for the RecordPage base before
// m_table is initialised.
RecordPageShape periodsShape(PeriodTable table)
{
    const bool recreation = table == PeriodTable::RecreationShifts;
    QList<ColumnSpec> cols = {{QStringLiteral("cdxx_bh"), noun(table) + QStringLiteral("编号")},
                              {QStringLiteral("cdxx_mc"), noun(table) + QStringLiteral("名称")},
                              {QStringLiteral("cdxx_begin"), recreation ? QStringLiteral("本班开始时间")
                                                                        : noun(table) + QStringLiteral("开始时间")}};
    if (recreation) cols << ColumnSpec{QStringLiteral("cdxx_end"), QStringLiteral("本班结束时间")};
    return {.caption = meals(table) ? QStringLiteral("餐段设置") : QStringLiteral("班次设置"),
            .columns = cols,
            .keyField = QStringLiteral("cdxx_bh"),
            .nameField = QStringLiteral("cdxx_mc"),
            .gridName = "cxGrid1",
            .buttonNames = {"Button2", "Button3", "Button4"}};
}

} // namespace

PeriodsPage::PeriodsPage(SettingsSession& session, PeriodTable table, QWidget* parent)
    : RecordPage(session, periodsShape(table), parent), m_table(table)
{
    // Elsewhere rotationBox and daysEdit are not created, and saveRotation, which uses both
    // unchecked, is connected only in this branch.
    if (table == PeriodTable::RecreationShifts) {
        rotationBox = new QCheckBox(QStringLiteral("员工按以下设置好的班次自动轮班"), this);
        rotationBox->setObjectName(QStringLiteral("CheckBox1"));
        // The 1 stays in place if the options cannot be read or have no row.
        daysEdit = new QLineEdit(QStringLiteral("1"), this);
        daysEdit->setObjectName(QStringLiteral("ets"));
        daysEdit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), daysEdit));
        m_buttons.row->addWidget(rotationBox);
        m_buttons.row->addWidget(daysEdit);
        m_buttons.row->addWidget(new QLabel(QStringLiteral("天轮班一次"), this));
        try {
            const ResultRows p = rotationOptions(session.db);
            if (!p.isEmpty()) {
                rotationBox->setChecked(p.text(0, QStringLiteral("param_zdlb")).trimmed() == u"Y");
                daysEdit->setText(p.text(0, QStringLiteral("param_lbts")).trimmed());
            }
        } catch (const DbError&) {
        }
        // clicked and editingFinished follow the user's actions, not setChecked or setText, so
        // filling the widgets above does not write the options back. Either signal stores both
        // values.
        connect(rotationBox, &QCheckBox::clicked, this, &PeriodsPage::saveRotation);
        connect(daysEdit, &QLineEdit::editingFinished, this, &PeriodsPage::saveRotation);
    }
    ready();
}

ResultRows PeriodsPage::readRows()
{
    return periodRows(m_session.db, cat::periodTableName(m_table));
}

RecordDialog* PeriodsPage::dialogFor(const QString& key)
{
    auto* d = new PeriodDialog(m_session, m_table, key.isEmpty(), this);
    // For a new entry the fields keep their initial state; below, they are filled from the page's
    // current row, so `key` has to belong to that row.
    if (key.isEmpty()) return d;
    const auto at = [this](const char* field) { return current(QLatin1String(field)); };
    d->codeEdit->setText(key);
    d->nameEdit->setText(at("cdxx_mc"));
    // Cuts off seconds, as the format must match the whole text: "09:30:00" becomes "09:30". Text
    // that does not parse gives an invalid time, which QTimeEdit ignores, keeping its initial
    // 00:00.
    d->beginEdit->setTime(QTime::fromString(at("cdxx_begin").left(5), QStringLiteral("HH:mm")));
    if (d->endEdit) {
        d->endEdit->setTime(QTime::fromString(at("cdxx_end").left(5), QStringLiteral("HH:mm")));
        d->rotateBox->setChecked(at("cdxx_lb") == u"Y");
    }
    return d;
}

QString PeriodsPage::deleteRow(const QString& key, const QString& name)
{
    return cataloguechanges::deletePeriod(m_session, m_table, key, name).message;
}

void PeriodsPage::saveRotation()
{
    // The validator accepts an empty field, so it is turned into 1 day before saving. setText does
    // not emit editingFinished, so this does not call the method again.
    if (daysEdit->text().trimmed().isEmpty()) daysEdit->setText(QStringLiteral("1"));
    const cat::EditResult r = cataloguechanges::saveRotation(m_session, rotationBox->isChecked(), daysEdit->text());
    if (!r.ok()) tell(r.message);
}

} // namespace lume::settings
