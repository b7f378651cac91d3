// The member and agreement-unit pick dialog of the check-in window (Tfhysk).
#include "desk/checkin/ui/payerpickdialog.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <functional>

#include "desk/checkin/arrival.h"
#include "desk/checkin/roompricing.h"
#include "desk/checkin/ui/dialogparts.h"
#include "foundation/base/clock.h"

namespace lume::desk::checkin {

namespace {

QStringList stayHeaders()
{
    return {QStringLiteral("登记日期"), QStringLiteral("房间号"), QStringLiteral("折后房价"), QStringLiteral("折扣比例"),
            QStringLiteral("免扰"),     QStringLiteral("保密"),   QStringLiteral("离店时间")};
}

QPushButton* button(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

// Enter in the member number confirms the member the grid's cursor is on.
class EnterConfirms : public QObject {
public:
    EnterConfirms(QObject* parent, std::function<void()> confirm) : QObject(parent), m_confirm(std::move(confirm)) {}
protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() != QEvent::KeyPress) return false;
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
        m_confirm();
        return true;
    }
private:
    std::function<void()> m_confirm;
};

} // namespace

struct PayerPickDialog::Private {
    QSqlDatabase db;
    QTabWidget* Notebook1 = nullptr;
    QWidget* memberPage = nullptr;   // named "xydw"
    QWidget* unitPage = nullptr;     // named "hy"
    QLineEdit* ebh = nullptr;
    QTableView* members = nullptr;
    QTableView* memberStays = nullptr;
    QLabel* memberCount = nullptr;
    QLineEdit* ekhbh = nullptr;
    QTableView* units = nullptr;
    QTableView* unitStays = nullptr;
    QLabel* unitCount = nullptr;
    QList<MemberListRow> memberRows;
    QList<UnitListRow> unitRows;
    Pick pick;
};

PayerPickDialog::PayerPickDialog(const QSqlDatabase& db, Page page, QWidget* parent)
    : QDialog(parent), d(new Private)
{
    d->db = db;
    setObjectName(QStringLiteral("Tfhysk"));
    setWindowTitle(page == Page::Unit ? QStringLiteral("协议单位") : QStringLiteral("会员刷卡"));

    d->Notebook1 = new QTabWidget(this);
    d->Notebook1->setObjectName(QStringLiteral("Notebook1"));
    d->Notebook1->tabBar()->hide();

    // The member page (named "xydw", as the openers know it).
    d->memberPage = new QWidget(d->Notebook1);
    d->memberPage->setObjectName(QStringLiteral("xydw"));
    {
        auto* group = new QGroupBox(QStringLiteral("会员信息"), d->memberPage);
        d->ebh = new QLineEdit(group);
        d->ebh->setObjectName(QStringLiteral("ebh"));
        QPushButton* search = button(group, "Button1", QStringLiteral("查询"));
        QPushButton* cancel = button(group, "BUTqx", QStringLiteral("取消 [Esc]"));
        QPushButton* ok = button(group, "BUTBC", QStringLiteral("确定 [F9]"));
        d->members = makeListGrid(group, QStringLiteral("DBGridHy"),
                                  {QStringLiteral("会员编号"), QStringLiteral("会员姓名"), QStringLiteral("性别"),
                                   QStringLiteral("会员类型"), QStringLiteral("会员级别"), QStringLiteral("当前状态"),
                                   QStringLiteral("累计消费次数")},
                                  false);
        d->memberCount = new QLabel(recordCount(0), group);
        d->memberCount->setObjectName(QStringLiteral("LblHyCount"));
        d->memberStays = makeListGrid(group, QStringLiteral("DBGridHyDjxx"), stayHeaders(), false);
        auto* bar = new QHBoxLayout;
        bar->addWidget(new QLabel(QStringLiteral("会员编号"), group));
        bar->addWidget(d->ebh, 1);
        bar->addWidget(search);
        bar->addWidget(ok);
        bar->addWidget(cancel);
        auto* box = new QVBoxLayout(group);
        box->addLayout(bar);
        box->addWidget(d->members, 2);
        box->addWidget(d->memberCount);
        box->addWidget(d->memberStays, 1);
        (new QVBoxLayout(d->memberPage))->addWidget(group);
        connect(search, &QPushButton::clicked, this, &PayerPickDialog::searchMembers);
        connect(ok, &QPushButton::clicked, this, &PayerPickDialog::confirmMember);
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        connect(d->members, &QTableView::doubleClicked, this, &PayerPickDialog::confirmMember);
        connect(d->members->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                [this](const QModelIndex& i) {
                    showStays(d->memberStays, i.isValid() && i.row() < d->memberRows.size()
                                                  ? d->memberRows.at(i.row()).code
                                                  : QString());
                });
        d->ebh->installEventFilter(new EnterConfirms(this, [this] { confirmMember(); }));
    }

    // The agreement-unit page (named "hy").
    d->unitPage = new QWidget(d->Notebook1);
    d->unitPage->setObjectName(QStringLiteral("hy"));
    {
        auto* group = new QGroupBox(QStringLiteral("协议单位"), d->unitPage);
        d->ekhbh = new QLineEdit(group);
        d->ekhbh->setObjectName(QStringLiteral("ekhbh"));
        QPushButton* search = button(group, "Button2", QStringLiteral("查询"));
        QPushButton* cancel = button(group, "Button3", QStringLiteral("取消 [Esc]"));
        QPushButton* ok = button(group, "Button4", QStringLiteral("确定 [F9]"));
        d->units = makeListGrid(group, QStringLiteral("DBGridXydw"),
                                {QStringLiteral("协议号"), QStringLiteral("单位类型"), QStringLiteral("单位名称"),
                                 QStringLiteral("协议起始日"), QStringLiteral("协议终止日"), QStringLiteral("状态"),
                                 QStringLiteral("联系人"), QStringLiteral("电话")},
                                true);
        d->unitCount = new QLabel(recordCount(0), group);
        d->unitCount->setObjectName(QStringLiteral("LblXydwCount"));
        d->unitStays = makeListGrid(group, QStringLiteral("DBGridXydwDjxx"), stayHeaders(), true);
        auto* bar = new QHBoxLayout;
        bar->addWidget(new QLabel(QStringLiteral("协议单位"), group));
        bar->addWidget(d->ekhbh, 1);
        bar->addWidget(search);
        bar->addWidget(ok);
        bar->addWidget(cancel);
        auto* box = new QVBoxLayout(group);
        box->addLayout(bar);
        box->addWidget(d->units, 2);
        box->addWidget(d->unitCount);
        box->addWidget(d->unitStays, 1);
        (new QVBoxLayout(d->unitPage))->addWidget(group);
        connect(search, &QPushButton::clicked, this, &PayerPickDialog::searchUnits);
        connect(ok, &QPushButton::clicked, this, &PayerPickDialog::confirmUnit);
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        connect(d->units, &QTableView::doubleClicked, this, &PayerPickDialog::confirmUnit);
        connect(d->units->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                [this](const QModelIndex& i) {
                    showStays(d->unitStays,
                              i.isValid() && i.row() < d->unitRows.size() ? d->unitRows.at(i.row()).code : QString());
                });
        // The text as it now stands, after each change.
        connect(d->ekhbh, &QLineEdit::textChanged, this, &PayerPickDialog::searchUnits);
    }

    d->Notebook1->addTab(d->memberPage, QStringLiteral("会员信息"));
    d->Notebook1->addTab(d->unitPage, QStringLiteral("协议单位"));
    (new QVBoxLayout(this))->addWidget(d->Notebook1);
    resize(820, 520);

    new QShortcut(QKeySequence(Qt::Key_F9), this, this, [this] {
        if (d->Notebook1->currentWidget() == d->unitPage)
            confirmUnit();
        else
            confirmMember();
    });

    if (page == Page::Unit) {
        d->Notebook1->setCurrentWidget(d->unitPage);
        searchUnits();
    } else {
        d->Notebook1->setCurrentWidget(d->memberPage);
        searchMembers();
    }
}

