// The guest records.
#include "desk/queries/ui/guestrecordswindow.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "desk/domain/session.h"
#include "desk/queries/guestrecords.h"
#include "desk/queries/ui/staywindows.h"
#include "foundation/base/messageservice.h"
#include "foundation/db/datacontrol.h"
#include "hotel/customers/customers.h"

namespace lume::desk::queries {

using hotel::customers::CustomerFilter;
using hotel::customers::findCustomers;
using hotel::customers::Listed;

namespace {

// Manages guest records on two pages, one for guests off the blacklist and one for those on it.
// find() searches whichever page is in front, and switching pages searches again, so a guest moved
// from one list to the other turns up there. Both pages share one period, whose fields stand on
// the first page. The actions follow one pattern: take the key of the current row, ask for
// confirmation, change the database, then reload the list. Photos appear in a small panel that
// floats over the window.
QList<ColumnSpec> guestColumns(bool withTime)
{
    QList<ColumnSpec> c = {{QStringLiteral("cust_xm"), QStringLiteral("宾客姓名")},
                           {QStringLiteral("cust_xb"), QStringLiteral("性别")},
                           {QStringLiteral("cust_zj"), QStringLiteral("证件类型")},
                           {QStringLiteral("cust_zjbh"), QStringLiteral("证件编号")},
                           {QStringLiteral("cust_lxdh"), QStringLiteral("联系电话")},
                           {QStringLiteral("cust_dwmc"), QStringLiteral("单位名称")}};
    // Only the page of guests off the blacklist shows the registration time, placed so that the
    // address stays the last column on both pages.
    if (withTime) c << ColumnSpec{QStringLiteral("cust_djnow"), QStringLiteral("登记时间"), ColumnFormat::DateTime};
    c << ColumnSpec{QStringLiteral("cust_dz"), QStringLiteral("联系地址")};
    return c;
}

// The first entry means all guests, so index 0 gives an empty string, as does -1; only the two
// entries after it pass their text on.
QString sexOf(const QComboBox* box) { return box->currentIndex() > 0 ? box->currentText() : QString(); }

// Double-click hides the photo; dragging it moves its panel.
class PhotoLabel : public QLabel {
public:
    // The panel is also the label's parent, so it is still there whenever the label handles an
    // event.
    explicit PhotoLabel(QWidget* panel) : QLabel(panel), m_panel(panel) {}
protected:
    void mouseDoubleClickEvent(QMouseEvent*) override { m_panel->hide(); }
    // The distance between pointer and panel is stored once and subtracted on every move. Pressed
    // at (500,300) with the panel at (100,50) it is (400,250); a pointer moved to (520,310) then
    // puts the panel at (120,60).
    void mousePressEvent(QMouseEvent* e) override { m_grab = e->globalPosition().toPoint() - m_panel->pos(); }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        // Without this check a drag with another button would move the panel too.
        if (e->buttons() & Qt::LeftButton) m_panel->move(e->globalPosition().toPoint() - m_grab);
    }
private:
    QWidget* m_panel;
    QPoint m_grab;
};

} // namespace

