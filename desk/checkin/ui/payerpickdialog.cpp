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

// One page of the notebook: the search field with its buttons, the list
// with its footer, and the stays of the payer under the list's cursor. Not
// file-local: the dialog's private part holds two.
struct PayerPickPage {
    // The pointers do not own their widgets, which belong to Qt parents, so a page can be returned
    // and assigned by value.
    QWidget* page = nullptr;
    QLineEdit* edit = nullptr;
    QPushButton* search = nullptr;
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
    QTableView* list = nullptr;
    QLabel* count = nullptr;
    QTableView* stays = nullptr;
};

namespace {

using PickPage = PayerPickPage;

// The order must match the seven cells that showStays builds for a stay.
QStringList stayHeaders()
{
    return {QStringLiteral("登记日期"), QStringLiteral("房间号"), QStringLiteral("折后房价"), QStringLiteral("折扣比例"),
            QStringLiteral("免扰"),     QStringLiteral("保密"),   QStringLiteral("离店时间")};
}

QPushButton* button(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    // Keeps Enter in a search field from pressing one of these buttons through the dialog's
    // auto-default handling.
    b->setAutoDefault(false);
    return b;
}

// Enter in the member number confirms the member the grid's cursor is on.
class EnterConfirms : public QObject {
public:
    EnterConfirms(QObject* parent, std::function<void()> confirm) : QObject(parent), m_confirm(std::move(confirm)) {}
protected:
    // Takes Return and the keypad's Enter and lets other events through to the field. Returning
    // true swallows the key, so that neither the line edit nor the dialog acts on it a second
    // time.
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

// Object names for one page, filled by position. Note that cancel comes before ok here, while the
// buttons stand the other way round on screen.
struct PageNames {
    const char *page, *edit, *search, *cancel, *ok, *list, *count, *stays;
};

// Builds the same layout for either page: search bar, list, footer and stays, with the list given
// twice the stretch of the stays. It connects no signals; the constructor does that afterwards,
// because the handlers differ between the two pages.
PickPage buildPage(QWidget* notebook, const PageNames& n, const QString& caption, const QString& editCaption,
                   const QStringList& headers, bool numbered)
{
    PickPage p;
    p.page = new QWidget(notebook);
    p.page->setObjectName(QLatin1String(n.page));
    auto* group = new QGroupBox(caption, p.page);
    p.edit = new QLineEdit(group);
    p.edit->setObjectName(QLatin1String(n.edit));
    p.search = button(group, n.search, QStringLiteral("查询"));
    p.cancel = button(group, n.cancel, QStringLiteral("取消 [Esc]"));
    p.ok = button(group, n.ok, QStringLiteral("确定 [F9]"));
    p.list = makeListGrid(group, QLatin1String(n.list), headers, numbered);
    p.count = new QLabel(recordCount(0), group);
    p.count->setObjectName(QLatin1String(n.count));
    p.stays = makeListGrid(group, QLatin1String(n.stays), stayHeaders(), numbered);
    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel(editCaption, group));
    bar->addWidget(p.edit, 1);
    bar->addWidget(p.search);
    bar->addWidget(p.ok);
    bar->addWidget(p.cancel);
    auto* box = new QVBoxLayout(group);
    box->addLayout(bar);
    box->addWidget(p.list, 2);
    box->addWidget(p.count);
    box->addWidget(p.stays, 1);
    (new QVBoxLayout(p.page))->addWidget(group);
    return p;
}

} // namespace

struct PayerPickDialog::Private {
    QSqlDatabase db;
    QTabWidget* pages = nullptr;
    PickPage member;   // the page named "xydw", as the openers know it
    PickPage unit;     // the page named "hy"
    // Entry n belongs to row n of the member list; unitRows follows the unit list in the same way.
    // The row-changed handlers and the confirm methods index them by the grid's row.
    QList<MemberListRow> memberRows;
    QList<UnitListRow> unitRows;
    // Keeps its result of 0 until a payer has passed the check in confirmMember or confirmUnit.
    Pick pick;
};

