// Benchmark at a hotel group's size: 5,000 catalogue items in 200 categories,
// 2,000 rooms in 40 types with 1,200 occupied, 100,000 members, 500,000
// top-ups and 500,000 stored-value payments with their bills over a year.
// The data set is built once by set-based SQL into a template database that
// later runs copy. Each window is timed from its opening to its first rows
// painted (offscreen) against the bare SQL that fetches the same rows
// through libpq. Stock Qt windows of the settings pages' shape, their rows
// held in memory, show what the toolkit alone costs for the same window.
//
// bench_group [--scale F] [--iterations N] [--only TEXT]
//   --scale 0.01 builds a hundredth of the data set (a quick run);
//   --only runs the operations whose name holds TEXT.
#include <QAbstractItemView>
#include <QAbstractTableModel>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QApplication>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QElapsedTimer>
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>

#include <libpq-fe.h>

#include <cstdio>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "desk/bench/baresettle.h"
#include "desk/bench/boardrefresh.h"
#include "desk/bench/median.h"
#include "desk/bench/roundtrips.h"

#include "desk/board/ui/roomboard.h"
#include "desk/queries/consumptionqueries.h"
#include "desk/queries/paymentqueries.h"
#include "desk/queries/pivot.h"
#include "desk/queries/ui/dailysummarywindow.h"
#include "desk/settlement/checkout.h"
#include "desk/settlement/payments.h"
#include "desk/settlement/settlementdraft.h"
#include "foundation/base/clock.h"
#include "foundation/base/inifile.h"
#include "foundation/ui/itempicker.h"
#include "foundation/ui/rowsmodel.h"
#include "hotel/catalogue/catalogueedits.h"
#include "hotel/chain/chainlink.h"
#include "hotel/members/membermoney.h"
#include "membership/domain/membersession.h"
#include "membership/members/memberlists.h"
#include "membership/members/ui/advancedquery.h"
#include "membership/members/ui/balancelist.h"
#include "membership/members/ui/memberwindow.h"
#include "settings/catalogue/ui/cataloguepage.h"
#include "settings/domain/settingssession.h"
#include "settings/venue/ui/venuelayoutpage.h"
#include "suite/bench/programstart.h"
#include "testsupport/desksession.h"
#include "testsupport/fixtures.h"
#include "testsupport/sqlfixture.h"
#include "testsupport/testdatabase.h"

#include <QTemporaryDir>

using namespace lume;

