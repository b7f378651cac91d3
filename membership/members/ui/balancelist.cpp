// The stored-value balance list.
#include "membership/members/ui/balancelist.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "foundation/base/messageservice.h"
#include "foundation/db/datacontrol.h"
#include "foundation/db/failuremessage.h"
#include "foundation/ui/widgetparts.h"
#include "membership/domain/membersession.h"
#include "membership/members/memberrecord.h"
#include "membership/members/ui/memberlistview.h"
#include "membership/members/ui/recordpage.h"

namespace lume::membership {

// Shows members with their stored balances and refills a row model it shares with its owner. A
// button, Enter key or tree click first has the range checked, then a query is built from the
// session's member source and its rows replace the model's. The grid, footer, export and print
// actions work on that same model, so they follow the last query, including one the advanced query
// puts there. The session and the model are held by reference and must outlive the widget.
BalanceList::BalanceList(const MemberSession& session, RowsModel& members, QWidget* parent)
    : QWidget(parent), m_session(session), m_members(members)
{
    setObjectName(QStringLiteral("Tfyecx"));
    setWindowTitle(QStringLiteral("储值余额一览表"));
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("trv"));
    m_tree->setMaximumWidth(180);
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("ebh"));
    m_search->setPlaceholderText(QStringLiteral("请输入会员编号、姓名、简拼 [F3]"));
    m_useRange = new QCheckBox(QStringLiteral("卡余额在"), this);
    m_useRange->setObjectName(QStringLiteral("check_ye"));
    m_low = new QLineEdit(QStringLiteral("0"), this);
    m_low->setObjectName(QStringLiteral("eje1"));
    m_high = new QLineEdit(QStringLiteral("1000"), this);
    m_high->setObjectName(QStringLiteral("eje2"));
    // The two bounds take digits or nothing at all, start out disabled until the range box is
    // ticked, and send their key presses through eventFilter().
    for (QLineEdit* e : {m_low, m_high}) {
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
        e->setEnabled(false);
        e->installEventFilter(this);
    }
    auto* find = namedButton("butzygw", QStringLiteral("查询"), this);
    auto* advanced = namedButton("butgjcx", QStringLiteral("高级查询 "), this);
    auto* exportButton = namedButton("butexport", QStringLiteral("导出"), this);
    auto* printList = namedButton("butprintlist", QStringLiteral("打印列表"), this);
    auto* printDetails = namedButton("TransparentButton10", QStringLiteral("打印清单"), this);
    auto* printBalances = namedButton("TransparentButton1", QStringLiteral("打印清单"), this);
    m_grid = memberGrid(members, this);
    m_grid->setObjectName(QStringLiteral("grid"));
    auto* top = new QHBoxLayout;
    top->addWidget(m_search);
    top->addWidget(m_useRange);
    top->addWidget(m_low);
    top->addWidget(new QLabel(QStringLiteral("到"), this));
    top->addWidget(m_high);
    top->addWidget(new QLabel(QStringLiteral("之间"), this));
    top->addWidget(find);
    top->addWidget(advanced);
    top->addWidget(printList);
    top->addWidget(printDetails);
    top->addWidget(printBalances);
    top->addWidget(exportButton);
    auto* right = new QVBoxLayout;
    right->addLayout(top);
    right->addWidget(m_grid);
    right->addWidget(memberFooter(members, this));
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_tree);
    layout->addLayout(right);
    connect(find, &QPushButton::clicked, this, &BalanceList::search);
    connect(m_search, &QLineEdit::returnPressed, this, &BalanceList::search);
    connect(exportButton, &QPushButton::clicked, this, [this] {
        exportGrid(this, m_grid, m_members, QStringLiteral("会员资料.xls"), m_exportChooser);
    });
    // The list report names the operator in quotes, the two statements without.
    connect(printList, &QPushButton::clicked, this, [this] {
        printMembers(this, MemberReport::List, m_members, u'\'' + m_session.operatorCode + u'\'', m_reportShower);
    });
    connect(printDetails, &QPushButton::clicked, this, [this] {
        printMembers(this, MemberReport::BalanceDetails, m_members, m_session.operatorCode, m_reportShower);
    });
    connect(printBalances, &QPushButton::clicked, this, [this] {
        printMembers(this, MemberReport::Balances, m_members, m_session.operatorCode, m_reportShower);
    });
    connect(advanced, &QPushButton::clicked, this, [this] {
        // An empty std::function throws when called, so the button does nothing until
        // setAdvancedQuery() has supplied a target.
        if (m_advancedQuery) m_advancedQuery();
    });
    connect(m_useRange, &QCheckBox::toggled, this, [this](bool on) {
        m_low->setEnabled(on);
        m_high->setEnabled(on);
        if (on) m_low->setFocus();
    });
    connect(m_tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        // The root has no parent and so passes an empty level, while a child node passes its own
        // text as the level name.
        showLevel(item && item->parent() ? item->text(0) : QString());
    });
    // A failed level read is shown and swallowed here, so the window still opens and the text
    // search stays usable.
    try {
        fillLevelTree(m_tree, memberLevels(session.local));
    } catch (const DbError& e) {
        showInfo(failureMessage(e, kReadFailed), memberMsg::Caption);
    }
}

// The texts go along even when the box is off; the flag in front tells the receiver whether they
// count.
BalanceRange BalanceList::range() const { return {m_useRange->isChecked(), m_low->text(), m_high->text()}; }

bool BalanceList::boundsAreWhole()
{
    // 0 means both bounds are usable, 1 points at the lower one and any other value at the upper
    // one, which decides where the focus goes.
    const int bad = badBalanceBound(range());
    if (bad == 0) return true;
    showInfo(QStringLiteral("金额有误!"), memberMsg::Caption);
    (bad == 1 ? m_low : m_high)->setFocus();
    return false;
}

void BalanceList::runQuery(const ListQuery& q)
{
    try {
        // held() runs before setHeldRows() is entered, so a query that throws leaves the previous
        // rows in the list.
        m_members.setHeldRows(q.held(m_session.db));
    } catch (const DbError& e) {
        showInfo(failureMessage(e, kReadFailed), memberMsg::Caption);
    }
}

void BalanceList::search()
{
    if (boundsAreWhole()) runQuery(balanceSearch(memberSource(m_session), m_search->text(), range()));
}

// The typed search text plays no part here, but the balance range still narrows the level.
void BalanceList::showLevel(const QString& level)
{
    if (boundsAreWhole()) runQuery(balanceLevel(memberSource(m_session), level, range()));
}

// Enter walks from the lower bound to the upper one and then searches. Returning true uses the key
// up, so it does not travel on to the parent widgets.
bool BalanceList::eventFilter(QObject* watched, QEvent* event)
{
    if (isEnterPress(event)) {
        if (watched == m_low) {
            m_high->setFocus();
            return true;
        }
        if (watched == m_high) {
            search();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void BalanceList::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F3) {
        m_search->setFocus();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace lume::membership
