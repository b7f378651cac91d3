// The takings window.
#include "desk/cashdesk/ui/takingswindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include "desk/cashdesk/shiftrecords.h"
#include "desk/cashdesk/shiftslips.h"
#include "desk/domain/deskservices.h"
#include "desk/domain/session.h"
#include "foundation/base/clock.h"
#include "foundation/base/messageservice.h"
#include "foundation/db/datacontrol.h"
#include "foundation/db/failuremessage.h"
#include "foundation/ui/amountfield.h"
#include "foundation/ui/listwindow.h"

namespace lume::desk::cashdesk {

namespace {

// Shows the money in hand per payment method in a grid whose last column is typed into, and hands
// the typed amounts to a finance operator. m_lines is the state behind the grid: load fills it,
// showLines and showFooter draw it, amountEdited parses a changed cell into it, and handIn writes
// from it and not from the cell texts. m_filling marks the window's own cell writes, so that
// itemChanged does not take them for typing.
constexpr int kHandedInColumn = 2;

// The amount box of the handed-in column: digits, one point, two decimals.
class AmountDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The base class picks the editor by the type of the cell's value, which for text is a
        // line edit. The limit acts on typing in that editor only; text set on the item directly
        // passes it by, so amountEdited checks again.
        QWidget* w = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            edit->setObjectName(QStringLiteral("amountEditor"));
            limitToAmount(edit);
        }
        return w;
    }
};

} // namespace

TakingsWindow::TakingsWindow(Session& session, const DeskServices& services, QWidget* parent)
    : ShiftWindow(session, services, QStringLiteral("Tfsjyyk"), QStringLiteral("上交营业款"),
                  QStringLiteral("当班员工："), parent)
{
    resize(560, 460);
    auto* root = this->root();

    // the one editable grid of the area: the handed-in column takes amounts
    const QStringList captions{QStringLiteral("收款方式"), QStringLiteral("当前在手金额"), QStringLiteral("上交金额")};
    takingsTable = new QTableWidget(0, int(captions.size()), this);
    takingsTable->setObjectName(QStringLiteral("View_jk"));
    takingsTable->setHorizontalHeaderLabels(captions);
    takingsTable->setEditTriggers(QAbstractItemView::AllEditTriggers);
    takingsTable->setSelectionMode(QAbstractItemView::SingleSelection);
    takingsTable->setStyleSheet(selectedRowStyle(QStringLiteral("QTableWidget")));
    takingsTable->setItemDelegateForColumn(kHandedInColumn, new AmountDelegate(takingsTable));
    root->addWidget(takingsTable, 1);
    auto* foot = new QHBoxLayout;
    root->addLayout(foot);
    const std::pair<QLabel**, const char*> footer[] = {
        {&footCount, "footCount"}, {&footInHand, "footInHand"}, {&footHandedIn, "footHandedIn"}};
    for (auto [label, name] : footer) {
        *label = new QLabel(this);
        (*label)->setObjectName(QLatin1String(name));
        foot->addWidget(*label);
    }
    root->addWidget(new QLabel(QStringLiteral("注:单击上交金额列，可以修改上交金额"), this));

    auto* confirm = new QHBoxLayout;
    root->addLayout(confirm);
    addColleague(confirm, QStringLiteral("经手财务"));

    auto* buttons = new QHBoxLayout;
    root->addLayout(buttons);
    makeButtons(QStringLiteral("打印交接小票 [F5]"), QStringLiteral("确定 [F9]"));
    buttons->addWidget(printSlipCheck);
    buttons->addStretch();
    buttons->addWidget(confirmButton);
    buttons->addWidget(cancelButton);
    connect(confirmButton, &QPushButton::clicked, this, &TakingsWindow::handIn);
    // Connected before load fills the grid, which is why showLines raises m_filling: its own cells
    // would otherwise arrive as typed amounts.
    connect(takingsTable, &QTableWidget::itemChanged, this, &TakingsWindow::amountEdited);

    load();
}

