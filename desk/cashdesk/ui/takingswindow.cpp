// The takings window.
#include "desk/cashdesk/ui/takingswindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include "desk/cashdesk/shiftrecords.h"
#include "desk/cashdesk/shiftslips.h"
#include "desk/cashdesk/ui/shiftgrid.h"
#include "desk/domain/deskservices.h"
#include "desk/domain/session.h"
#include "foundation/base/clock.h"
#include "foundation/base/messageservice.h"
#include "foundation/db/datacontrol.h"
#include "foundation/db/failuremessage.h"
#include "foundation/ui/widgetparts.h"

namespace lume::desk::cashdesk {

namespace {

constexpr int kHandedInColumn = 2;

// The amount box of the handed-in column: digits, one point, two decimals.
class AmountDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QWidget* w = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            edit->setObjectName(QStringLiteral("amountEditor"));
            edit->setValidator(new QRegularExpressionValidator(
                QRegularExpression(QStringLiteral("\\d{0,12}(\\.\\d{0,2})?")), edit));
        }
        return w;
    }
};

} // namespace

TakingsWindow::TakingsWindow(Session& session, const DeskServices& services, QWidget* parent)
    : QDialog(parent), m_session(session), m_services(services)
{
    setObjectName(QStringLiteral("Tfsjyyk"));
    setWindowTitle(QStringLiteral("上交营业款"));
    resize(560, 460);
    auto* root = new QVBoxLayout(this);

    auto* head = new QHBoxLayout;
    root->addLayout(head);
    head->addWidget(new QLabel(QStringLiteral("当班员工："), this));
    lczy = new QLabel(this);
    lczy->setObjectName(QStringLiteral("lczy"));
    head->addWidget(lczy);
    head->addSpacing(24);
    head->addWidget(new QLabel(QStringLiteral("当班时间："), this));
    ldate = new QLabel(this);
    ldate->setObjectName(QStringLiteral("ldate"));
    head->addWidget(ldate);
    head->addStretch();

    View_jk = shiftGrid("View_jk", {QStringLiteral("收款方式"), QStringLiteral("当前在手金额"), QStringLiteral("上交金额")},
                        this);
    View_jk->setEditTriggers(QAbstractItemView::AllEditTriggers);
    View_jk->setSelectionBehavior(QAbstractItemView::SelectItems);
    View_jk->setItemDelegateForColumn(kHandedInColumn, new AmountDelegate(View_jk));
    root->addWidget(View_jk, 1);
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
    confirm->addWidget(new QLabel(QStringLiteral("经手财务"), this));
    QStringList others;
    try {
        others = otherOperators(session.db, session.account.code);
    } catch (const DbError&) {
    }
    comyg = operatorBox(others, this);
    confirm->addWidget(comyg);
    confirm->addWidget(new QLabel(QStringLiteral("登录密码"), this));
    emm = new QLineEdit(this);
    emm->setObjectName(QStringLiteral("emm"));
    emm->setEchoMode(QLineEdit::Password);
    confirm->addWidget(emm);

    auto* buttons = new QHBoxLayout;
    root->addLayout(buttons);
    CheckBox1 = new QCheckBox(QStringLiteral("打印交接小票 [F5]"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    buttons->addWidget(CheckBox1);
    buttons->addStretch();
    Button1 = new QPushButton(QStringLiteral("确定 [F9]"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setAutoDefault(false);
    Button2 = new QPushButton(QStringLiteral("取消 [Esc]"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setAutoDefault(false);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    connect(Button1, &QPushButton::clicked, this, &TakingsWindow::handIn);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(emm, &QLineEdit::returnPressed, Button1, [this] { Button1->setFocus(); });
    connect(View_jk, &QTableWidget::itemChanged, this, &TakingsWindow::amountEdited);

    load();
}

void TakingsWindow::load()
{
    const QString op = m_session.account.code;
    lczy->setText(op);
    try {
        m_period = dutyPeriod(m_session.db, op, Clock::now());
        m_lines = moneyInHand(m_session.db, op, m_period);
        ldate->setText(m_period.text());
    } catch (const DbError& e) {
        showWarning(failureMessage(e, kReadFailed), shiftMsg::Caption);
    }
    showLines();
}

void TakingsWindow::showLines()
{
    m_filling = true;
    View_jk->setRowCount(m_lines.size());
    for (int r = 0; r < m_lines.size(); ++r) {
        View_jk->setVerticalHeaderItem(r, new QTableWidgetItem(QString::number(r + 1)));
        const QStringList texts{m_lines[r].method, m_lines[r].inHand.toString(), m_lines[r].moved.toString()};
        for (int c = 0; c < texts.size(); ++c) {
            auto* item = new QTableWidgetItem(texts[c]);
            if (c != kHandedInColumn) item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            View_jk->setItem(r, c, item);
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
    bool ok = false;
    const QString typed = item->text().trimmed();
    const Money amount = typed.isEmpty() ? Money() : Money::parse(typed, &ok);
    if (ok || typed.isEmpty()) m_lines[item->row()].moved = amount;
    // the cell shows what the state holds, to the fen
    m_filling = true;
    item->setText(m_lines[item->row()].moved.toString());
    m_filling = false;
    showFooter();
}

void TakingsWindow::handIn()
{
    if (comyg->currentIndex() < 0 || comyg->currentText().trimmed().isEmpty()) {
        showInfo(shiftMsg::ChooseFinance, shiftMsg::Caption);
        comyg->setFocus();
        return;
    }
    // an edit still open counts as typed
    View_jk->setCurrentIndex(QModelIndex());
    const QString finance = comyg->currentText().trimmed();
    const QList<MethodMoney> shown = m_lines;
    const ShiftWrite w = handInTakings(m_session, TakingsRequest{finance, emm->text(), shown});
    if (!w.ok) {
        showInfo(w.message, shiftMsg::Caption);
        if (w.focus == u"emm") {
            emm->setFocus();
            emm->selectAll();
        }
        return;
    }
    if (CheckBox1->isChecked())
        printTakingsSlip(m_session.db, ShiftSlip{m_session.account.code, m_period.text(), finance, w.at, shown});
    accept();
}

void TakingsWindow::keyPressEvent(QKeyEvent* event)
{
    if (!pressForKey(event, {{Qt::Key_F9, Button1}, {Qt::Key_F5, CheckBox1}, {Qt::Key_Escape, Button2}})) QDialog::keyPressEvent(event);
}

} // namespace lume::desk::cashdesk
