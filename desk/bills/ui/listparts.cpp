// Shared parts of the bills area's list windows.
#include "desk/bills/ui/listparts.h"

#include <QAction>
#include <QDateEdit>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QLabel>
#include <QMenu>
#include <QTableWidget>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <QToolButton>

#include "desk/settlement/ui/groupwidgets.h"
#include "foundation/base/clock.h"
#include "foundation/base/messageservice.h"
#include "foundation/report/spreadsheetexport.h"
#include "foundation/ui/listwindow.h"

namespace lume::desk::bills {

QDateTime PeriodControls::from() const { return QDateTime(DateBegin->date(), TimeBegin->time()); }
QDateTime PeriodControls::to() const { return QDateTime(DateEnd->date(), TimeEnd->time()); }

void PeriodControls::apply(accounts::DatePreset preset) const
{
    const auto [first, last] = accounts::presetRange(preset, Clock::today());
    DateBegin->setDate(first);
    DateEnd->setDate(last);
    if (search) search();
}

PeriodControls addPeriodControls(QWidget* owner, QHBoxLayout* row, const QString& beginCaption,
                                 const QString& endCaption, std::function<void()> search)
{
    PeriodControls p;
    p.search = std::move(search);
    p.DateBegin = new QDateEdit(Clock::today(), owner);
    p.DateBegin->setObjectName(QStringLiteral("DateBegin"));
    p.TimeBegin = new QTimeEdit(QTime(0, 0, 0), owner);
    p.TimeBegin->setObjectName(QStringLiteral("TimeBegin"));
    p.DateEnd = new QDateEdit(Clock::today(), owner);
    p.DateEnd->setObjectName(QStringLiteral("DateEnd"));
    p.TimeEnd = new QTimeEdit(QTime(23, 59, 59), owner);
    p.TimeEnd->setObjectName(QStringLiteral("TimeEnd"));
    for (QDateEdit* d : {p.DateBegin, p.DateEnd}) d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    for (QTimeEdit* t : {p.TimeBegin, p.TimeEnd}) t->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    p.BtnFind = new QToolButton(owner);
    p.BtnFind->setObjectName(QStringLiteral("BtnFind"));
    p.BtnFind->setText(QStringLiteral("查询"));
    p.menu = addPresetMenu(p.BtnFind, allPresets(), [p](DatePreset preset) { p.apply(preset); });
    QObject::connect(p.BtnFind, &QToolButton::clicked, owner, [p] {
        if (p.search) p.search();
    });
    row->addWidget(new QLabel(beginCaption, owner));
    row->addWidget(p.DateBegin);
    row->addWidget(p.TimeBegin);
    row->addWidget(new QLabel(endCaption, owner));
    row->addWidget(p.DateEnd);
    row->addWidget(p.TimeEnd);
    return p;
}

QueryTop addQueryTop(QWidget* owner, QVBoxLayout* root, std::function<void()> search)
{
    QueryTop top;
    auto* tools = new QHBoxLayout;
    root->addLayout(tools);
    top.BtnDc = settlement::namedButton("BtnDc", QStringLiteral("导出"), owner);
    tools->addWidget(top.BtnDc);
    tools->addStretch();
    top.searchRow = new QHBoxLayout;
    root->addLayout(top.searchRow);
    top.period = addPeriodControls(owner, top.searchRow, QStringLiteral("起始时间："), QStringLiteral("结束时间："),
                                   std::move(search));
    return top;
}

QTableWidget* listGrid(const char* objectName, const QStringList& headers, QWidget* parent)
{
    auto* g = new QTableWidget(0, headers.size(), parent);
    g->setObjectName(QLatin1String(objectName));
    g->setHorizontalHeaderLabels(headers);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->verticalHeader()->setVisible(true);
    g->setStyleSheet(selectedRowStyle(QStringLiteral("QTableWidget")));
    return g;
}

void setRow(QTableWidget* grid, int row, const QStringList& cells)
{
    for (int c = 0; c < cells.size(); ++c) grid->setItem(row, c, new QTableWidgetItem(cells[c]));
}

QString exportGrid(QWidget* parent, const std::function<QString(const QString&)>& chooser, const QString& offered,
                   const QString& filter, const QTableWidget* grid, const QSet<int>& numberColumns)
{
    Q_UNUSED(filter);
    return exportModelAs(parent, *grid->model(), chooser, offered, {}, numberColumns);
}

bool handleWindowKey(QDialog* window, QKeyEvent* event, QPushButton* confirm)
{
    if (confirm && settlement::confirmOnF9(event, confirm)) return true;
    if (event->key() == Qt::Key_Escape) {
        window->reject();
        return true;
    }
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

} // namespace lume::desk::bills