void TakingsWindow::load()
{
    if (readPeriod()) {
        try {
            m_lines = moneyInHand(m_session.db, m_session.account.code, m_period);
        } catch (const DbError& e) {
            showWarning(failureMessage(e, kReadFailed), shiftMsg::Caption);
        }
    }
    // Runs after a failed read too, so the footer shows a count and totals for the empty list.
    showLines();
}

void TakingsWindow::showLines()
{
    m_filling = true;
    takingsTable->setRowCount(m_lines.size());
    for (int r = 0; r < m_lines.size(); ++r) {
        takingsTable->setVerticalHeaderItem(r, new QTableWidgetItem(QString::number(r + 1)));
        const QStringList texts{m_lines[r].method, m_lines[r].inHand.toString(), m_lines[r].moved.toString()};
        for (int c = 0; c < texts.size(); ++c) {
            auto* item = new QTableWidgetItem(texts[c]);
            // The grid opens an editor on every trigger, so the method and in-hand cells must lose
            // the editable flag to stay read-only.
            if (c != kHandedInColumn) item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            takingsTable->setItem(r, c, item);
        }
    }
    m_filling = false;
    showFooter();
}

void TakingsWindow::showFooter()
{
    footCount->setText(QStringLiteral("记录数:") + QString::number(m_lines.size()));
    footInHand->setText(totalInHand(m_lines).toString());
    footHandedIn->setText(totalMoved(m_lines).toString());
}

void TakingsWindow::amountEdited(QTableWidgetItem* item)
{
    if (m_filling || item->column() != kHandedInColumn || item->row() >= m_lines.size()) return;
    // a blank is nothing; what is no amount leaves the line as it was, and
    // an amount below zero is refused with the others beyond what is in hand
    Money amount;
    const TypedTextProblem p =
        checkTypedAmount({QStringLiteral("上交金额"), item->text(), QString(), false, true, 2, QString()}, &amount);
    // Only text that passes the check is stored: 300.5 becomes 300.50, while 300.005 leaves the
    // old amount, which the lines below put back into the cell.
    if (p.ok()) m_lines[item->row()].moved = amount;
    // the cell shows what the state holds, to the fen
    m_filling = true;
    // A changed text raises itemChanged again; without the flag this method would call itself.
    item->setText(m_lines[item->row()].moved.toString());
    m_filling = false;
    showFooter();
    // Only an amount that is too large is told to the operator. Other refused text, such as "abc",
    // is just replaced by the stored amount.
    if (p.tooLarge) showInfo(p.message, shiftMsg::Caption);
}

void TakingsWindow::handIn()
{
    if (!colleagueChosen(shiftMsg::ChooseFinance)) return;
    // an edit still open counts as typed
    takingsTable->setCurrentIndex(QModelIndex());
    const QString finance = chosenColleague();
    // Copied only after the open edit has reached m_lines through amountEdited. The write and the
    // slip both use this copy, so they show the same amounts.
    const QList<MethodMoney> shown = m_lines;
    const ShiftWrite w = handInTakings(m_session, TakingsRequest{finance, passwordEdit->text(), shown});
    if (!w.ok) {
        showInfo(w.message, shiftMsg::Caption);
        // "emm" is the object name addColleague gives passwordEdit. A refusal keeps the window
        // open with its amounts, and a refused password is selected so that typing replaces it.
        if (w.focus == u"emm") {
            passwordEdit->setFocus();
            passwordEdit->selectAll();
        }
        return;
    }
    // Printed only after the write has succeeded, with the time the write returned, so the slip
    // cannot show a hand-in that was refused.
    if (printSlipCheck->isChecked())
        printTakingsSlip(m_session.db, ShiftSlip{m_session.account.code, m_period.text(), finance, w.at, shown});
    accept();
}

} // namespace lume::desk::cashdesk