namespace {

// The last day of the year of bills, and the moment the benchmark runs at.
const QDate kLastDay(2026, 12, 15);
const QDateTime kNow(kLastDay, QTime(14, 0));
// Bumped whenever the data set below changes, so a new template is built.
constexpr int kDataVersion = 1;

double argumentValue(const QStringList& args, const char* name, double fallback)
{
    for (int i = 1; i + 1 < args.size(); ++i)
        if (args[i] == QLatin1String(name)) return args[i + 1].toDouble();
    return fallback;
}

bool exec(const QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q(db);
    if (q.exec(sql)) return true;
    std::fprintf(stderr, "%s\n%s\n", qPrintable(sql.left(400)), qPrintable(q.lastError().text()));
    return false;
}

struct Sizes {
    int items, categories, rooms, types, occupied, members, topUps, payments;
};

Sizes sizesAt(double scale)
{
    auto n = [scale](int full, int least) { return qMax(least, int(full * scale)); };
    return {n(5000, 50), 200, n(2000, 40), 40, n(1200, 24), n(100000, 1000), n(500000, 5000), n(500000, 5000)};
}

// The group's data, set-based. Rooms, areas and types replace the seeds;
// items, levels and members come beside them.
bool fillGroup(const QSqlDatabase& db, const Sizes& s)
{
    const QString first = kLastDay.addDays(-364).toString(QStringLiteral("yyyy-MM-dd"));
    const auto n = [](int v) { return QString::number(v); };
    const QStringList steps = {
        // catalogue: 20 major categories, 200 minor ones, the items spread over them
        "insert into cpdl (cpdl_bh,cpdl_mc) select 'G'||i,'集团大类'||i from generate_series(1,20) i",
        "insert into cpxl (cpxl_bh,cpxl_mc,cpxl_dl) select 'G'||lpad(i::text,3,'0'),'集团小类'||i,'G'||(1+i%20) "
        "from generate_series(1," + n(s.categories) + ") i",
        "insert into cpzl (cpzl_bh,cpzl_bm,cpzl_mc,cpzl_jp,cpzl_lx,cpzl_tm,cpzl_jjdw,cpzl_jjfs,cpzl_dwjg,cpzl_hyjg,"
        "cpzl_jffa,cpzl_sc,cpzl_cb,cpzl_bzsl,cpzl_tcbj,cpzl_sjcp,cpzl_zdxfn,cpzl_jfn,cpzl_cz,cpzl_gqzt,cpzl_tzgy,"
        "cpzl_cfbj,cpzl_yclbj,cpzl_jsts) select 'GI'||i,'G'||lpad(i::text,5,'0'),'集团商品'||i,'JTSP'||i,"
        "'G'||lpad((1+i%" + n(s.categories) + ")::text,3,'0'),'69'||lpad(i::text,11,'0'),'份','0',(10+i%90)::numeric,"
        "(9+i%90)::numeric,' ',0,5,0,'N','N','N','Y','N','N','N','N','N',0 from generate_series(1," + n(s.items) + ") i",
        // rooms: 40 types in four areas of work station 1001
        "delete from kfdjxx", "delete from ydjlkf", "delete from ctxxkf", "delete from ctlxkf", "delete from ctqykf",
        "delete from yydqykf",
        "insert into ctqykf (ctqy_bh,ctqy_mc) select 'A'||i,i||'号楼' from generate_series(1,4) i",
        "insert into yydqykf (yydqy_yydbh,yydqy_qybh) select '1001','A'||i from generate_series(1,4) i",
        "insert into ctlxkf (ctlx_bh,ctlx_mc,ctlx_cp,ctlx_rs,ctlx_zdxf,ctlx_fj,ctlx_yj,ctlx_zdf,ctlx_qtjf,ctlx_zdjf,"
        "ctlx_wyf,ctlx_wyfj) select 'T'||lpad(i::text,2,'0'),'房型'||i,'1001',2,0,200+i,300,'允许','*','*','不允许',0 "
        "from generate_series(1," + n(s.types) + ") i",
        "insert into ctxxkf (ctxx_bh,ctxx_mc,ctxx_lx,ctxx_qy,ctxx_zt) select 'R'||lpad(i::text,5,'0'),"
        "'R'||lpad(i::text,5,'0'),'T'||lpad((1+i%" + n(s.types) + ")::text,2,'0'),'A'||(1+i%4),'1' "
        "from generate_series(1," + n(s.rooms) + ") i",
        // members: ten levels, stored-value cards, balances 0.00 to 1,999.00
        "insert into hyjb (hyjb_bh,hyjb_mc,hyjb_mr,hyjb_je) select 'GL'||i,'集团级别'||i,'N',0 from generate_series(1,10) i",
        "insert into hy (hy_bh,hy_mc,hy_xb,hy_lx,hy_lxbh,hy_jb,hy_jbbh,hy_zt,hy_jf,hy_bate,hy_edate,hy_id,hy_mm,hy_zjlx,"
        "hy_zjbh,hy_sr,hy_email,hy_dh,hy_sj,hy_gw,hy_jsr,hy_dz,hy_bz,hy_kye,hy_ljcz,hy_jp,hy_name,hy_gwbh,hy_ckbh,hy_xfje,"
        "hy_xfcs,hy_je) select 'M'||lpad(i::text,6,'0'),'会员'||i,case when i%2=0 then '男' else '女' end,'储值卡','cz',"
        "'集团级别'||(1+i%10),'GL'||(1+i%10),'正常',i%1000,date '" + first + "'+i%365,date '2029-12-31','*',' ','身份证',"
        "lpad(i::text,18,'0'),date '1970-01-01'+i%15000,' ',' ','139'||lpad(i::text,8,'0'),' ',' ','集团路'||i||'号',' ',"
        "(i%2000)::numeric,(i%5000)::numeric,'HY'||i,'801',' ','*',(i%7000)::numeric,i%60,0 "
        "from generate_series(1," + n(s.members) + ") i",
        // top-ups over the year
        "insert into hycz (hycz_id,hycz_bh,hycz_xm,hycz_jb,hycz_jbbh,hycz_date,hycz_czje,hycz_ssje,hycz_yhje,hycz_name,"
        "hycz_fkfs) select 'GC'||i,'M'||lpad((1+i%" + n(s.members) + ")::text,6,'0'),'会员'||(1+i%" + n(s.members) + "),"
        "'集团级别'||(1+i%10),'GL'||(1+i%10),timestamp '" + first + " 08:00'+make_interval(days=>i%365,mins=>i%720),"
        "100+i%5*100,100+i%5*100,0,'801','现金' from generate_series(1," + n(s.topUps) + ") i",
        // stored-value payments with their bills and one settled line each
        "create temp table gb as select i,date '" + first + "'+i%365 d,1+i/365 k,'M'||lpad((1+i%" + n(s.members) +
            ")::text,6,'0') m,'R'||lpad((1+i%" + n(s.rooms) + ")::text,5,'0') r,(20+i%300)::numeric a "
            "from generate_series(0," + n(s.payments - 1) + ") i",
        "insert into zdjlkf (zdjl_zdh,zdjl_ctbh,zdjl_jdsj,zdjl_jdrq,zdjl_ldsj,zdjl_ldrq,zdjl_xfje,zdjl_yhje,zdjl_ssje,"
        "zdjl_bkzf,zdjl_zlje,zdjl_qkje,zdjl_mdje,zdjl_fkfs,zdjl_skr,zdjl_zdlx_e,zdjl_zdlx,zdjl_hybh,zdjl_hyxm,zdjl_czy,"
        "zdjl_yjzd,zdjl_rs,zdjl_yhfa,zdjl_allyhje) select 'ZD'||to_char(d,'YYYYMMDD')||lpad(k::text,4,'0'),r,"
        "d+time '07:00'+make_interval(secs=>k*10),d-1,d+time '08:00'+make_interval(secs=>k*20),d,a,0,a,a,0,0,0,'储值卡',"
        "'801','yjz','已结账单',m,'会员','801',1,1,',',0 from gb",
        "insert into zdfkmxkf (zdfkmx_bh,zdfkmx_zdh,zdfkmx_fkfs,zdfkmx_fkje,zdfkmx_hybh,zdfkmx_djqh,zdfkmx_fksm,zdfkmx_fksj,"
        "zdfkmx_czy,zdfkmx_fjh,zdfkmx_fkfsmc,zdfkmx_bkmx,zdfkmx_lx) select 'GP'||i,'ZD'||to_char(d,'YYYYMMDD')||"
        "lpad(k::text,4,'0'),'储值卡',a,m,' ',' ',d+time '08:00'+make_interval(secs=>k*20),'801',r,'储值卡','*','结账收款' "
        "from gb",
        "insert into xfxxedkf (xfxx_xh,xfxx_ktlsh,xfxx_ctbh,xfxx_xmbh,xfxx_xmmc,xfxx_xmlxbh,xfxx_xmlxmc,xfxx_dw,xfxx_xmdj,"
        "xfxx_dzbl,xfxx_dzdj,xfxx_xfsl,xfxx_xfje,xfxx_yfje,xfxx_dctime,xfxx_yijie,xfxx_jzdh,xfxx_ldsj,xfxx_jstime,xfxx_czy) "
        "select 'GX'||i,'GS'||i,r,'G'||lpad((1+i%" + n(s.items) + ")::text,5,'0'),'集团商品'||(1+i%" + n(s.items) + "),"
        "'G'||lpad((1+i%" + n(s.categories) + ")::text,3,'0'),'集团小类'||(1+i%" + n(s.categories) + "),'份',a,1,a,1,a,0,"
        "d+time '07:30'+make_interval(secs=>k*10),'Y','ZD'||to_char(d,'YYYYMMDD')||lpad(k::text,4,'0'),"
        "d+time '08:00'+make_interval(secs=>k*20),d+time '08:00'+make_interval(secs=>k*20),'801' from gb",
        "drop table gb",
    };
    for (const QString& step : steps)
        if (!exec(db, step)) return false;
    return true;
}

// The occupied rooms, checked in through the fixtures as the desk writes them.
bool occupy(const QSqlDatabase& db, const Sizes& s)
{
    for (int i = 1; i <= s.occupied; ++i) {
        const int room = 1 + (i * s.rooms / s.occupied) % s.rooms;
        test::StayOptions o;
        test::StayRoom& r = o.rooms.first();
        r.room = QStringLiteral("R%1").arg(room, 5, 10, QChar(u'0'));
        r.key = QStringLiteral("GK%1").arg(i, 6, 10, QChar(u'0'));
        r.price = Money::fromFen(20000 + (i % 40) * 100);
        r.departure = kNow.addDays(1 + i % 3);
        o.guests = {test::Guest{.name = QStringLiteral("客人%1").arg(i)}};
        o.openedAt = kNow.addSecs(-3600 * (1 + i % 48));
        o.deposit = Money::fromFen(50000);
        if (!test::registerStay(db, o).ok) return false;
    }
    return true;
}

// The group's template on the test server, built when missing: the test
// template with the group's data, analysed. Its name carries the scale.
QString groupTemplate(double scale, QString* error)
{
    return test::ensureDataTemplate(
        QStringLiteral("g%1_%2").arg(kDataVersion).arg(qRound(scale * 10000)),
        [scale](const QSqlDatabase& db) {
            std::printf("building the group's data set (scale %.4g) once…\n", scale);
            std::fflush(stdout);
            QElapsedTimer t;
            t.start();
            Clock::set(kNow, true);
            const Sizes sizes = sizesAt(scale);
            const bool ok = fillGroup(db, sizes) && occupy(db, sizes);
            std::printf("built in %.1f s\n", t.elapsed() / 1000.0);
            return ok;
        },
        error);
}

// The bare SQL: the statement sent through libpq, its rows received whole
// and nothing made of them. Values bound as $1, $2, … texts. The reply, or
// null after printing the refusal.
PGresult* bareReply(const QSqlDatabase& db, const QString& sql, const QStringList& values)
{
    PGconn* conn = *static_cast<PGconn* const*>(db.driver()->handle().constData());
    std::vector<QByteArray> texts;
    std::vector<const char*> params;
    for (const QString& v : values) texts.push_back(v.toUtf8());
    for (const QByteArray& t : texts) params.push_back(t.constData());
    PGresult* r = PQexecParams(conn, sql.toUtf8().constData(), int(params.size()), nullptr, params.data(), nullptr,
                               nullptr, 0);
    if (PQresultStatus(r) == PGRES_TUPLES_OK) return r;
    std::fprintf(stderr, "%s\n%s\n", qPrintable(sql), PQresultErrorMessage(r));
    PQclear(r);
    return nullptr;
}

// The count of the rows of the bare SQL, -1 when refused.
int bareRows(const QSqlDatabase& db, const QString& sql, const QStringList& values = {})
{
    PGresult* r = bareReply(db, sql, values);
    const int rows = r ? PQntuples(r) : -1;
    PQclear(r);
    return rows;
}

// The first value of the bare SQL's first row, as its text.
QString bareValue(const QSqlDatabase& db, const QString& sql, const QStringList& values = {})
{
    PGresult* r = bareReply(db, sql, values);
    const QString out = r && PQntuples(r) > 0 ? QString::fromUtf8(PQgetvalue(r, 0, 0)) : QString();
    PQclear(r);
    return out;
}

// Notes which of the widgets it watches got a paint event.
class PaintsSeen : public QObject {
public:
    QSet<QObject*> painted;
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::Paint) painted.insert(watched);
        return false;
    }
};