GuestRecordsWindow::GuestRecordsWindow(Session& session, QWidget* parent)
    : ListWindow(QStringLiteral("Tfbkxx"), QStringLiteral("宾客信息管理"), parent), m_session(session)
{
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    body()->addWidget(m_pages, 1);
    // The three layout pointers are passed by reference and set anew on each call. After the
    // second call bar, grid and side belong to the blacklist page, so everything meant for the
    // first page has to be added before it.
    auto page = [this](const QString& caption, QHBoxLayout*& bar, QVBoxLayout*& grid, QVBoxLayout*& side) {
        auto* w = new QWidget(m_pages);
        auto* root = new QVBoxLayout(w);
        bar = new QHBoxLayout;
        root->addLayout(bar);
        auto* middle = new QHBoxLayout;
        root->addLayout(middle, 1);
        grid = new QVBoxLayout;
        side = new QVBoxLayout;
        middle->addLayout(grid, 1);
        middle->addLayout(side);
        m_pages->addTab(w, caption);
    };
    auto button = [this](QHBoxLayout* bar, const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        // Push buttons in a dialog are auto-default, so Enter in a text field could otherwise
        // press one of them, such as the one that deletes a guest.
        b->setAutoDefault(false);
        bar->addWidget(b);
        return b;
    };
    auto filter = [this](QVBoxLayout* side, const QString& caption, QWidget* w) {
        side->addWidget(new QLabel(caption, this));
        side->addWidget(w);
    };

    // the guests off the blacklist
    QHBoxLayout* bar = nullptr;
    QVBoxLayout* grid = nullptr;
    QVBoxLayout* side = nullptr;
    page(QStringLiteral("入住宾客信息"), bar, grid, side);
    // shown without an action: disabled, as elsewhere
    button(bar, "BtnFjz", QStringLiteral("加入会员"))->setEnabled(false);
    connect(button(bar, "BtnUpdzd", QStringLiteral("入黑名单")), &QPushButton::clicked, this, &GuestRecordsWindow::blacklist);
    connect(button(bar, "BtnDc", QStringLiteral("删除")), &QPushButton::clicked, this, &GuestRecordsWindow::deleteGuest);
    connect(button(bar, "TransparentButton6", QStringLiteral("导出")), &QPushButton::clicked, this,
            [this] { exportView(m_guestGrid, QStringLiteral("入住宾客信息")); });
    bar->addStretch();
    PeriodCaptions captions;
    captions.begin = QStringLiteral("入住时间：");
    captions.end = QStringLiteral("至：");
    // This period box goes into the page's side column and is assigned to mainPeriod(), which the
    // preset menu of the second page works on as well.
    mainPeriod() = addPeriodBox(this, side, QString(), captions, allPresets(), [this] { find(); });
    m_sex = new QComboBox(this);
    m_sex->setObjectName(QStringLiteral("comxb"));
    m_sex->addItems({QStringLiteral("所有宾客"), QStringLiteral("男"), QStringLiteral("女")});
    m_text = new QLineEdit(this);
    m_text->setObjectName(QStringLiteral("ebh"));
    // The search button arrives with the period box but belongs below the two filters.
    // removeWidget() only takes it out of the layout and does not delete it, so it can be added
    // again further down.
    side->removeWidget(mainPeriod().find);
    filter(side, QStringLiteral("性    别"), m_sex);
    filter(side, QStringLiteral("姓名、证件编号、电话..."), m_text);
    side->addWidget(mainPeriod().find);
    side->addStretch();
    m_guests = new RowsModel(guestColumns(true), this);
    m_guestGrid = addListGrid(this, QStringLiteral("cxGrid2"), m_guests);
    grid->addWidget(m_guestGrid, 1);
    addFooter(grid, QStringLiteral("cxGrid2Footer"), m_guests, {QStringLiteral("共%1条记录"), {}});
    auto* menu = new QMenu(m_guestGrid);
    menu->setObjectName(QStringLiteral("PopupMenu1"));
    connect(menu->addAction(QStringLiteral("显示照片")), &QAction::triggered, this, &GuestRecordsWindow::showPhoto);
    menu->addSeparator();
    menu->addAction(QStringLiteral("加入会员"))->setEnabled(false);
    connect(menu->addAction(QStringLiteral("入黑名单")), &QAction::triggered, this, &GuestRecordsWindow::blacklist);
    connect(menu->addAction(QStringLiteral("删    除")), &QAction::triggered, this, &GuestRecordsWindow::deleteGuest);
    // Qt emits customContextMenuRequested only under this policy.
    m_guestGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scrolling view the position is relative to the viewport, so it is mapped from there;
    // mapping from the grid itself would shift the menu by the size of the headers.
    connect(m_guestGrid, &QWidget::customContextMenuRequested, this,
            [this, menu](const QPoint& at) { menu->popup(m_guestGrid->viewport()->mapToGlobal(at)); });

    // the blacklist
    page(QStringLiteral("黑名单信息"), bar, grid, side);
    button(bar, "TransparentButton1", QStringLiteral("添加"))->setEnabled(false);
    button(bar, "TransparentButton2", QStringLiteral("修改"))->setEnabled(false);
    connect(button(bar, "TransparentButton3", QStringLiteral("删除")), &QPushButton::clicked, this,
            &GuestRecordsWindow::release);
    connect(button(bar, "TransparentButton4", QStringLiteral("导出")), &QPushButton::clicked, this,
            [this] { exportView(m_blackGrid, QStringLiteral("黑名单信息")); });
    bar->addStretch();
    m_sex2 = new QComboBox(this);
    m_sex2->setObjectName(QStringLiteral("exb1"));
    m_sex2->addItems({QStringLiteral("所有宾客"), QStringLiteral("男"), QStringLiteral("女")});
    m_text2 = new QLineEdit(this);
    m_text2->setObjectName(QStringLiteral("exm1"));
    filter(side, QStringLiteral("性    别"), m_sex2);
    filter(side, QStringLiteral("姓名、证件编号、电话..."), m_text2);
    auto* find2 = new QToolButton(this);
    find2->setObjectName(QStringLiteral("RzToolButton1"));
    find2->setText(QStringLiteral("查询"));
    // The blacklist page has no date fields of its own. Its presets change the shared period, and
    // findBlacklist() reads that period, so dates set on the first page limit this list too.
    addPresetMenu(find2, allPresets(), [this](DatePreset p) { mainPeriod().apply(p); }, QStringLiteral("2"));
    connect(find2, &QToolButton::clicked, this, &GuestRecordsWindow::findBlacklist);
    side->addWidget(find2);
    side->addStretch();
    m_blacklisted = new RowsModel(guestColumns(false), this);
    m_blackGrid = addListGrid(this, QStringLiteral("cxGrid1"), m_blacklisted);
    grid->addWidget(m_blackGrid, 1);

    // Connected only now because adding the first tab already emits currentChanged, and find()
    // needs the filters and models of both pages.
    connect(m_pages, &QTabWidget::currentChanged, this, [this] { find(); });

    // The panel is a child of the window but in no layout, which is what lets it be dragged about
    // and lie over the grids.
    m_photoPanel = new QWidget(this);
    m_photoPanel->setObjectName(QStringLiteral("panbz"));
    // A child widget paints no background by default, so the grid would show through around the
    // photo.
    m_photoPanel->setAutoFillBackground(true);
    auto* photoLayout = new QVBoxLayout(m_photoPanel);
    m_photo = new PhotoLabel(m_photoPanel);
    m_photo->setObjectName(QStringLiteral("Imagephoto"));
    photoLayout->addWidget(m_photo);
    m_photoPanel->hide();
    setFindOnShow(true);
}