PayerPickDialog::PayerPickDialog(const QSqlDatabase& db, Page page, QWidget* parent)
    : QDialog(parent), d(new Private)
{
    d->db = db;
    setObjectName(QStringLiteral("Tfhysk"));
    setWindowTitle(page == Page::Unit ? QStringLiteral("协议单位") : QStringLiteral("会员刷卡"));

    d->pages = new QTabWidget(this);
    d->pages->setObjectName(QStringLiteral("Notebook1"));
    // Without a visible bar there are no tabs to click, so the page passed to the constructor
    // decides which one the user gets.
    d->pages->tabBar()->hide();
    d->member = buildPage(d->pages,
                          {"xydw", "ebh", "Button1", "BUTqx", "BUTBC", "DBGridHy", "LblHyCount", "DBGridHyDjxx"},
                          QStringLiteral("会员信息"), QStringLiteral("会员编号"),
                          {QStringLiteral("会员编号"), QStringLiteral("会员姓名"), QStringLiteral("性别"),
                           QStringLiteral("会员类型"), QStringLiteral("会员级别"), QStringLiteral("当前状态"),
                           QStringLiteral("累计消费次数"), QStringLiteral("会籍顾问")},
                          false);
    d->unit = buildPage(d->pages,
                        {"hy", "ekhbh", "Button2", "Button3", "Button4", "DBGridXydw", "LblXydwCount", "DBGridXydwDjxx"},
                        QStringLiteral("协议单位"), QStringLiteral("协议单位"),
                        {QStringLiteral("协议号"), QStringLiteral("单位类型"), QStringLiteral("单位名称"),
                         QStringLiteral("协议起始日"), QStringLiteral("协议终止日"), QStringLiteral("状态"),
                         QStringLiteral("联系人"), QStringLiteral("电话")},
                        true);

    // Connects one page to its own search and confirm methods. codeAt turns a list row into a
    // payer code, hiding that the two pages keep different record types; it gives an empty code
    // for a row beyond the records, which empties the stays.
    auto wire = [this](const PickPage& p, void (PayerPickDialog::*search)(), void (PayerPickDialog::*confirm)(),
                       std::function<QString(int)> codeAt) {
        connect(p.search, &QPushButton::clicked, this, search);
        connect(p.ok, &QPushButton::clicked, this, confirm);
        connect(p.cancel, &QPushButton::clicked, this, &QDialog::reject);
        connect(p.list, &QTableView::doubleClicked, this, confirm);
        // Listens for row changes, so moving sideways within a row does not query the stays again.
        // The connection is to the selection model the grid has now; giving the grid another model
        // would leave it behind, which is why refills keep the model.
        connect(p.list->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                [this, stays = p.stays, codeAt](const QModelIndex& i) {
                    showStays(stays, i.isValid() ? codeAt(i.row()) : QString());
                });
    };
    wire(d->member, &PayerPickDialog::searchMembers, &PayerPickDialog::confirmMember,
         [this](int row) { return row < d->memberRows.size() ? d->memberRows.at(row).code : QString(); });
    wire(d->unit, &PayerPickDialog::searchUnits, &PayerPickDialog::confirmUnit,
         [this](int row) { return row < d->unitRows.size() ? d->unitRows.at(row).code : QString(); });
    // Enter does not search for the typed number: it confirms the row under the cursor from the
    // last search, which on this page is started by the button or by the constructor.
    d->member.edit->installEventFilter(new EnterConfirms(this, [this] { confirmMember(); }));
    // The unit list follows the text as it now stands, after each change.
    connect(d->unit.edit, &QLineEdit::textChanged, this, &PayerPickDialog::searchUnits);

    d->pages->addTab(d->member.page, QStringLiteral("会员信息"));
    d->pages->addTab(d->unit.page, QStringLiteral("协议单位"));
    (new QVBoxLayout(this))->addWidget(d->pages);
    resize(820, 520);

    // One shortcut serves both pages, so it looks at the page showing when the key is pressed. Two
    // shortcuts on the same key in one window would be ambiguous and neither would fire normally.
    new QShortcut(QKeySequence(Qt::Key_F9), this, this, [this] {
        if (d->pages->currentWidget() == d->unit.page)
            confirmUnit();
        else
            confirmMember();
    });

    // Comes after the wiring because the first fill moves the cursor to row 0, and that signal
    // loads the first payer's stays.
    if (page == Page::Unit) {
        d->pages->setCurrentWidget(d->unit.page);
        searchUnits();
    } else {
        d->pages->setCurrentWidget(d->member.page);
        searchMembers();
    }
}

PayerPickDialog::~PayerPickDialog() { delete d; }

PayerPickDialog::Pick PayerPickDialog::pick() const { return d->pick; }