// Paints what is pending, as the event loop would before the window is seen. The
// loop's own paint is the one timed: the window and a visible list are painted
// here only when the loop did not paint them (painting them again would time a
// second and third paint the user never waits for).
void paint(QWidget* w)
{
    PaintsSeen seen;
    QList<QWidget*> viewports;
    for (auto* view : w->findChildren<QAbstractItemView*>()) viewports << view->viewport();
    w->installEventFilter(&seen);
    for (QWidget* v : viewports) v->installEventFilter(&seen);
    QApplication::processEvents();
    if (!seen.painted.contains(w)) w->repaint();
    for (QWidget* v : viewports)
        if (v->isVisible() && !seen.painted.contains(v)) v->repaint();
}

// A statement's :a1, :a2, … as libpq's $1, $2, … (from the highest down, so
// :a12 is not taken for :a1).
QString positional(QString sql)
{
    for (int i = 400; i >= 1; --i) sql.replace(QStringLiteral(":a%1").arg(i), QStringLiteral("$%1").arg(i));
    return sql;
}

// A window opened as the program opens it: sized, shown and painted.
void openWindow(QWidget& w)
{
    w.resize(1200, 800);
    w.show();
    paint(&w);
}

// Texts held in memory, shown as a list: no statement, no conversion.
class TextTable : public QAbstractTableModel {
public:
    QStringList headers;
    QList<QStringList> rows;
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(rows.size()); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(headers.size()); }
    QVariant data(const QModelIndex& i, int role) const override
    {
        return role == Qt::DisplayRole ? QVariant(rows[i.row()][i.column()]) : QVariant();
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (o == Qt::Horizontal && role == Qt::DisplayRole) return headers.value(section);
        return QAbstractTableModel::headerData(section, o, role);
    }
};

// A settings page's first screen as stock Qt builds it: its tabs, a row of
// buttons, the filters' labels and boxes, the first tab's grid and a count
// below, the grid's texts (the page's first page) held in memory. What the
// toolkit alone costs to build, show and paint the same window: the floor
// under the page's figure.
struct StockPage {
    QStringList tabs;
    QStringList buttons;
    QStringList labels;   // each followed by a box
    bool buttonsOnTab = false;   // above the grid, not above the tabs
    QStringList headers;
    QList<QStringList> rows;
};

// A page's shape from its captions and the texts its grid's `model` shows.
StockPage stockPage(QStringList tabs, QStringList buttons, QStringList labels, bool buttonsOnTab,
                    const QAbstractItemModel& model)
{
    StockPage out{std::move(tabs), std::move(buttons), std::move(labels), buttonsOnTab, {}, {}};
    for (int c = 0; c < model.columnCount(); ++c) out.headers << model.headerData(c, Qt::Horizontal).toString();
    for (int r = 0; r < model.rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < model.columnCount(); ++c) row << model.index(r, c).data().toString();
        out.rows << row;
    }
    return out;
}

// The grid drawn by hand: a caption row, the rows that fit, the lines
// between them and a scroll bar; no item view, header, delegate or
// selection. How much of a page's cost the item view itself is.
class PaintedGrid : public QWidget {
public:
    explicit PaintedGrid(const StockPage& shape) : m_shape(shape)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        m_bar = new QScrollBar(Qt::Vertical, this);
        m_bar->setRange(0, int(shape.rows.size()));
    }

