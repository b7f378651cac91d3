// The member pick panel of the bill lists.
#include "desk/accounts/ui/memberpickpanel.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "desk/domain/session.h"
#include "desk/settlement/ui/groupwidgets.h"
#include "foundation/db/datacontrol.h"

namespace lume::desk {

// Shows the members that match a search box's text in a three-column grid and puts the chosen
// member's name back into that box. refresh() fills m_members and the grid in the same order, so a
// grid row number is also an index into m_members; currentCode() and pick() rely on that pairing.
// The panel starts hidden and hides itself after a pick or a cancel. In a chain the list is not
// offered, and customerCode() takes the box's text instead.
MemberPickPanel::MemberPickPanel(Session& session, QLineEdit* box, QWidget* parent)
    : QWidget(parent), m_session(session), m_box(box)
{
    setObjectName(QStringLiteral("PnlHy"));
    auto* pl = new QVBoxLayout(this);
    grid = new QTableWidget(0, 3, this);
    grid->setObjectName(QStringLiteral("cxGridDBTableView2"));
    grid->setHorizontalHeaderLabels({QStringLiteral("卡号"), QStringLiteral("名称"), QStringLiteral("性别")});
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setStyleSheet(QStringLiteral(
        "QTableWidget::item:selected { background: rgb(35,165,187); color: white; font-weight: bold; }"));
    // Lets eventFilter() see Enter before the table does, so the key picks the row.
    grid->installEventFilter(this);
    pl->addWidget(grid);
    auto* pb = new QHBoxLayout;
    pl->addLayout(pb);
    pickButton = namedButton("BtnHyQd", QStringLiteral("确定"), this);
    closeButton = namedButton("BtnHyQx", QStringLiteral("取消"), this);
    pb->addWidget(pickButton);
    pb->addWidget(closeButton);
    hide();
    connect(pickButton, &QPushButton::clicked, this, [this] { pick(); });
    connect(grid, &QTableWidget::cellDoubleClicked, this, [this] { pick(); });
    connect(closeButton, &QPushButton::clicked, this, [this] {
        m_box->clear();
        m_box->setFocus();
        hide();
    });
}

// Replaces the whole list. A database error shows no message here: it leaves the list empty, just
// as a search without a match does.
void MemberPickPanel::refresh(const QString& text)
{
    try {
        m_members = hotel::members::searchMembers(m_session.db, text,
                                                  {.ignoreCase = true,
                                                   .byCardId = m_session.memberCardIdMode == u"Y",
                                                   .everyStateWhenBlank = false});
    } catch (const DbError&) {
        m_members.clear();
    }
    grid->setRowCount(m_members.size());
    for (int i = 0; i < m_members.size(); ++i) {
        const QStringList cells = {m_members[i].number, m_members[i].name, m_members[i].sex};
        for (int c = 0; c < cells.size(); ++c) grid->setItem(i, c, new QTableWidgetItem(cells[c]));
    }
    if (!m_members.isEmpty()) grid->setCurrentCell(0, 0);
}

bool MemberPickPanel::offered() const { return !m_session.chain.on(); }

QString MemberPickPanel::customerCode() const { return offered() ? currentCode() : m_box->text().trimmed(); }

QString MemberPickPanel::currentCode() const
{
    const int row = grid->currentRow();
    // The current row is -1 when the grid has none, so the range check comes before the index is
    // used.
    return row >= 0 && row < m_members.size() ? m_members[row].number : QString();
}

// With two or more members the focus moves into the grid, where the next Enter reaches
// eventFilter() and picks the current row.
bool MemberPickPanel::enterFromBox()
{
    if (!isVisible() || m_members.isEmpty()) return false;
    if (m_members.size() == 1) {
        grid->setCurrentCell(0, 0);
        pick();
    } else {
        grid->setFocus();
    }
    return true;
}

void MemberPickPanel::pick()
{
    const int row = grid->currentRow();
    // With no current row the box keeps its text and the panel stays as it is.
    if (row < 0 || row >= m_members.size()) return;
    // as every change of the box, the name refreshes the member list
    m_box->setText(m_members[row].name);
    refresh(m_box->text());
    hide();
    m_box->setFocus();
    m_box->selectAll();
}

bool MemberPickPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == grid && isEnterPress(event)) {
        pick();
        // Returning true stops the key here, so the table does not handle it as well.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace lume::desk