void PayerPickDialog::searchMembers()
{
    // Cleared first, so that a failed query shows an empty list. The new records must also be
    // stored before fillGrid runs: it sets the cursor to row 0, and the handler then reads
    // memberRows at 0 to find whose stays to show.
    d->memberRows.clear();
    // The full namespace is needed because the method's own name hides the free function that does
    // the query.
    runGuarded([this] { d->memberRows = lume::desk::checkin::searchMembers(d->db, d->member.edit->text()); });
    QList<QStringList> cells;
    for (const MemberListRow& m : d->memberRows)
        cells << QStringList{m.code,  m.name, m.sex, m.type, m.level, m.state, QString::number(m.visits),
                             m.adviser};
    fillGrid(d->member.list, cells);
    d->member.count->setText(recordCount(int(cells.size())));
    // An empty list gets no current row from fillGrid, so the stays of the payer shown before are
    // cleared here.
    if (cells.isEmpty()) showStays(d->member.stays, QString());
}

void PayerPickDialog::searchUnits()
{
    // The same order as in searchMembers: clear, query, fill. As this runs on each change of the
    // text, a failing database shows its error box again at the next keystroke.
    d->unitRows.clear();
    runGuarded([this] { d->unitRows = lume::desk::checkin::searchUnits(d->db, d->unit.edit->text()); });
    const QString dateFormat = QStringLiteral("yyyy-MM-dd");
    QList<QStringList> cells;
    for (const UnitListRow& u : d->unitRows)
        cells << QStringList{u.code,  u.typeName, u.name,      u.begin.toString(dateFormat), u.end.toString(dateFormat),
                             u.state, u.contact,  u.phone};
    fillGrid(d->unit.list, cells);
    d->unit.count->setText(recordCount(int(cells.size())));
    if (cells.isEmpty()) showStays(d->unit.stays, QString());
}

void PayerPickDialog::showStays(QTableView* grid, const QString& payerCode)
{
    QList<PayerStay> stays;
    // An empty code means no payer and skips the query. That case and a failed query both leave
    // the list empty, so the grid is cleared and never keeps another payer's stays.
    if (!payerCode.isEmpty()) runGuarded([&] { stays = staysOfPayer(d->db, payerCode); });
    QList<QStringList> cells;
    for (const PayerStay& s : stays)
        cells << QStringList{dateTimeText(s.checkedIn), s.room,         s.price.toString(), s.rate,
                             s.noDisturb,               s.confidential, dateTimeText(s.departed)};
    fillGrid(grid, cells);
}

// Checks the member against the database again at the moment of choosing, since the list may be
// older than the card's present state. The dialog closes only if there is a row, the query worked
// and the check passed; otherwise it stays open for another choice.
void PayerPickDialog::confirmMember()
{
    const int row = currentRow(d->member.list);
    const bool any = row >= 0 && row < d->memberRows.size();
    PayerCheck c;
    // With no row chosen an empty code is still sent, so that the message for that case comes from
    // checkMember too.
    if (!runGuarded([&] { c = checkMember(d->db, any ? d->memberRows.at(row).code : QString()); })) return;
    // The row test must stand beside the outcome test: without it an accepted outcome for an empty
    // code would go on to index the records with -1.
    if (!any || !c.outcome.ok) {
        tellOutcome(this, c.outcome);
        return;
    }
    const MemberListRow& m = d->memberRows.at(row);
    // Result 2 marks a member. Code and name come from the check just made, the guest's identity
    // from the list row; the sixth value of the entry is left empty.
    d->pick = Pick{2, c.code, c.name, GuestEntry{m.name, m.sex, m.idType, m.idNumber, m.mobile, QString(), m.address}};
    accept();
}

void PayerPickDialog::confirmUnit()
{
    const int row = currentRow(d->unit.list);
    const bool any = row >= 0 && row < d->unitRows.size();
    PayerCheck c;
    // Today's date goes along so that the unit can be judged as of now, not as of when the list
    // was filled.
    if (!runGuarded([&] { c = checkUnit(d->db, any ? d->unitRows.at(row).code : QString(), Clock::today()); }))
        return;
    if (!any || !c.outcome.ok) {
        tellOutcome(this, c.outcome);
        return;
    }
    // Result 1 marks a unit, which carries no guest identity, so the guest part stays unset.
    d->pick = Pick{1, c.code, c.name, std::nullopt};
    accept();
}

} // namespace lume::desk::checkin
