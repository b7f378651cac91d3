// The thirty-day overview.
#include "reservations/overview/ui/overviewwindow.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include "foundation/base/clock.h"
#include "foundation/db/datacontrol.h"
#include "foundation/ui/listwindow.h"
#include "foundation/ui/widgetparts.h"

namespace lume::reservations {

// Shows which rooms are booked on the kOverviewDays business dates from a chosen start, with one
// grid row per row that overviewRows() returns. The constructor builds the filter controls and an
// empty model, wires the two buttons and runs find() once, so the grid is filled before the window
// is shown. find() reads the controls and rebuilds the model; exportGrid() later writes what that
// model holds and runs no query of its own. The type box and m_typeCodes are parallel lists joined
// by index, so they must grow together.
OverviewWindow::OverviewWindow(const RunValues& run, QWidget* parent) : QDialog(parent), m_run(run)
{
    setObjectName(QStringLiteral("TFZtydyl"));
    setWindowTitle(QStringLiteral("未来房间预订一览"));
    setAttribute(Qt::WA_DeleteOnClose);
    m_start = new QDateEdit(Clock::today(), this);
    m_start->setObjectName(QStringLiteral("DateStart"));
    m_start->setCalendarPopup(true);
    m_start->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_type = new QComboBox(this);
    m_type->setObjectName(QStringLiteral("CbxLx"));
    m_type->addItem(QStringLiteral("所有房间类型"));
    m_typeCodes << QString();
    // A failed read leaves only the "all types" entry, which pairs with the empty code at index 0,
    // and the window still opens. With rows, the second row of ctlxkf becomes entry 2 in both
    // lists.
    try {
        const ResultRows t = readRows(run.db, QStringLiteral("select Ctlx_bh,Ctlx_mc from ctlxkf order by Ctlx_bh"));
        for (int i = 0; i < t.size(); ++i) {
            m_type->addItem(t.rows[i].value(1).toString());
            m_typeCodes << t.rows[i].value(0).toString();
        }
    } catch (const DbError&) {
    }
    m_rooms = new QComboBox(this);
    m_rooms->setObjectName(QStringLiteral("CbxFtzt"));
    m_rooms->addItems({QStringLiteral("所有房间"), QStringLiteral("预订房间"), QStringLiteral("空闲房间")});
    auto* findButton = namedButton("BtnFind", QStringLiteral("查询"), this);
    auto* exportButton = namedButton("BtnDc", QStringLiteral("导出"), this);
    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("从"), this));
    bar->addWidget(m_start);
    bar->addWidget(new QLabel(QStringLiteral("起，未来三十天内预订情况"), this));
    bar->addWidget(new QLabel(QStringLiteral("类型"), this));
    bar->addWidget(m_type);
    bar->addWidget(new QLabel(QStringLiteral("房间状态"), this));
    bar->addWidget(m_rooms);
    bar->addWidget(findButton);
    bar->addWidget(exportButton);
    bar->addStretch();
    m_model = new QStandardItemModel(this);
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("cxGrid1"));
    m_grid->setModel(m_model);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setStyleSheet(selectedRowStyle(QStringLiteral("QTableView")));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(m_grid, 1);
    connect(findButton, &QPushButton::clicked, this, &OverviewWindow::find);
    connect(exportButton, &QPushButton::clicked, this, &OverviewWindow::exportGrid);
    resize(1200, 600);
    find();
}

void OverviewWindow::find()
{
    const QDate start = m_start->date();
    // The indexes follow the order of the addItems() call in the constructor; anything but 1 or 2,
    // including no selection, means all rooms.
    const OverviewRooms rooms = m_rooms->currentIndex() == 1   ? OverviewRooms::Booked
                                : m_rooms->currentIndex() == 2 ? OverviewRooms::Free
                                                               : OverviewRooms::All;
    // clear() drops the headers and columns along with the rows, so both are built again before
    // the query. If the query fails, the grid shows the headers alone.
    m_model->clear();
    QStringList headers = {QStringLiteral("房间类型"), QStringLiteral("房间号"), QStringLiteral("房间名称"), QStringLiteral("餐段")};
    for (int i = 0; i < kOverviewDays; ++i) {
        const QDate day = start.addDays(i);
        // From 2011-01-30, column 4 reads 30 over 日, and column 6, two days later, reads 01 over
        // 二.
        headers << dayCaption(day) + u'\n' + weekdayCaption(day);
    }
    m_model->setColumnCount(int(headers.size()));
    m_model->setHorizontalHeaderLabels(headers);
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        const ResultRows r = overviewRows(m_run, start, m_typeCodes.value(m_type->currentIndex()), rooms);
        for (int row = 0; row < r.size(); ++row) {
            QList<QStandardItem*> items = {new QStandardItem(r.text(row, QStringLiteral("ctlx_mc"))),
                                           new QStandardItem(r.text(row, QStringLiteral("ctxx_bh"))),
                                           new QStandardItem(r.text(row, QStringLiteral("ctxx_mc"))),
                                           new QStandardItem(r.text(row, QStringLiteral("cdxx_mc")))};
            // yd1 is the start date itself, so field yd(i) lands in column 3 + i, under the header
            // made for start plus i - 1 days.
            for (int i = 1; i <= kOverviewDays; ++i)
                items << new QStandardItem(overviewCell(r.value(row, QStringLiteral("yd%1").arg(i)).toInt()));
            m_model->appendRow(items);
        }
    } catch (const DbError&) {
    }
    // Reached after success and after a DbError alike, so the cursor override set before the query
    // is taken off again.
    QGuiApplication::restoreOverrideCursor();
    // clear() took the column count down to zero and the view lost its hidden columns with it, so
    // they are hidden again after each query.
    m_grid->setColumnHidden(2, true);
    m_grid->setColumnHidden(3, true);
}

void OverviewWindow::exportGrid()
{
    if (m_model->rowCount() == 0) return;
    // Holds model column numbers, not positions on screen: 0 and 1, then 4 and up, once find() has
    // hidden 2 and 3.
    QList<int> visible;
    for (int c = 0; c < m_model->columnCount(); ++c)
        if (!m_grid->isColumnHidden(c)) visible << c;
    exportModelAs(this, *m_model, exportFileChooser,
                  QStringLiteral("从") + m_start->date().toString(QStringLiteral("yyyy-MM-dd")) +
                      QStringLiteral("起30天内房间预订一览.xls"),
                  visible);
}

} // namespace lume::reservations