protected:
    void resizeEvent(QResizeEvent*) override
    {
        m_bar->setGeometry(width() - m_bar->sizeHint().width(), 0, m_bar->sizeHint().width(), height());
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const int rowHeight = 22;
        const int right = m_bar->x();
        const int columns = qMax(1, int(m_shape.headers.size()));
        const int columnWidth = right / columns;
        p.fillRect(rect(), palette().base());
        p.fillRect(0, 0, right, rowHeight, palette().button());
        for (int c = 0; c < columns; ++c)
            p.drawText(QRect(c * columnWidth, 0, columnWidth, rowHeight), Qt::AlignCenter, m_shape.headers.value(c));
        for (int r = 0; r < m_shape.rows.size() && rowHeight * (r + 1) < height(); ++r) {
            const int y = rowHeight * (r + 1);
            p.setPen(palette().text().color());
            for (int c = 0; c < columns; ++c)
                p.drawText(QRect(c * columnWidth + 3, y, columnWidth - 6, rowHeight), Qt::AlignVCenter | Qt::AlignLeft,
                           m_shape.rows[r].value(c));
            p.setPen(palette().mid().color());
            p.drawLine(0, y + rowHeight - 1, right, y + rowHeight - 1);
        }
        for (int c = 1; c < columns; ++c) p.drawLine(c * columnWidth, 0, c * columnWidth, height());
    }

private:
    const StockPage& m_shape;
    QScrollBar* m_bar = nullptr;
};

void openStockPage(const StockPage& shape, bool paintedGrid = false)
{
    QWidget page;
    auto* root = new QVBoxLayout(&page);
    auto* buttons = new QHBoxLayout;
    for (const QString& caption : shape.buttons) buttons->addWidget(new QPushButton(caption));
    buttons->addStretch();
    if (!shape.buttonsOnTab) root->addLayout(buttons);
    auto* tabs = new QTabWidget(&page);
    root->addWidget(tabs);
    auto* first = new QWidget;
    tabs->addTab(first, shape.tabs.value(0));
    for (int i = 1; i < shape.tabs.size(); ++i) tabs->addTab(new QWidget, shape.tabs[i]);
    auto* layout = new QVBoxLayout(first);
    if (shape.buttonsOnTab) layout->addLayout(buttons);
    auto* filters = new QHBoxLayout;
    for (const QString& label : shape.labels) {
        filters->addWidget(new QLabel(label));
        filters->addWidget(new QLineEdit);
    }
    filters->addStretch();
    layout->addLayout(filters);
    if (paintedGrid) {
        layout->addWidget(new PaintedGrid(shape), 1);
    } else {
        auto* model = new TextTable;
        model->setParent(&page);
        model->headers = shape.headers;
        model->rows = shape.rows;
        auto* grid = new QTableView;
        grid->setModel(model);
        grid->setSelectionBehavior(QAbstractItemView::SelectRows);
        layout->addWidget(grid);
    }
    layout->addWidget(new QLabel(QStringLiteral("共%1个").arg(shape.rows.size())));
    openWindow(page);
}

struct Row {
    QString name;
    int rows = 0;
    double program = 0, bare = 0;
    QString note = {};   // the program's column when it says more than a time
};

const QString kMemberFields = QStringLiteral(
    "hy_bh,hy_mc,hy_xb,hy_lx,hy_jb,hy_zt,hy_kye,hy_jf,hy_xfje,hy_xfcs,hy_dh,hy_sj,hy_name,hy_sr,hy_je,hy_bate,hy_edate,"
    "hy_zjlx,hy_zjbh,hy_email,hy_gw,hy_jsr,hy_dz,hy_bz");

} // namespace