void GuestRecordsWindow::find()
{
    if (m_pages->currentIndex() == 1)
        findBlacklist();
    else
        findGuests();
}

void GuestRecordsWindow::findGuests()
{
    // CustomerFilter is filled by position: period, side of the blacklist, sex, search text.
    const CustomerFilter f{period().range(), Listed::OffBlacklist, sexOf(m_sex), m_text->text()};
    load(m_guests, [&] { return findCustomers(m_session.db, f); });
}

void GuestRecordsWindow::findBlacklist()
{
    const CustomerFilter f{period().range(), Listed::OnBlacklist, sexOf(m_sex2), m_text2->text()};
    load(m_blacklisted, [&] { return findCustomers(m_session.db, f); });
}

QString GuestRecordsWindow::currentKey(QTableView* grid, const RowsModel* model) const
{
    const int row = currentRow(grid);
    // cust_bh is not among the shown columns; it is read from the row data by name, so the query
    // has to deliver it. With no current row the result is an empty string, which every caller
    // takes as nothing to do.
    return row < 0 ? QString() : model->rows().text(row, QStringLiteral("cust_bh"));
}

void GuestRecordsWindow::showPhoto()
{
    const QString key = currentKey(m_guestGrid, m_guests);
    if (key.isEmpty()) return;
    QByteArray bytes;
    try {
        bytes = hotel::customers::customerPhoto(m_session.db, key);
    } catch (const DbError& e) {
        showError(e.message());
        return;
    }
    if (bytes.isEmpty()) {
        // A guest without a photo closes the panel, so the picture of the guest viewed before does
        // not stay beside the wrong name.
        m_photoPanel->hide();
        return;
    }
    m_photoPanel->show();
    m_photoPanel->raise();
    QImage image;
    // a JPEG first, then a bitmap
    if (!image.loadFromData(bytes, "JPG") && !image.loadFromData(bytes, "BMP")) {
        showError(QStringLiteral("照片格式无法识别！"));
        return;
    }
    m_photo->setPixmap(QPixmap::fromImage(image));
    // Being in no layout, the panel has to be resized by hand to fit each new picture.
    m_photoPanel->adjustSize();
}

void GuestRecordsWindow::blacklist()
{
    const QString key = currentKey(m_guestGrid, m_guests);
    if (key.isEmpty()) return;
    if (!askYesNo(guestMsg::ConfirmBlacklist, guestMsg::Caption)) return;
    try {
        hotel::customers::setBlacklisted(m_session.db, key, true);
    } catch (const DbError& e) {
        showError(e.message());
    }
    // The list is read again after a failure too, so it shows what the database really holds.
    // After a success the guest drops out, since this page lists only guests off the blacklist.
    findGuests();
}

void GuestRecordsWindow::deleteGuest()
{
    const QString key = currentKey(m_guestGrid, m_guests);
    if (key.isEmpty()) return;
    if (!askYesNo(guestMsg::ConfirmDelete, guestMsg::Caption)) return;
    try {
        // The namespace is needed: inside the class, plain deleteGuest would find this method
        // instead of the query function.
        switch (queries::deleteGuest(m_session.db, key)) {
        // A guest still registered is left alone and the list with it. For a record already gone,
        // the break leads to the reload below, which removes the stale row.
        case GuestDeletion::StillRegistered: showInfo(guestMsg::StillRegistered, guestMsg::Caption); return;
        case GuestDeletion::Gone: showInfo(guestMsg::Gone, guestMsg::Caption); break;
        case GuestDeletion::Deleted: break;
        }
    } catch (const DbError& e) {
        showError(e.message());
        return;
    }
    findGuests();
}

void GuestRecordsWindow::release()
{
    const QString key = currentKey(m_blackGrid, m_blacklisted);
    if (key.isEmpty()) return;
    if (!askYesNo(guestMsg::ConfirmRelease, guestMsg::Caption)) return;
    try {
        // The reverse of blacklist(): the record stays and only its mark is cleared, so the guest
        // is listed on the first page again if the filters there allow it.
        hotel::customers::setBlacklisted(m_session.db, key, false);
    } catch (const DbError& e) {
        showError(e.message());
    }
    findBlacklist();
}

} // namespace lume::desk::queries