PayerPickDialog::~PayerPickDialog() { delete d; }

PayerPickDialog::Pick PayerPickDialog::pick() const { return d->pick; }

void PayerPickDialog::searchMembers()
{
    d->memberRows.clear();
    runGuarded([this] { d->memberRows = lume::desk::checkin::searchMembers(d->db, d->ebh->text()); });
    QList<QStringList> cells;
    for (const MemberListRow& m : d->memberRows)
        cells << QStringList{m.code, m.name, m.sex, m.type, m.level, m.state, QString::number(m.visits)};
    fillGrid(d->members, cells);
    d->memberCount->setText(recordCount(int(cells.size())));
    if (cells.isEmpty()) showStays(d->memberStays, QString());
}

void PayerPickDialog::searchUnits()
{
    d->unitRows.clear();
    runGuarded([this] { d->unitRows = lume::desk::checkin::searchUnits(d->db, d->ekhbh->text()); });
    const QString dateFormat = QStringLiteral("yyyy-MM-dd");
    QList<QStringList> cells;
    for (const UnitListRow& u : d->unitRows)
        cells << QStringList{u.code,  u.typeName, u.name,      u.begin.toString(dateFormat), u.end.toString(dateFormat),
                             u.state, u.contact,  u.phone};
    fillGrid(d->units, cells);
    d->unitCount->setText(recordCount(int(cells.size())));
    if (cells.isEmpty()) showStays(d->unitStays, QString());
}

void PayerPickDialog::showStays(QTableView* grid, const QString& payerCode)
{
    QList<PayerStay> stays;
    if (!payerCode.isEmpty()) runGuarded([&] { stays = staysOfPayer(d->db, payerCode); });
    QList<QStringList> cells;
    for (const PayerStay& s : stays)
        cells << QStringList{dateTimeText(s.checkedIn), s.room,         s.price.toString(), s.rate,
                             s.noDisturb,               s.confidential, dateTimeText(s.departed)};
    fillGrid(grid, cells);
}

void PayerPickDialog::confirmMember()
{
    const int row = currentRow(d->members);
    const bool any = row >= 0 && row < d->memberRows.size();
    PayerCheck c;
    if (!runGuarded([&] { c = checkMember(d->db, any ? d->memberRows.at(row).code : QString()); })) return;
    if (!any || !c.outcome.ok) {
        tellOutcome(this, c.outcome);
        return;
    }
    const MemberListRow& m = d->memberRows.at(row);
    d->pick = Pick{2, c.code, c.name, GuestEntry{m.name, m.sex, m.idType, m.idNumber, m.mobile, QString(), m.address}};
    accept();
}

void PayerPickDialog::confirmUnit()
{
    const int row = currentRow(d->units);
    const bool any = row >= 0 && row < d->unitRows.size();
    PayerCheck c;
    if (!runGuarded([&] { c = checkUnit(d->db, any ? d->unitRows.at(row).code : QString(), Clock::today()); }))
        return;
    if (!any || !c.outcome.ok) {
        tellOutcome(this, c.outcome);
        return;
    }
    d->pick = Pick{1, c.code, c.name, std::nullopt};
    accept();
}

} // namespace lume::desk::checkin