int main(int argc, char** argv)
{
    // the offscreen platform's note on every window shown says nothing here
    static const QtMessageHandler passOn = qInstallMessageHandler(nullptr);
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& text) {
        if (!text.contains(QLatin1String("propagateSizeHints"))) passOn(type, context, text);
    });
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.contains(QLatin1String(bench::kStartChildFlag))) return bench::runStartChild(args);
    const double scale = argumentValue(args, "--scale", 1.0);
    const int iterations = qMax(1, int(argumentValue(args, "--iterations", 5)));

    QString error;
    const QString tpl = groupTemplate(scale, &error);
    if (tpl.isEmpty()) {
        std::fprintf(stderr, "no group template: %s\n", qPrintable(error));
        return 2;
    }
    test::TestDatabase tdb(QStringLiteral("bench_group"), tpl);
    if (!tdb.isValid()) {
        std::fprintf(stderr, "no test database: %s\n", qPrintable(tdb.error()));
        return 2;
    }
    const QSqlDatabase db = tdb.db();
    Clock::set(kNow, true);

    // --only TEXT: the operations whose name holds TEXT (a later one may need an earlier one's window)
    QString only;
    for (int i = 1; i + 1 < args.size(); ++i)
        if (args[i] == u"--only") only = args[i + 1];
    QList<Row> table;
    auto measure = [&](const QString& name, const std::function<int()>& program, const std::function<int()>& bare) {
        if (!only.isEmpty() && !name.contains(only)) return;
        Row row{name};
        int bareCount = 0;
        const auto [p, b] = interleavedMedians([&] { row.rows = program(); }, [&] { bareCount = bare(); }, iterations);
        row.program = p;
        row.bare = b;
        if (bareCount != row.rows)
            std::fprintf(stderr, "%s: the program shows %d rows, the bare SQL %d\n", qPrintable(name), row.rows, bareCount);
        table << row;
        std::printf("%-44s %8d rows %9.1f ms  bare %8.1f ms  ratio %5.1f\n", qPrintable(name), row.rows, p, b,
                    b > 0 ? p / b : 0.0);
        std::fflush(stdout);
    };

    // ---- Cardlume --------------------------------------------------------------------
    membership::MemberSession members;
    members.db = db;
    members.local = db;
    members.operatorCode = QStringLiteral("801");
    members.businessLineCode = QStringLiteral("kf");
    members.line = membership::businessLineFor(QStringLiteral("kf"));
    const QString everyMember =
        QStringLiteral("select ") + kMemberFields + QStringLiteral(" from hy,hyjb where hy_jbbh=hyjb_bh order by hy_bh");
    measure(
        QStringLiteral("Cardlume's member window opening"),
        [&] {
            membership::MemberWindow w(members);
            openWindow(w);
            return w.members().totalRows();
        },
        [&] { return bareRows(db, everyMember); });
    {
        membership::MemberWindow w(members);
        openWindow(w);
        measure(
            QStringLiteral("stored-value balance list, every member"),
            [&] {
                w.balanceList()->search();
                paint(w.balanceList());
                return w.members().totalRows();
            },
            [&] { return bareRows(db, everyMember); });
        measure(
            QStringLiteral("advanced member query"),
            [&] {
                // the balance between 0 and 799: two fifths of the members
                membership::AdvancedQueryDialog dialog(members, w.members(), &w);
                dialog.findChild<QCheckBox*>(QStringLiteral("check_ye"))->setChecked(true);
                dialog.findChild<QLineEdit*>(QStringLiteral("eye1"))->setText(QStringLiteral("0"));
                dialog.findChild<QLineEdit*>(QStringLiteral("eye2"))->setText(QStringLiteral("799"));
                dialog.confirm();
                paint(&w);
                return w.members().totalRows();
            },
            [&] {
                return bareRows(db,
                                QStringLiteral("select ") + kMemberFields
                                    + QStringLiteral(" from hy,hyjb where hy_jbbh=hyjb_bh and hy_kye between 0 and 799 "
                                                     "order by hy_bh"));
            });
    }

    // ---- Tunelume --------------------------------------------------------------------
    ConnectionValues values;
    values.siteCode = QStringLiteral("1001");
    settings::SettingsSession settingsSession(db, values);
    settingsSession.account.code = QStringLiteral("801");
    // each page and its bare SQL on a connection, kept apart for the floors below
    const std::function<int()> cataloguePage = [&] {
        settings::CataloguePage page(settingsSession);
        openWindow(page);
        return page.itemModel()->totalRows();
    };
    const auto catalogueBare = [](const QSqlDatabase& on) {
        // the rows the first screen shows: the items (the category tree and
        // tabs are read when first dropped down or shown)
        return bareRows(on, QStringLiteral("select cpzl_bm,cpzl_mc,cpzl_mc1,cpzl_mc2,cpzl_lx,cpzl_jjdw,cpzl_dwjg,"
                                           "cpzl_hyjg,cpzl_cb,cpzl_bzsl,cpzl_tcbj,cpzl_sjcp,cpzl_tzgy,cpxl_mc from "
                                           "cpzl,cpxl where cpxl_bh=cpzl_lx order by cpzl_bm"));
    };
    const std::function<int()> itemPicker = [&] {
        PickerResult picked;
        ItemPicker picker([&](const QString& s) { return hotel::catalogue::pickerItems(db, s); }, picked);
        picker.show();
        paint(&picker);
        return picker.model()->totalRows();
    };
    const auto pickerBare = [](const QSqlDatabase& on) {
        return bareRows(on, QStringLiteral("select cpzl_bm,cpzl_mc,cpzl_jjdw,cpzl_dwjg,cpxl_mc from cpzl,cpxl "
                                           "where cpxl_bh=cpzl_lx order by cpzl_bm"));
    };
    const std::function<int()> venuePage = [&] {
        settings::VenueLayoutPage page(settingsSession, Department::Rooms);
        openWindow(page);
        return page.roomModel()->totalRows();
    };
    const auto venueBare = [](const QSqlDatabase& on) {
        // the rows the first screen shows: the type list's and the units (the
        // types' and areas' tabs are read when first shown)
        bareRows(on, QStringLiteral("select ctlx_mc,ctlx_bh from ctlxkf order by ctlx_bh"));
        return bareRows(on, QStringLiteral("select ctxx_bh,ctxx_mc,ctlx_mc,ctqy_mc,ctxx_dh,ctxx_lock from "
                                           "ctxxkf,ctqykf,ctlxkf where ctxx_lx=ctlx_bh and ctxx_qy=ctqy_bh "
                                           "order by ctxx_lx,ctxx_bh"));
    };
    measure(QStringLiteral("Tunelume's catalogue page"), cataloguePage, [&] { return catalogueBare(db); });
    measure(QStringLiteral("item picker, blank search"), itemPicker, [&] { return pickerBare(db); });
    measure(QStringLiteral("venue layout page, rooms"), venuePage, [&] { return venueBare(db); });
    {
        // each page's captions and the texts of its first page, taken once
        StockPage catalogueShape, venueShape;
        int items = 0, units = 0;
        {
            settings::CataloguePage page(settingsSession);
            items = page.itemModel()->totalRows();
            catalogueShape = stockPage({QStringLiteral("商品信息"), QStringLiteral("商品大类"), QStringLiteral("商品小类")},
                                       {QStringLiteral("添加 [F5]"), QStringLiteral("修改 [F4]"), QStringLiteral("删除 [Del]"),
                                        QStringLiteral("打印"), QStringLiteral("导出")},
                                       {QStringLiteral("编码、名称、简拼、条码："), QStringLiteral("商品类型")}, false,
                                       *page.itemModel());
        }
        {
            settings::VenueLayoutPage page(settingsSession, Department::Rooms);
            units = page.roomModel()->totalRows();
            venueShape = stockPage({QStringLiteral("房间"), QStringLiteral("房间类型"), QStringLiteral("房间区域")},
                                   {QStringLiteral("添加 [F5]"), QStringLiteral("修改 [F4]"), QStringLiteral("删除 [Del]")},
                                   {QStringLiteral("房间编号、名称："), QStringLiteral("房间类型：")}, true,
                                   *page.roomModel());
        }
        struct Reference {
            QString name;
            const StockPage& shape;
            bool paintedGrid;
            int rows;
            std::function<int(const QSqlDatabase&)> bare;
        };
        const Reference references[] = {
            {QStringLiteral("the catalogue page in stock Qt, rows in memory"), catalogueShape, false, items, catalogueBare},
            {QStringLiteral("the venue page in stock Qt, rows in memory"), venueShape, false, units, venueBare},
            {QStringLiteral("the venue page in stock Qt, grid painted by hand"), venueShape, true, units, venueBare},
        };
        for (const Reference& r : references)
            measure(
                r.name,
                [&] {
                    openStockPage(r.shape, r.paintedGrid);
                    return r.rows;
                },
                [&] { return r.bare(db); });
    }

    // ---- Desklume --------------------------------------------------------------------
    {
        auto session = test::deskSession(db);
        QTemporaryDir dir;
        IniFile ini(dir.filePath(QStringLiteral("kfOpen.ini")));
        std::unique_ptr<desk::RoomBoard> board;
        measure(
            QStringLiteral("desk room board built"),
            [&] {
                board.reset();
                board = std::make_unique<desk::RoomBoard>(*session, ini);
                board->resize(1400, 900);
                board->show();
                board->FormShowBoard();
                board->refresh();
                paint(board.get());
                return board->roomCount();
            },
            [&] { return desk::bareRefresh(db, session->currentTimeSlot, Clock::now()) ? sizesAt(scale).rooms : -1; });
        measure(
            QStringLiteral("desk room board timer refresh"),
            [&] {
                board->refresh();
                paint(board.get());
                return board->roomCount();
            },
            [&] { return desk::bareRefresh(db, session->currentTimeSlot, Clock::now()) ? sizesAt(scale).rooms : -1; });
    }

    // ---- one settlement among the year's bills ---------------------------------------
    {
        using namespace desk::settlement;
        auto session = test::deskSession(db);
        session->account.code = QStringLiteral("888");
        // open stays in turn: the program settles one, the bare SQL the next
        QList<QPair<QString, QString>> stays;   // room, stay
        {
            QSqlQuery q(db);
            q.exec(QStringLiteral("select ktdjxx_ctbh,ktdjxx_xh from kfdjxx where ktdjxx_xfzt_e='true' order by ktdjxx_xh"));
            while (q.next()) stays << qMakePair(q.value(0).toString(), q.value(1).toString());
        }
        // both cards hold enough for every settlement of the run
        exec(db, QStringLiteral("update hy set hy_kye=1000000 where hy_bh in ('M001999','M003999')"));
        int next = 0;
        const auto program = [&] {
            const QString room = stays.value(next++).first;
            LoadResult load = loadSettlement(*session, room);
            if (!load.ok) return std::fprintf(stderr, "load failed: %s\n", qPrintable(load.message)), 0;
            addPaymentLine(db, PaymentTarget{load.draft.mainStay, session->account.code, load.draft.room,
                                             QStringLiteral("普通宾客")},
                           PaymentLine{kStoredValueMethod, load.draft.consumption, QStringLiteral("M001999"), {}, {}});
            CheckoutRequest request;
            request.cash = Money();
            const CheckoutResult r = settle(*session, load.draft, request);
            if (!r.ok) std::fprintf(stderr, "settlement refused: %s\n", qPrintable(r.message));
            return r.ok ? 1 : 0;
        };
        // the desk starts from the room, as the program does: its open stay first
        const auto bare = [&] {
            const QString room = stays.value(next++).first;
            QSqlQuery q(db);
            if (!run(q, "select ktdjxx_xh from kfdjxx where ktdjxx_ctbh=:a1 and Ktdjxx_xfzt_e='true'", {room})
                || !q.next())
                return 0;
            return bareSettle(db, q.value(0).toString(), room, QStringLiteral("M003999")) ? 1 : 0;
        };
        const QString name = QStringLiteral("one settlement with a member card");
        measure(name, program, bare);
        if (only.isEmpty() || name.contains(only)) {
            int rows = 0;
            const int programTrips = roundTrips(db, [&] { rows = program(); });
            const int bareTrips = roundTrips(db, [&] { rows += bare(); });
            std::printf("%-44s round trips %d, bare %d%s\n", qPrintable(name), programTrips, bareTrips,
                        rows == 2 ? "" : " (failed)");
        }
    }

    // ---- the year's statistics -------------------------------------------------------
    {
        using namespace desk::queries;
        const DayRange year = DayRange::days(kLastDay.addDays(-364), kLastDay);
        const QStringList p = {year.fromText(), year.untilText()};
        const QStringList settled = settledCategories(db);
        const QStringList open = openCategories(db);
        auto deskSession = test::deskSession(db);
        measure(
            QStringLiteral("year's daily summary"),
            [&] {
                // as the desk opens it: the year in its range, find, the first rows painted, the footers filled
                DailySummaryWindow w(*deskSession);
                w.setRange(year);
                openWindow(w);
                w.find();
                w.tabs()->setCurrentIndex(1);
                paint(&w);
                return w.departed().totalRows();
            },
            [&] {
                // the statements the window sends for its first screen: the
                // category names, the payments, the departed bills' totals
                // and first page, the staying guests
                bareRows(db, QStringLiteral("with recursive c(n) as (select min(Xfxx_xmlxmc) from xfxxedkf union all "
                                            "select (select min(Xfxx_xmlxmc) from xfxxedkf where Xfxx_xmlxmc>c.n) "
                                            "from c where c.n is not null) select n from c where n is not null order by n"));
                bareRows(db, QStringLiteral("select distinct Xfxx_xmlxmc from xfxxkf where Xfxx_xmlxmc is not null "
                                            "order by Xfxx_xmlxmc"));
                bareRows(db,
                         QStringLiteral("select zdfkmx_fkfs,zdfkmx_lx,count(*),sum(zdfkmx_fkje),sum(sum(zdfkmx_fkje)) over "
                                        "(partition by zdfkmx_lx) from zdfkmxkf where zdfkmx_fksj>=$1 and zdfkmx_fksj<$2 "
                                        "group by 1,2 order by 2,1"),
                         p);
                const PagedQuery departed = departedBillsQuery(year, settled);
                const int count = bareValue(db, positional(departed.totalsSql), departed.totalsValues).toInt();
                bareRows(db,
                         positional(QString(departed.sql)
                                        .replace(QStringLiteral("{after}"), QStringLiteral("true"))
                                        .replace(QStringLiteral("{limit}"), QStringLiteral("limit %1").arg(RowPages::kPage))),
                         departed.values);
                QStringList openParams = p;
                const QString openColumns = categorySumColumns(QStringLiteral("x.Xfxx_xfje"),
                                                               QStringLiteral("x.Xfxx_xmlxmc"), open, openParams);
                bareRows(db,
                         positional(QStringLiteral("select s.ktdjxx_xh,s.ktdjxx_ctbh,s.Ktdjxx_xfzt,s.Ktdjxx_xfje,"
                                                   "s.Ktdjxx_yfk,s.Ktdjxx_jdsj,(s.Ktdjxx_yfk-s.Ktdjxx_xfje)")
                                    + openColumns
                                    + QStringLiteral(" from kfdjxx s join xfxxkf x on x.Xfxx_ktlsh=s.ktdjxx_xh where "
                                                     "s.Ktdjxx_xfzt_e='true' and s.Ktdjxx_jdsj>=:a1 and s.Ktdjxx_jdsj<:a2 "
                                                     "group by s.ktdjxx_xh order by s.ktdjxx_ctbh,s.ktdjxx_xh")),
                         openParams);
                return count;
            });
        measure(
            QStringLiteral("year's consumption statistics"),
            [&] { return int(consumptionTotals(db, year, LineBook::Settled, false).items.size()); },
            [&] {
                // one statement: the window sums its categories from the items
                return bareRows(db,
                                QStringLiteral("select * from (select xfxx_xmlxbh,xfxx_xmlxmc,xfxx_xmbh,xfxx_xmmc,xfxx_dw,"
                                               "round(avg(xfxx_dzdj),2) dzdj,sum(xfxx_xfsl),sum(xfxx_xfje),"
                                               "sum(xfxx_xfje-xfxx_yfje),sum(xfxx_yfje) from xfxxedkf where "
                                               "xfxx_dctime>=$1 and xfxx_dctime<$2 group by xfxx_xmbh,xfxx_dw,xfxx_xmlxbh,"
                                               "xfxx_xmlxmc,xfxx_xmmc) t order by xfxx_xmlxmc,xfxx_xmlxbh,xfxx_xmbh,xfxx_dw,"
                                               "xfxx_xmmc"),
                                p);
            });
    }

    // ---- the programs' starts: a child process each, median of the runs --------------
    {
        // the bare SQL of each first screen: the member window's list, the board's refresh
        auto deskSession = test::deskSession(db);
        const QString firstMembers = membership::searchMembers(membership::MemberSource::WithLevels, QString(), false).sql;
        const int boardRooms = sizesAt(scale).rooms;
        const std::function<int()> bareCardlume = [&] { return bareRows(db, firstMembers); };
        const std::function<int()> bareDesk = [&] {
            return desk::bareRefresh(db, deskSession->currentTimeSlot, Clock::now()) ? boardRooms : -1;
        };
        for (const auto& [program, name, bare] :
             {std::tuple{bench::StartedProgram::Cardlume, QStringLiteral("Cardlume start to a usable window"), bareCardlume},
              std::tuple{bench::StartedProgram::Desklume, QStringLiteral("Desklume start to a settled board"), bareDesk}}) {
            if (!only.isEmpty() && !name.contains(only)) continue;
            std::vector<double> usable, afterLogin, login, peak, bareMs;
            int rows = 0, bareCount = 0;
            for (int i = 0; i < iterations; ++i) {
                const bench::StartFigures f = bench::measureStart(program, tdb.name());
                if (!f.ok) {
                    std::fprintf(stderr, "%s: the child reported nothing\n", qPrintable(name));
                    continue;
                }
                rows = f.rows;
                usable.push_back(f.toUsableMs);
                afterLogin.push_back(f.afterLoginMs);
                login.push_back(f.loginMs);
                peak.push_back(f.peakMb);
                const auto t0 = std::chrono::steady_clock::now();
                bareCount = bare();
                bareMs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
            }
            if (usable.empty()) continue;
            if (bareCount != rows)
                std::fprintf(stderr, "%s: the program shows %d rows, the bare SQL %d\n", qPrintable(name), rows, bareCount);
            Row row{name, rows};
            row.bare = median(bareMs);
            if (program == bench::StartedProgram::Cardlume) {
                row.program = median(usable);
                row.note = QStringLiteral("%1 ms from the start, %2 MB").arg(row.program, 0, 'f', 0).arg(median(peak), 0, 'f', 0);
            } else {
                row.program = median(afterLogin);
                row.note = QStringLiteral("%1 ms after the login (the login itself %2 ms; %3 ms from the start), %4 MB")
                               .arg(row.program, 0, 'f', 0)
                               .arg(median(login), 0, 'f', 0)
                               .arg(median(usable), 0, 'f', 0)
                               .arg(median(peak), 0, 'f', 0);
            }
            table << row;
            std::printf("%-44s %8d rows  %s  bare %8.1f ms  ratio %5.1f\n", qPrintable(name), rows, qPrintable(row.note),
                        row.bare, row.bare > 0 ? row.program / row.bare : 0.0);
            std::fflush(stdout);
        }
    }

    // ---- a member top-up, alone and in a chain -------------------------------------------
    // The desk's top-up window: alone it writes the top-up; in a chain it
    // makes sure of the head office first, then writes and uploads it. The
    // head office is a database of its own on the same server.
    if (only.isEmpty() || QStringLiteral("member top-up in a chain").contains(only)
        || QStringLiteral("member top-up without a chain").contains(only)) {
        const QString card = QStringLiteral("M000777");
        const auto request = [&](const hotel::chain::ChainQueue& chain) {
            return hotel::members::TopUpRequest{card, Money::fromFen(10000), Money::fromFen(10000), QStringLiteral("现金"),
                                                QStringLiteral("801"), QStringLiteral("zdfkmxkf"), Clock::now(), chain};
        };
        const auto alone = [&] {
            const hotel::members::MoneyResult r = hotel::members::topUpMember(db, request({}));
            if (!r.done) std::fprintf(stderr, "top-up refused: %s\n", qPrintable(r.message));
            return r.done ? 1 : 0;
        };
        PGconn* conn = *static_cast<PGconn* const*>(db.driver()->handle().constData());
        const auto bareCommand = [](PGconn* c, const char* sql, const std::vector<QByteArray>& values) {
            std::vector<const char*> params;
            for (const QByteArray& v : values) params.push_back(v.constData());
            PGresult* r = PQexecParams(c, sql, int(params.size()), nullptr, params.data(), nullptr, nullptr, 0);
            const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
            if (!ok) std::fprintf(stderr, "%s\n%s\n", sql, PQresultErrorMessage(r));
            PQclear(r);
            return ok;
        };
        measure(QStringLiteral("member top-up without a chain"), alone, [&] {
            // the member locked and read, its balance raised, the top-up and its payment line
            const QByteArray at = Clock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
            const std::vector<QByteArray> member = {card.toUtf8()};
            const std::vector<QByteArray> money = {card.toUtf8(), "100.00", at};
            const bool ok =
                bareCommand(conn, "begin", {})
                && bareCommand(conn, "select hy_bh,hy_mc,hy_jb,hy_jbbh,hy_zt,hy_lxbh,hy_kye from hy where hy_bh=$1 "
                                     "for update", member)
                && bareCommand(conn, "update hy set hy_kye=hy_kye+$2::numeric,hy_ljcz=hy_ljcz+$2::numeric "
                                     "where hy_bh=$1", {card.toUtf8(), "100.00"})
                && bareCommand(conn, "insert into hycz (hycz_id,hycz_bh,hycz_xm,hycz_jb,hycz_jbbh,hycz_date,"
                                     "hycz_czje,hycz_ssje,hycz_yhje,hycz_name,hycz_fkfs) select 'BT'||nextval("
                                     "'newid_seq'),hy_bh,hy_mc,hy_jb,hy_jbbh,$3,$2,$2,0,'801','现金' from hy "
                                     "where hy_bh=$1", money)
                && bareCommand(conn, "insert into zdfkmxkf (zdfkmx_bh,zdfkmx_zdh,zdfkmx_fkfs,zdfkmx_fkje,"
                                     "zdfkmx_hybh,zdfkmx_fksm,zdfkmx_fksj,zdfkmx_czy,zdfkmx_fkfsmc,zdfkmx_lx) "
                                     "values ('BP'||nextval('newid_seq'),'BT'||currval('newid_seq'),'现金',$2,$1,"
                                     "'会员充值',$3,'801','现金','会员充值')", money)
                && bareCommand(conn, "commit", {});
            if (!ok) bareCommand(conn, "rollback", {});
            return ok ? 1 : 0;
        });

        test::TestDatabase office(QStringLiteral("bench_group_office"));
        const test::TestServer server = test::testServer();
        auto chainSession = test::deskSession(db);
        chainSession->account.code = QStringLiteral("801");
        chainSession->chain = {QStringLiteral("Y"), server.serverName() + u'/' + office.name(), server.password,
                               QStringLiteral("BG01")};
        // the member's money lies at the head office
        if (!office.isValid()
            || !test::insertRow(office.db(), "hy",
                                {{"hy_bh", card}, {"hy_mc", "会员777"}, {"hy_lxbh", "cz"}, {"hy_zt", "正常"},
                                 {"hy_jb", "集团级别8"}, {"hy_jbbh", "GL8"}, {"hy_kye", "777"}, {"hy_ljcz", "0"}})) {
            std::fprintf(stderr, "no head office: %s\n", qPrintable(office.error()));
        } else {
            int uploads = 0;
            measure(
                QStringLiteral("member top-up in a chain"),
                [&] {
                    if (!desk::reachHeadOffice(*chainSession)) return 0;
                    const hotel::members::MoneyResult r =
                        hotel::members::topUpMember(db, request(desk::chainQueue(*chainSession)));
                    if (!r.done) std::fprintf(stderr, "top-up refused: %s\n", qPrintable(r.message));
                    const bool uploaded = r.done
                                          && hotel::chain::uploadChainAction(desk::chainUpload(*chainSession), r.id)
                                                 == hotel::chain::Uploaded;
                    uploads += uploaded ? 1 : 0;
                    return uploaded ? 1 : 0;
                },
                // the reference: the same top-up alone, and one round trip on the kept head-office connection
                [&] {
                    const int done = alone();
                    const QSqlDatabase ho = QSqlDatabase::database(hotel::chain::headOfficeConnectionName(db), false);
                    PGresult* r = PQexec(*static_cast<PGconn* const*>(ho.driver()->handle().constData()), "select 1");
                    const bool ok = PQresultStatus(r) == PGRES_TUPLES_OK;
                    PQclear(r);
                    return ok ? done : 0;
                });
            // every top-up once at the head office, nothing left waiting
            const QString applied = test::scalar(office.db(), "select count(*)||'/'||sum(hycz_czje) from hycz");
            if (applied != QStringLiteral("%1/%2.00").arg(uploads).arg(uploads * 100)
                || hotel::chain::queuedRows(db, hotel::chain::kDeskQueue) != 0)
                std::fprintf(stderr, "member top-up in a chain: %d uploads, the head office holds %s\n", uploads,
                             qPrintable(applied));
        }
        const QString name = hotel::chain::headOfficeConnectionName(db);
        if (QSqlDatabase::contains(name)) QSqlDatabase::database(name, false).close();
        QSqlDatabase::removeDatabase(name);
    }

    // ---- the settings windows' floor ---------------------------------------------------
    // The same windows over emptied tables (inside a transaction rolled back
    // after): what building, showing and painting them costs without a row,
    // against the bare SQL of every row, read on a second connection that
    // does not see the transaction.
    {
        QSqlDatabase full = QSqlDatabase::cloneDatabase(db, QStringLiteral("bench_group_full"));
        if (full.open() && QSqlDatabase(db).transaction()) {
            bool emptied = true;
            for (const char* table : {"cpzl", "cpxl", "cpdl", "ctxxkf", "ctlxkf", "ctqykf"})
                emptied = emptied && exec(db, QStringLiteral("delete from ") + QLatin1String(table));
            auto floor = [&](const QString& name, const std::function<int()>& program,
                             const std::function<int()>& bare) {
                if (!emptied || (!only.isEmpty() && !name.contains(only))) return;
                Row row{name};
                const auto [p, b] = interleavedMedians([&] { program(); }, [&] { row.rows = bare(); }, iterations);
                row.program = p;
                row.bare = b;
                table << row;
                std::printf("%-44s %8d rows %9.1f ms  bare %8.1f ms  ratio %5.1f\n", qPrintable(name), row.rows, p, b,
                            b > 0 ? p / b : 0.0);
                std::fflush(stdout);
            };
            floor(QStringLiteral("Tunelume's catalogue page, no rows (floor)"), cataloguePage,
                  [&] { return catalogueBare(full); });
            floor(QStringLiteral("item picker, blank search, no rows (floor)"), itemPicker,
                  [&] { return pickerBare(full); });
            floor(QStringLiteral("venue layout page, rooms, no rows (floor)"), venuePage, [&] { return venueBare(full); });
            QSqlDatabase(db).rollback();
        }
        full.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench_group_full"));

    std::printf("\n| operation | rows | program | bare SQL | ratio |\n|---|---|---|---|---|\n");
    for (const Row& r : table)
        if (!r.note.isEmpty())
            std::printf("| %s | %d | %s | %.0f ms | %.1f |\n", qPrintable(r.name), r.rows, qPrintable(r.note), r.bare,
                        r.bare > 0 ? r.program / r.bare : 0.0);
        else
            std::printf("| %s | %d | %.0f ms | %.0f ms | %.1f |\n", qPrintable(r.name), r.rows, r.program, r.bare,
                        r.bare > 0 ? r.program / r.bare : 0.0);
    return 0;
}
