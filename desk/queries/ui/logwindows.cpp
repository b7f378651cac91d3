// The door-card and phone-call logs.
#include "desk/queries/ui/logwindows.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "desk/domain/session.h"
#include "desk/queries/stayqueries.h"

namespace lume::desk::queries {

// Two log windows, one over issued key cards and one over phone calls, share a single pattern. The
// constructor builds the buttons, the period and filter boxes, the model, the grid and then the
// footer; find() later copies the boxes into a filter struct and has load() fill the model from
// the query. The model must exist before the grid and footer that take it. Neither constructor
// runs a query itself: the phone log turns on the search at show, the card log does not.
DoorCardLogWindow::DoorCardLogWindow(Session& session, QWidget* parent)
    : ListWindow(QStringLiteral("Tffkjl"), QStringLiteral("门锁制卡记录"), parent), m_session(session)
{
    // The lambda captures the window rather than the grid, because m_grid is still null here and
    // is assigned further down; it is read at the click.
    connect(addTopButton(QStringLiteral("BtnDc"), QStringLiteral("导出")), &QPushButton::clicked, this,
            [this] { exportView(m_grid, QStringLiteral("门锁制卡记录.xls")); });
    topBar()->addStretch();
    PeriodCaptions captions;
    captions.begin = QStringLiteral("制卡时间：");
    addPeriod(captions);
    m_kind = addFilter<QComboBox>(QStringLiteral("制卡类型："), QStringLiteral("CbxZdlx"));
    // find() treats index 0 as no filter and sends the other captions as the kind itself, so
    // rewording or reordering an item changes the query.
    m_kind->addItems({QStringLiteral("所有制卡记录"), QStringLiteral("开房卡"), QStringLiteral("退房卡")});
    m_room = addFilter<QLineEdit>(QStringLiteral("房间号："), QStringLiteral("ekhbh"));
    m_issuer = addFilter<QLineEdit>(QStringLiteral("制卡人："), QStringLiteral("eskr"));
    panel()->addStretch();
    m_model = new RowsModel({{QStringLiteral("Zzmkrecord_fjh"), QStringLiteral("房间号")},
                             {QStringLiteral("Zzmkrecord_klx"), QStringLiteral("制卡类型")},
                             {QStringLiteral("Zzmkrecord_begin"), QStringLiteral("发卡时间"), ColumnFormat::DateTime},
                             {QStringLiteral("Zzmkrecord_czy"), QStringLiteral("发卡员工")}},
                            this);
    m_grid = addListGrid(this, QStringLiteral("cxGrid2"), m_model);
    body()->addWidget(m_grid, 1);
    addFooter(body(), QStringLiteral("cxGrid2Footer"), m_model, {QStringLiteral("共%1条记录"), {}});
}

void DoorCardLogWindow::find()
{
    DoorCardFilter f;
    f.range = period().range();
    // Index 1 sends "开房卡"; index 0, or -1 with nothing selected, leaves the kind at its default.
    if (m_kind->currentIndex() > 0) f.kind = m_kind->currentText();
    f.issuer = m_issuer->text();
    f.roomOrIssuer = m_room->text();
    // The lambda borrows the local filter by reference, so it is valid only until find() returns.
    load(m_model, [&] { return doorCards(m_session.db, f); });
}

PhoneCallLogWindow::PhoneCallLogWindow(Session& session, QWidget* parent)
    : ListWindow(QStringLiteral("Tfhfxd"), QStringLiteral("话费详单"), parent), m_session(session)
{
    connect(addTopButton(QStringLiteral("BtnDc"), QStringLiteral("导出")), &QPushButton::clicked, this,
            [this] { exportView(m_grid, QStringLiteral("话费详单.xls")); });
    topBar()->addStretch();
    addPeriod();
    m_kind = addFilter<QComboBox>(QStringLiteral("通话类型："), QStringLiteral("CbxZdlx"));
    m_kind->addItems({QStringLiteral("所有通话"), QStringLiteral("主叫通话"), QStringLiteral("被叫通话")});
    m_text = addFilter<QLineEdit>(QStringLiteral("电话、房号："), QStringLiteral("ebh"));
    panel()->addStretch();
    m_model = new RowsModel({{QStringLiteral("Telrecord_fjh"), QStringLiteral("房间号")},
                             {QStringLiteral("Telrecord_dh1"), QStringLiteral("房间电话")},
                             {QStringLiteral("Telrecord_dh2"), QStringLiteral("对方电话")},
                             {QStringLiteral("Telrecord_lx"), QStringLiteral("通话类型")},
                             {QStringLiteral("Telrecord_begin"), QStringLiteral("开始时间"), ColumnFormat::DateTime},
                             {QStringLiteral("Telrecord_end"), QStringLiteral("结束时间"), ColumnFormat::DateTime},
                             {QStringLiteral("Telrecord_longtime"), QStringLiteral("通话时长")},
                             {QStringLiteral("Telrecord_je"), QStringLiteral("话费金额"), ColumnFormat::Amount}},
                            this);
    m_grid = addListGrid(this, QStringLiteral("cxGrid2"), m_model);
    body()->addWidget(m_grid, 1);
    addFooter(body(), QStringLiteral("cxGrid2Footer"), m_model, {QStringLiteral("共%1条记录"), {}});
    // Set last, once the boxes and the model that find() reads are in place.
    setFindOnShow(true);
}

void PhoneCallLogWindow::find()
{
    PhoneCallFilter f;
    f.range = period().range();
    // As in the card log, the caption is the filter value: index 2 sends "被叫通话", index 0 sends no
    // kind.
    if (m_kind->currentIndex() > 0) f.kind = m_kind->currentText();
    f.phoneOrRoom = m_text->text();
    load(m_model, [&] { return phoneCalls(m_session.db, f); });
}

} // namespace lume::desk::queries
